// The Desks tab: its cards as data (icons of the first seven apps, a missing app taking no room,
// the counts line always plural), the model on a real store and a hub of fakes (buttons and the
// card's menu by desk id, delete unfiling, ages on the tick), and the tab drawn offscreen.
#include "base/ManualScheduler.h"
#include "island/DesksModel.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeIconSource.h"
#include "shell/Fmt.h"
#include "shell/Icons.h"
#include "shell/Store.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"
#include "support/TestEnv.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <chrono>
#include <memory>

// The QML module is linked in as a static plugin. Without this import the linker may leave the
// plugin out, and `import Tulo.Island` in load() would find no module.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

using namespace std::chrono_literals;
using testing_support::HubFixture;

namespace {

// sys_days gives midnight UTC, so this is 12:00 UTC on a fixed day. Each age in these tests is
// counted from it, and none depends on when the tests run.
const base::WallTime noon =
    base::WallTime(std::chrono::sys_days(std::chrono::year(2025) / 3 / 14).time_since_epoch()) + 12h;

// Builds a desk with numbered apps and tabs. The app ids run from app.0 upwards, matching the
// icons that the DesksTab fixture installs, and the default save time gives the age "5m ago".
Workspace desk(std::string id, std::string name, int apps, int tabs, base::WallTime saved = noon - 5min) {
    Workspace w;
    w.id = std::move(id);
    w.name = std::move(name);
    // Creation lies two days before the save, so a card that took its age from the wrong one of
    // the two stamps would show another text.
    w.createdAt = isodate::from(saved - 48h);
    w.updatedAt = isodate::from(saved);
    for (int i = 0; i < apps; ++i)
        w.apps.push_back({"app." + std::to_string(i), "App " + std::to_string(i), {}});
    for (int i = 0; i < tabs; ++i)
        w.tabs.push_back({"org.mozilla.firefox", "https://example.com/" + std::to_string(i), "Tab"});
    return w;
}

// Puts a space between entries and none at the ends. An empty list gives an empty string, which is
// how the tables below write "no icons" and "no calls".
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v)
        s += (s.empty() ? "" : " ") + x;
    return s;
}

// cards() gets all it needs through Inputs, so these cases run without a store, a hub or an icon
// source.
TEST(DeskCards, IconsCountsAndTexts) {
    struct Case {
        const char* name;
        Workspace desk;
        std::vector<std::string> missing; // apps not installed
        std::size_t filed;
        std::string icons, summary, ago;
    };
    // The first seven apps are picked before the missing ones are dropped. With nine apps and
    // app.2 gone the card shows app.0, app.1 and app.3 to app.6: six icons, and app.7 does not
    // move up. The summary counts the desk's own lists, so it still says nine apps.
    const std::vector<Case> cases{
        {"nine apps show the first seven",
         desk("a", "Build", 9, 3),
         {},
         0,
         "app.0 app.1 app.2 app.3 app.4 app.5 app.6",
         "9 apps · 3 tabs",
         "5m ago"},
        {"an app that is gone takes no room",
         desk("a", "Build", 9, 3),
         {"app.2"},
         0,
         "app.0 app.1 app.3 app.4 app.5 app.6",
         "9 apps · 3 tabs",
         "5m ago"},
        {"a gone app past the seventh changes nothing",
         desk("a", "Build", 9, 3),
         {"app.8"},
         0,
         "app.0 app.1 app.2 app.3 app.4 app.5 app.6",
         "9 apps · 3 tabs",
         "5m ago"},
        {"no files filed: only apps and tabs",
         desk("a", "Uni", 2, 0),
         {},
         0,
         "app.0 app.1",
         "2 apps · 0 tabs",
         "5m ago"},
        {"two files filed end the line",
         desk("a", "Uni", 2, 1),
         {},
         2,
         "app.0 app.1",
         "2 apps · 1 tabs · 2 files",
         "5m ago"},
        {"plural for one of each",
         desk("a", "Uni", 1, 1),
         {},
         1,
         "app.0",
         "1 apps · 1 tabs · 1 files",
         "5m ago"},
        {"the age is since the last save",
         desk("a", "Old", 0, 0, noon - 3h - 10min),
         {},
         0,
         "",
         "0 apps · 0 tabs",
         "3h ago"},
    };
    for (const auto& c : cases) {
        DesksModel::Inputs in;
        // Any id other than the desk's own answers 99, so a count asked for the wrong desk would
        // show up in the summary.
        in.filed = [&](const std::string& id) { return id == c.desk.id ? c.filed : 99; };
        in.hasIcon = [&](const std::string& b) {
            return std::find(c.missing.begin(), c.missing.end(), b) == c.missing.end();
        };
        // With the time fixed, the "Old" desk was saved 3 hours and 10 minutes ago and reads "3h
        // ago": the age is cut down to whole hours.
        in.now = noon;
        // Locale and time zone are pinned so the texts do not follow the settings of the machine
        // that runs the tests.
        in.locale = "en_US";
        in.timeZone = "UTC";
        const auto cards = DesksModel::cards({c.desk}, in);
        ASSERT_EQ(cards.size(), 1u) << c.name;
        EXPECT_EQ(joined(cards[0].icons), c.icons) << c.name;
        EXPECT_EQ(cards[0].summary, c.summary) << c.name;
        EXPECT_EQ(cards[0].ago, c.ago) << c.name;
        EXPECT_EQ(cards[0].updateTooltip, "Save what's open now into " + c.desk.name) << c.name;
    }
}

