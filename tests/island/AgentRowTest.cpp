// The "Your AIs" row: its chips as data (the second line, the menu), taps, menus and drops going
// to the service by id, the shared note of which chip a drag is over, and the row drawn offscreen.
#include "island/AgentIconModel.h"
#include "island/AgentRowModel.h"
#include "island/HubFixture.h"
#include "island/services/AgentDropState.h"
#include "platform/fake/FakeIconSource.h"
#include "shell/Icons.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Makes the linker keep the statically built QML plugin; without this reference the "import
// Tulo.Island" in the inline QML below could fail to resolve. It stands outside the unnamed
// namespace because the symbol it declares has to match the plugin's global one.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

using testing_support::HubFixture;

namespace {

// The values are positional, so their order must match the fields of ShownAgent. The defaults
// describe a chip with no last conversation and no app installed.
services::ShownAgent claude(std::optional<std::string> title = std::nullopt, bool installed = false) {
    return {"claude",  "Claude",        "sparkle", "#E8A27C", "com.anthropic.claudefordesktop",
            installed, std::move(title)};
}

TEST(AgentChipRules, SubtitleAndMenu) {
    struct Case {
        std::optional<std::string> title;
        bool installed;
        std::string subtitle;
    };
    // The title is decided first: "Trip to Rome" wins whether or not the app is installed. The
    // installed flag matters where there is no title, choosing between "Open app" and "New chat".
    const Case cases[] = {
        {std::nullopt, false, "New chat"},
        {std::nullopt, true, "Open app"},
        {"Trip to Rome", true, "Trip to Rome"},
        {"Trip to Rome", false, "Trip to Rome"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgentRowModel::subtitle(claude(c.title, c.installed)), c.subtitle);
    // The new-chat row comes first with or without a title, and a title appends the resume row
    // after it. The ids "new" and "resume" are what choose() is given when a row is picked.
    EXPECT_EQ(AgentRowModel::menuRows(claude()), (std::vector<MenuRow>{MenuRow::entry("new", "New chat")}));
    EXPECT_EQ(AgentRowModel::menuRows(claude("Trip")),
              (std::vector<MenuRow>{MenuRow::entry("new", "New chat"),
                                    MenuRow::entry("resume", "Resume \u201CTrip\u201D")}));
}

// The state holds a single id, so a leave may clear it when it names that same id. Going from A to
// B can deliver B's enter before A's leave: the target is then already "b", and the late leave of
// "a" must not wipe it.
TEST(AgentDropStateTest, AChipClearsOnlyItsOwnIdWhicheverEventComesFirst) {
    struct Step {
        const char* id;
        bool over;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QString hot;
    };
    const Case cases[] = {
        {"enter A, enter B, leave A", {{"a", true}, {"b", true}, {"a", false}}, "b"},
        {"enter A, leave A, enter B", {{"a", true}, {"a", false}, {"b", true}}, "b"},
        {"enter A, leave B (late), nothing for A", {{"a", true}, {"b", false}}, "a"},
        {"enter A, leave A", {{"a", true}, {"a", false}}, ""},
    };
    for (const Case& c : cases) {
        AgentDropState state(nullptr);
        int notes = 0;
        // Both the state and the counter are made afresh for each case, so neither a target nor a
        // count carries over to the next one.
        QObject::connect(&state, &AgentDropState::targetChanged, [&] { ++notes; });
        for (const Step& s : c.steps)
            state.setTargeted(QString::fromLatin1(s.id), s.over);
        EXPECT_EQ(state.target(), c.hot) << c.name;
        EXPECT_EQ(state.isHot("b"), c.hot == "b") << c.name;
        // An upper bound, not an exact count: a step that leaves the target as it was, such as the
        // late leave of B, may pass without a signal.
        EXPECT_LE(notes, int(c.steps.size())) << c.name;
    }
}

class AgentRow : public HubFixture {
protected:
    void SetUp() override { HubFixture::SetUp(); }
};

TEST_F(AgentRow, ChipsFollowTheServiceAndRedrawOnlyOnAChange) {
    AgentRowModel model(hub());
    // Asserted rather than expected, since the lines below index both chips and would read past
    // the end of a shorter list.
    ASSERT_EQ(model.chipsValue().size(), 2);
    EXPECT_EQ(model.chipsValue()[0].toMap()["subtitle"].toString(), QStringLiteral("New chat"));
    EXPECT_EQ(model.chipsValue()[1].toMap()["name"].toString(), QStringLiteral("ChatGPT"));
    // The count is compared with this baseline, because building the model may already have
    // counted as a change.
    const int before = model.changes();
    clock.advance(3); // ticks with nothing new
    EXPECT_EQ(model.changes(), before);
    // Writing to the fake's row tells nobody. The model picks the title up on the next one-second
    // tick, and the new subtitle and the hasLast flag must arrive together as one change.
    fakes.agents.rows[1].lastTitle = "Plans";
    clock.advance(1);
    EXPECT_EQ(model.changes(), before + 1);
    EXPECT_EQ(model.chipsValue()[1].toMap()["subtitle"].toString(), QStringLiteral("Plans"));
    EXPECT_TRUE(model.chipsValue()[1].toMap()["hasLast"].toBool());
}

TEST_F(AgentRow, TapsMenusAndDropsGoToTheServiceById) {
    AgentRowModel model(hub());
    model.tap("chatgpt");
    model.tap("gemini"); // not offered: nothing
    model.choose("claude", "new");
    // Resume goes through to the service by id even though the first chip starts out with no last
    // title, as its "New chat" subtitle in the test above shows.
    model.choose("claude", "resume");
    EXPECT_TRUE(model.drop("claude", {{services::DropItem::Kind::text, "hi", {}}}));
    // The result of drop() says whether the drop was taken: an empty list is refused for a known
    // id, and a good item is refused for an id that is not offered.
    EXPECT_FALSE(model.drop("claude", {}));
    EXPECT_FALSE(model.drop("gemini", {{services::DropItem::Kind::text, "hi", {}}}));
    EXPECT_EQ(fakes.log.count("agents.resume chatgpt"), 1);
    EXPECT_EQ(fakes.log.count("agents.resume gemini"), 0);
    // Choosing "new" is logged as an ask, while "resume" has its own log line. The space after the
    // id is part of the text looked up.
    EXPECT_EQ(fakes.log.count("agents.ask claude "), 1);
    EXPECT_EQ(fakes.log.count("agents.resume claude"), 1);
    EXPECT_EQ(fakes.log.count("agents.dropped claude 1"), 1);
    // Reads the value back from the fake, so the test proves that the content arrived and not just
    // that the call was made.
    EXPECT_EQ(fakes.agents.lastDrop.front().value, "hi");
}

TEST(AgentIconModelTest, TheAppsIconWhenItHasOneElseNone) {
    platform::FakeIconSource icons;
    // The icon source and its caches are shared by the whole process. The caches are emptied after
    // the switch so that a lookup remembered from an earlier test cannot answer for this source.
    Icons::useSource(&icons);
    Icons::clearCaches();
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    icons.install("com.openai.chat", picture);
    AgentIconModel model;
    model.setAppID("com.openai.chat");
    EXPECT_TRUE(model.hasIcon());
    // The same model is reused on purpose: hasIcon() must fall back to false when the id changes,
    // first to an app without an installed picture and then to no id.
    model.setAppID("com.anthropic.claudefordesktop");
    EXPECT_FALSE(model.hasIcon());
    model.setAppID("");
    EXPECT_FALSE(model.hasIcon());
    // The fake lives on this test's stack, so the shared pointer to it has to go before the test
    // returns. Clearing the caches also drops the red picture for later tests.
    Icons::useSource(nullptr);
    Icons::clearCaches();
}

// The row drawn offscreen, as the Now tab places it.
class AgentRowView : public HubFixture {
protected:
    // Members are destroyed in reverse order, so the root item goes first, then the window it sits
    // in and last the engine that made it. Keep the order when adding fields.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    // The base runs first because hub() is used below. The style types, the import path and
    // "theHub" must be in place before load() creates the row, which names them.
    void SetUp() override {
        HubFixture::SetUp();
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("theHub"), &hub());
    }
    // Returns null when the QML fails to compile or its root is no item, so callers assert on the
    // result. The root pointer owns the item; setParentItem only places it in the window's scene
    // and hands over no ownership.
    QQuickItem* load() {
        window.resize(760, 120);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tulo.Island\nAgentRow { width: 736; hub: theHub }",
                          QUrl(QStringLiteral("inline.qml")));
        QObject* object = component.create();
        EXPECT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        if (root) root->setParentItem(window.contentItem());
        return root.get();
    }
    // Walks the visual tree depth first, taking a parent before its children, so matches come out
    // in child order. That is why the tests can expect the first chip at index 0 and the second at
    // index 1.
    static void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& out) {
        if (!item) return;
        if (item->objectName() == name) out.push_back(item);
        for (QQuickItem* child : item->childItems())
            collect(child, name, out);
    }
    std::vector<QQuickItem*> all(const QString& name) {
        std::vector<QQuickItem*> out;
        collect(root.get(), name, out);
        return out;
    }
    QStringList texts(const QString& name) {
        QStringList out;
        for (QQuickItem* i : all(name))
            out << i->property("text").toString();
        return out;
    }
};