// The desks go in as b "Second", then a "First". Sorting by id or by name would swap them, so this
// order can only come from the input.
TEST(DeskCards, InStoreOrderAndNoneForNoDesks) {
    DesksModel::Inputs in;
    in.now = noon;
    EXPECT_TRUE(DesksModel::cards({}, in).empty());
    const auto cards = DesksModel::cards({desk("b", "Second", 0, 0), desk("a", "First", 0, 0)}, in);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].id, "b");
    EXPECT_EQ(cards[1].id, "a");
}

// The model on a store in a scratch folder and a hub of fakes, on virtual time at noon.
class DesksTab : public HubFixture {
protected:
    // Declared before the store, so it is destroyed after it: members go in reverse order, and the
    // folder outlives the store that works in it.
    testing_support::ScratchDir dir;
    std::unique_ptr<Store> store;
    platform::FakeIconSource icons;

    void SetUp() override {
        // Set before the base set-up runs, so whatever that reads from the clock is already noon.
        clock.setWall(noon);
        HubFixture::SetUp();
        store = std::make_unique<Store>(dir.path(), clock);
        // The icon caches are shared by the whole process. Clearing them before the fake goes in
        // keeps an icon looked up by an earlier test from answering here.
        Icons::clearCaches();
        Icons::useSource(&icons);
        // app.0 to app.8 cover the largest desk used below, which has nine apps. A test that needs
        // one missing replaces it with a null image.
        for (int i = 0; i < 9; ++i) {
            QImage icon(8, 8, QImage::Format_ARGB32);
            icon.fill(Qt::red);
            icons.install("app." + std::to_string(i), icon);
        }
    }
    void TearDown() override {
        // Icons holds a plain pointer to the fixture's member, so it has to let go before the
        // fixture is destroyed.
        Icons::useSource(nullptr);
        Icons::clearCaches();
    }
    // Adds a text item to the tray and then files it under the desk. The item goes in first
    // because filing names it by id alone.
    void file(const std::string& id, const std::string& deskId) {
        CaptureItem item;
        item.id = id;
        item.kind = CaptureItem::Kind::text;
        item.title = id;
        item.text = id;
        item.createdAt = isodate::from(noon);
        store->add({item});
        store->file(id, deskId);
    }
};

TEST_F(DesksTab, DeleteUnfilesItsItemsAndTheCardGoesAtOnce) {
    store->upsert(desk("keep", "Keep", 1, 0));
    store->upsert(desk("gone", "Gone", 2, 1));
    file("i1", "gone");
    file("i2", "gone");
    DesksModel model(hub(), *store);
    // The desk added last comes first, so index 0 is "gone" with its two filed items.
    ASSERT_EQ(model.values().size(), 2u);
    EXPECT_EQ(model.values()[0].summary, "2 apps · 1 tabs · 2 files");

    model.choose("gone", "delete");
    // No clock step comes between the choice and this check: the list has to be right as soon as
    // choose() returns.
    ASSERT_EQ(model.values().size(), 1u);
    EXPECT_EQ(model.values()[0].id, "keep");
    EXPECT_EQ(store->items().size(), 2u) << "the items stay in the tray";
    EXPECT_FALSE(store->item("i1")->workspaceID.has_value());
    EXPECT_FALSE(store->item("i2")->workspaceID.has_value());

    model.choose("keep", "delete");
    EXPECT_TRUE(model.empty());
}

// The fakes write each service call into one log, so a case passes only if its press made exactly
// the call listed. An empty string means that nothing was called.
TEST_F(DesksTab, ButtonsAndTheMenuReachTheDeskByIdAndIgnoreOneThatWent) {
    store->upsert(desk("d1", "Study", 1, 0));
    DesksModel model(hub(), *store);
    struct Case {
        const char* name;
        std::function<void()> press;
        std::string logged;
    };
    // The update case presses with the id d1 but logs the name Study: the model looks the desk up
    // and passes its name on.
    const std::vector<Case> cases{
        {"freeze this desk", [&] { model.freeze(); }, "desks.freezePrompt"},
        {"resume", [&] { model.resume("d1"); }, "desks.restore"},
        {"update saves into the desk under its name", [&] { model.update("d1"); }, "desks.freeze Study"},
        {"rename from the menu", [&] { model.choose("d1", "rename"); }, "desks.renamePrompt"},
        {"a desk that is gone", [&] { model.resume("nope"); }, ""},
        {"an unknown menu row", [&] { model.choose("d1", "other"); }, ""},
    };
    for (const auto& c : cases) {
        // Cleared for each case, as the log would otherwise still hold the calls of the case
        // before.
        fakes.log.calls.clear();
        c.press();
        EXPECT_EQ(joined(fakes.log.calls), c.logged) << c.name;
    }
    // The presses end in fakes that only log, so the store must still hold its one desk.
    EXPECT_EQ(store->workspaces().size(), 1u);
}

TEST_F(DesksTab, FollowsTheStoreAndTheTickAndRedrawsOnlyOnChange) {
    DesksModel model(hub(), *store);
    EXPECT_TRUE(model.empty());
    // changes() counts redraws. The test compares it with this starting value, so it does not
    // matter how many happened while the model was built.
    const int before = model.changes();
    store->upsert(desk("d1", "Study", 1, 0, noon - 30s));
    ASSERT_EQ(model.values().size(), 1u);
    EXPECT_EQ(model.values()[0].ago, "just now");
    EXPECT_EQ(model.changes(), before + 1);
    // The desk was saved 30 seconds before noon and is now 40 seconds old. That still reads "just
    // now", so the tick must not count as a change.
    clock.advance(10);
    EXPECT_EQ(model.changes(), before + 1) << "the same texts after a tick";
    // The age is now 30 + 10 + 60 = 100 seconds, which is cut down to one minute.
    clock.advance(60);
    EXPECT_EQ(model.values()[0].ago, "1m ago");
    // Desks saved days ago show their dates, each its own.
    store->upsert(desk("old1", "Old", 0, 0, noon - 72h));
    // New desks go in at the front, so the order is now old2, old1, d1. The indexes below rely on
    // it.
    store->upsert(desk("old2", "Older", 0, 0, noon - 240h));
    ASSERT_EQ(model.values().size(), 3u);
    // The clock stands 70 seconds past noon, while the expected text is worked out for noon
    // itself. At an age of days both give the same text.
    EXPECT_EQ(model.values()[0].ago, Fmt::ago(noon - 240h, noon));
    EXPECT_EQ(model.values()[1].ago, Fmt::ago(noon - 72h, noon));
    EXPECT_NE(model.values()[0].ago, model.values()[1].ago);
    clock.advance(1);
    EXPECT_EQ(model.values()[1].ago, Fmt::ago(noon - 72h, noon));
    // The name and the tooltip are both built from the desk's name, so a rename has to refresh the
    // two together.
    store->rename("d1", "Thesis");
    EXPECT_EQ(model.values()[2].name, "Thesis");
    EXPECT_EQ(model.values()[2].updateTooltip, "Save what's open now into Thesis");
}

// Only the order and the texts are checked here. What the rows do is covered by the choose() calls
// above.
TEST_F(DesksTab, MenuIsRenameThenDelete) {
    const QVariantList rows = DesksModel::menu();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["text"].toString(), QStringLiteral("Rename…"));
    EXPECT_EQ(rows[1].toMap()["text"].toString(), QStringLiteral("Delete"));
}

// The tab drawn offscreen in the panel body's width.
class DesksView : public DesksTab {
protected:
    QQmlEngine engine;
    QQuickWindow window;
    // Declared last and so destroyed first, while the window it is shown in and the engine that
    // made it still exist. The store belongs to the base class and outlives all three.
    std::unique_ptr<QQuickItem> root;

    void SetUp() override {
        DesksTab::SetUp();
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The context properties must be set before load(), because the inline QML reads theHub
        // and theStore as soon as the component is created.
        engine.rootContext()->setContextProperty(QStringLiteral("theHub"), &hub());
        engine.rootContext()->setContextProperty(QStringLiteral("theStore"), store.get());
    }
    QQuickItem* load() {
        window.resize(784, 300);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Tulo.Island\nDesksTab { width: 784; hub: theHub; store: theStore }",
            QUrl(QStringLiteral("inline.qml")));
        QObject* object = component.create();
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // On failure load() returns null and the caller's ASSERT_TRUE ends the test with the QML
        // error already printed.
        EXPECT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        // This sets only the visual parent, which makes the item part of the window's scene.
        // Ownership stays with root.
        if (root) root->setParentItem(window.contentItem());
        return root.get();
    }
    // Searches the visual tree depth first, starting with the item itself, and returns the first
    // match. Hidden items are found too, so a null result means the item does not exist, not that
    // it is invisible.
    static QQuickItem* byName(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = byName(child, name)) return found;
        return nullptr;
    }
};