TEST_F(AgentRowView, HeaderChipsAndTheirHotCapsule) {
    ASSERT_TRUE(load());
    EXPECT_EQ(texts("agentHeading"), QStringList{"Your AIs"});
    EXPECT_EQ(texts("agentHint"),
              QStringList{"Tap to jump back in · drop a file on one · ⌃⌥A asks about what's on screen"});
    EXPECT_EQ(texts("chipName"), (QStringList{"Claude", "ChatGPT"}));
    EXPECT_EQ(texts("chipSubtitle"), (QStringList{"New chat", "New chat"}));
    // Titles come from conversations, so they must be shown as typed; with another text format,
    // angle brackets in one could be taken for markup.
    for (QQuickItem* s : all("chipSubtitle"))
        EXPECT_EQ(s->property("textFormat").toInt(), int(Qt::PlainText));

    // A new conversation seen in the browser redraws the row by itself.
    fakes.agents.rows[0].lastTitle = "A very long conversation title that cannot fit on the chip";
    clock.advance(1);
    // The items are looked up again after the tick, because a change of the chips may rebuild them
    // and leave earlier pointers dangling.
    const auto subtitles = all("chipSubtitle");
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[0]->property("text").toString(),
              QStringLiteral("A very long conversation title that cannot fit on the chip"));
    EXPECT_TRUE(subtitles[0]->property("truncated").toBool());
    EXPECT_LE(subtitles[0]->width(), 130);

    auto capsules = all("chipCapsule");
    ASSERT_EQ(capsules.size(), 2u);
    EXPECT_EQ(capsules[1]->property("border").value<QObject*>()->property("width").toDouble(), 0);
    // Sets the shared note directly, with no real drag. The second capsule must gain its border
    // through its binding alone, while the first one stays without.
    AgentDropState::shared().setTargeted("chatgpt", true);
    EXPECT_EQ(capsules[1]->property("border").value<QObject*>()->property("width").toDouble(), 1.5);
    EXPECT_EQ(capsules[1]->property("border").value<QObject*>()->property("color").value<QColor>(),
              QColor("#7FD8BE"));
    const QColor fill = capsules[1]->property("color").value<QColor>();
    EXPECT_NEAR(fill.alphaF(), 0.3, 0.01);
    EXPECT_EQ(capsules[0]->property("border").value<QObject*>()->property("width").toDouble(), 0);
    // Besides checking that the highlight goes away, this leaves the process-wide state empty for
    // the tests that follow.
    AgentDropState::shared().setTargeted("chatgpt", false);
    EXPECT_EQ(capsules[1]->property("border").value<QObject*>()->property("width").toDouble(), 0);
}

} // namespace