TEST_F(DesksView, NoDesksShowsTheHeaderAndTheTextAndNoScrollView) {
    ASSERT_TRUE(load());
    QQuickItem* freeze = byName(root.get(), QStringLiteral("freezeButton"));
    ASSERT_TRUE(freeze);
    EXPECT_EQ(byName(freeze, QStringLiteral("pillLabel"))->property("text").toString(),
              QStringLiteral("Freeze this desk"));
    QQuickItem* empty = byName(root.get(), QStringLiteral("desksEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->property("text").toString(), DesksModel::emptyText());
    EXPECT_FALSE(byName(root.get(), QStringLiteral("deskScroll")));

    // A desk frozen elsewhere redraws the tab while it shows.
    store->upsert(desk("d1", "Study", 2, 0));
    // The swap has to be complete when upsert() returns, as no events are processed in between.
    EXPECT_FALSE(byName(root.get(), QStringLiteral("desksEmpty")));
    EXPECT_TRUE(byName(root.get(), QStringLiteral("deskScroll")));
}

TEST_F(DesksView, ALongNameStaysOnOneLineAndTheAgeStaysWhole) {
    icons.install("app.3", QImage()); // no icon to be found: as if it were not installed
    // Long enough to be cut on any card, and with tags that would vanish from the text if the
    // label read it as rich text.
    store->upsert(desk("d1", "A desk name far too long for any card, with <b>markup</b> in it", 9, 2));
    ASSERT_TRUE(load());
    QQuickItem* tile = byName(root.get(), QStringLiteral("deskTile"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->width(), 206);
    QQuickItem* name = byName(tile, QStringLiteral("deskName"));
    QQuickItem* ago = byName(tile, QStringLiteral("deskAgo"));
    ASSERT_TRUE(name && ago);
    EXPECT_EQ(name->property("lineCount").toInt(), 1);
    EXPECT_TRUE(name->property("truncated").toBool());
    EXPECT_EQ(name->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(ago->property("text").toString(), QStringLiteral("5m ago"));
    // implicitWidth is the room the whole text wants. An age at least that wide has not been
    // squeezed by the long name beside it.
    EXPECT_GE(ago->width(), ago->implicitWidth());
    EXPECT_FALSE(ago->property("truncated").toBool());
    // Both rectangles are mapped into the tile, because an item's own x counts from its parent and
    // the two could not be compared directly.
    const QRectF n = name->mapRectToItem(tile, {0, 0, name->width(), name->height()});
    const QRectF a = ago->mapRectToItem(tile, {0, 0, ago->width(), ago->height()});
    // At least 4 points stay between the name and the age, and the age ends at least 11 points
    // inside the tile's right edge.
    EXPECT_LE(n.right() + 4, a.left());
    EXPECT_LE(a.right(), tile->width() - 11);
    // Of the first seven of nine apps, the six with an icon, overlapping by 4 points; the
    // missing one takes no room.
    QQuickItem* row = byName(tile, QStringLiteral("deskIcons"));
    ASSERT_TRUE(row);
    int shown = 0;
    // Only the images are counted, because a row's children can include helper items, such as a
    // Repeater, that draw nothing.
    for (QQuickItem* c : row->childItems())
        shown += c->inherits("ImageItem") ? 1 : 0;
    EXPECT_EQ(shown, 6);
    // Six icons of 20 points with five overlaps of 4 make 120 - 20 = 100. A gap left for the
    // missing app would make the row wider.
    EXPECT_EQ(row->implicitWidth(), 6 * 20 - 5 * 4);
    EXPECT_EQ(byName(tile, QStringLiteral("deskSummary"))->property("text").toString(),
              QStringLiteral("9 apps · 2 tabs"));
}

// One desk has no apps at all and the other has two. Equal heights show that the icon band is kept
// even when it is empty.
TEST_F(DesksView, CardsKeepTheIconBandWhenNoIconShows) {
    store->upsert(desk("none", "Gone apps", 0, 0));
    store->upsert(desk("some", "Apps", 2, 0));
    ASSERT_TRUE(load());
    QQuickItem* row = byName(root.get(), QStringLiteral("deskRow"));
    ASSERT_TRUE(row);
    std::vector<double> heights;
    for (QQuickItem* c : row->childItems())
        if (c->objectName() == QLatin1String("deskTile")) heights.push_back(c->height());
    // Checked with ASSERT because the next line reads both entries.
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_EQ(heights[0], heights[1]);
}

} // namespace
