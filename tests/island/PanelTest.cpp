// The open panel against a hub on fakes: the Now tab's model (which rows, chips, pills and
// labels it shows, refreshed on the tick), the top bar's model, and the panel loaded offscreen
// at the island's open size, where no row may be cut off.
#include "base/Defaults.h"
#include "island/HubFixture.h"
#include "island/NowModel.h"
#include "island/PanelModel.h"
#include "island/PanelSlots.h"
#include "island/Studio.h"
#include "island/ToolTips.h"
#include "shell/style/Look.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <memory>

// A static QML plugin is linked in only when something refers to its class. Without this line the
// import of Tulo.Island in the inline QML of load() could fail to find the module.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

using testing_support::HubFixture;
using testing_support::liveItem;

namespace {

// Settings go through hub().update(), which a model notices at once. The fakes are written
// directly, and such a write reaches a model when it is built, refreshed or next ticked.
class NowTab : public HubFixture {
protected:
    // Sets all three switches together, so no case inherits one from the case before it.
    void settings(bool buddy, bool agents, bool music) {
        hub().update([=](TuloConfig& c) {
            c.buddy = buddy;
            c.agents = agents;
            c.music = music;
        });
    }
    // Replaces the list rather than adding to it, so a test can call it twice. recipes(2) leaves
    // id0/r0 and id1/r1, and recipes(0) leaves none.
    void recipes(int n) {
        hub().update([n](TuloConfig& c) {
            c.recipes.clear();
            for (int i = 0; i < n; ++i)
                c.recipes.push_back(Recipe{"id" + std::to_string(i), "r" + std::to_string(i), "bolt", {}});
        });
    }
    // Rows 2 to 6 as the model shows them: buddy, crew, agents, music, live.
    static std::string rows(const NowModel& m) {
        const auto& v = m.values();
        std::string s;
        // Only the first element spells out its type, since no type can be deduced from the bare
        // braces after it. The fixed order makes the result comparable as one string: buddy and
        // live together give "buddy live", and no row gives "".
        for (auto [on, name] : {std::pair{v.showBuddy, "buddy"},
                                {v.showCrew, "crew"},
                                {v.showAgents, "agents"},
                                {v.showMusic, "music"},
                                {v.showLive, "live"}})
            if (on) s += std::string(s.empty() ? "" : " ") + name;
        return s;
    }
};

TEST_F(NowTab, RowsShowUnderTheirConditions) {
    // The first three flags are the user's settings and the next four are what the fakes report.
    // Keeping them apart lets a case turn a row on in one and off in the other.
    struct Case {
        const char* name;
        bool buddySetting, agents, music;
        bool adopted, boards, track, live;
        const char* rows;
    };
    const std::vector<Case> cases{
        {"all off and nothing going on", false, false, false, false, false, false, false, ""},
        {"an adopted buddy with the setting off", false, false, false, true, false, false, false, ""},
        {"the buddy adopted and on", true, false, false, true, false, false, false, "buddy"},
        {"the buddy on, not adopted", true, false, false, false, false, false, false, ""},
        {"crew boards whatever the settings", false, false, false, false, true, false, false, "crew"},
        {"agents on", false, true, false, false, false, false, false, "agents"},
        {"music on, nothing playing", false, false, true, false, false, false, false, ""},
        {"music off while playing", false, false, false, false, false, true, false, ""},
        {"music on and playing", false, false, true, false, false, true, false, "music"},
        {"a live item", false, false, false, false, false, false, true, "live"},
        {"everything", true, true, true, true, true, true, true, "buddy crew agents music live"},
    };
    for (const auto& c : cases) {
        makeHub();
        // The fakes outlive each pass of the loop, so every case writes all four of them, and a
        // case without a live item clears the one left by an earlier case.
        fakes.buddy.adopted = c.adopted;
        fakes.crew.boards = c.boards;
        fakes.music.track = c.track;
        fakes.focus.item = c.live ? std::optional(liveItem("focus", 50)) : std::nullopt;
        settings(c.buddySetting, c.agents, c.music);
        // The model is built last because the clock stands still in this loop. What it shows is
        // what the settings and fakes hold at this moment.
        NowModel model(hub());
        EXPECT_EQ(rows(model), c.rows) << c.name;
    }
}

TEST_F(NowTab, ServicesThatPublishNothingAreReadAgainOnTheTick) {
    settings(false, true, false);
    fakes.buddy.adopted = false;
    NowModel model(hub());
    EXPECT_EQ(rows(model), "agents");
    hub().update([](TuloConfig& c) { c.agents = false; });
    EXPECT_EQ(rows(model), "") << "a settings change is seen at once";

    // A plain write to a fake sends no signal, so the rows stay as they were until the clock
    // moves. The empty result just below pins that, so that the change a second later is known to
    // come from the tick.
    fakes.crew.boards = true;
    fakes.context.appNameValue = "Firefox";
    EXPECT_EQ(rows(model), "");
    clock.advance(1);
    EXPECT_EQ(rows(model), "crew") << "at the latest with the next tick";
    EXPECT_EQ(model.values().header, "For Firefox");

    // A tick that changes nothing tells no view to redraw.
    const int before = model.changes();
    // One second was enough for a tick above, so these three seconds hold at least one while the
    // fakes stay untouched.
    clock.advance(3);
    EXPECT_EQ(model.changes(), before);
}

TEST_F(NowTab, HeaderNamesTheFrontAppAndAsksForKeyPressesOnlyWhenNeeded) {
    // The fakes start with no app name, with access granted and without an icon. Checking that
    // first proves that the later values come from the refresh.
    NowModel model(hub());
    EXPECT_EQ(model.header(), QStringLiteral("For any app"));
    EXPECT_TRUE(model.trusted());
    EXPECT_FALSE(model.hasIcon());

    fakes.context.appNameValue = "Text Editor";
    fakes.context.trustedValue = false;
    // QImage leaves its pixels uninitialised when made from a size and format, hence the fill on
    // the next line.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    fakes.context.iconValue = icon;
    // Reads the fakes on the spot, so the test need not move the clock.
    model.refresh();
    EXPECT_EQ(model.header(), QStringLiteral("For Text Editor"));
    EXPECT_FALSE(model.trusted());
    EXPECT_TRUE(model.hasIcon());
    model.askForAccess();
    // A count of one also shows that building and refreshing the model without access did not ask
    // by themselves. Only the explicit call did.
    EXPECT_EQ(fakes.log.count("keys.askForAccess"), 1);
}

TEST_F(NowTab, QuickActionsRunTheOnesShownAndIgnoreAStaleIndex) {
    std::vector<std::string> ran;
    // The test on the first letter makes "copy-url" primary and "pin" not. The closure takes id by
    // value because the loop variable is gone by the time the action runs.
    for (const char* id : {"copy-url", "pin"})
        fakes.context.actionsValue.push_back(
            {id, std::string("Do ") + id, "bolt", id[0] == 'c', [&ran, id] { ran.push_back(id); }});
    NowModel model(hub());
    ASSERT_EQ(model.values().actions.size(), 2u);
    EXPECT_TRUE(model.values().actions[0].primary);
    EXPECT_EQ(model.values().actions[1].label, "Do pin");
    model.runAction(1);
    // With two actions the valid indexes are 0 and 1. So 2 is one past the end and -1 lies before
    // the start, and neither may add to ran.
    model.runAction(2);
    model.runAction(-1);
    EXPECT_EQ(ran, std::vector<std::string>{"pin"});
    EXPECT_EQ(hub().phase(), Phase::compact) << "a quick action leaves the island as it is";
}

TEST_F(NowTab, ChipsAreTheFourHighestLiveItemsWithTheirButtons) {
    int taps = 0, stops = 0;
    // The last number ranks the item. Of 120, 100, 50, 40, 30 and 10 the first four become chips,
    // so "incoming" and "awake" drop out.
    fakes.dictation.item = liveItem("dictation", 120);
    fakes.onAir.item = liveItem("onair", 100);
    // Built in full because this chip needs a detail, a progress and both closures, which the
    // items from liveItem() come without.
    fakes.focus.item = LiveItem(
        "focus", "timer", Color::white(), "24:59", "Focus", 0.1, false, 50, [&] { ++taps; },
        [&] { ++stops; });
    fakes.watch.item = liveItem("watch", 40);
    fakes.arrivals.item = liveItem("incoming", 30);
    fakes.awake.item = liveItem("awake", 10);
    NowModel model(hub());
    const auto& chips = model.values().chips;
    ASSERT_EQ(chips.size(), 4u);
    std::vector<std::string> ids;
    for (const auto& c : chips)
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"dictation", "onair", "focus", "watch"}));
    EXPECT_FALSE(chips[0].tappable || chips[0].stoppable) << "no buttons without tap or stop";
    EXPECT_EQ(chips[0].detail, "");
    EXPECT_TRUE(chips[2].tappable && chips[2].stoppable);
    EXPECT_EQ(chips[2].progress, 0.1);
    // Chips are addressed by id and not by position, so a press can't land on a neighbour when the
    // ranking shifts. An unknown id, or a stop on an item without one, does nothing and leaves
    // both counters at 1.
    model.tapLive(QStringLiteral("focus"));
    model.stopLive(QStringLiteral("focus"));
    model.stopLive(QStringLiteral("watch")); // it has no stop
    model.tapLive(QStringLiteral("gone"));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(NowTab, PillsAreTheFirstFiveRecipesTheFirstFourHinted) {
    recipes(7);
    NowModel model(hub());
    const auto& pills = model.values().pills;
    ASSERT_EQ(pills.size(), 5u);
    // The list holds one entry per shown pill. The fifth is empty because that pill is shown
    // without a shortcut, and an index that is off by one would fail here.
    const std::vector<std::string> hints{"⌃⌥1", "⌃⌥2", "⌃⌥3", "⌃⌥4", ""};
    for (std::size_t i = 0; i < pills.size(); ++i) {
        EXPECT_EQ(pills[i].name, "r" + std::to_string(i));
        EXPECT_EQ(pills[i].hint, hints[i]) << i;
        EXPECT_EQ(pills[i].tooltip, "Steps of r" + std::to_string(i));
    }
    // Opened first so that the compact phase checked below is the work of runRecipe() and not
    // simply the phase the hub started in. Index 4 is the last pill, which runs although it has no
    // hint.
    hub().open(true);
    model.runRecipe(4);
    EXPECT_EQ(fakes.recipes.ran, std::vector<std::string>{"r4"});
    EXPECT_EQ(hub().phase(), Phase::compact);

    // This is a settings change, so the pills vanish without a tick.
    recipes(0);
    EXPECT_TRUE(model.values().pills.empty());
}

TEST(ToolTipText, IsPlainTextEvenWhenItLooksLikeMarkup) {
    // The result is searched rather than compared whole, so the text may be wrapped in markup of
    // the tooltip's own. What came from outside must be escaped, including the "&", or text such
    // as "&lt;" would show as "<".
    const QString shown = ToolTips::markup(QStringLiteral("<img src=x> & <b>bold</b>"));
    EXPECT_FALSE(shown.contains(QStringLiteral("<img"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("<b>"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("&lt;img src=x&gt; &amp; &lt;b&gt;"))) << shown.toStdString();
}

class TopBar : public HubFixture {};

TEST_F(TopBar, MicrophoneReadsMutedOverLiveOverIdle) {
    // Muted wins over everything, then either device in use makes it live, and otherwise it is
    // idle. The last two cases show that muted holds with both devices on and with both off.
    struct Case {
        bool mic, camera, muted;
        const char* state;
        const char* text;
        const char* symbol;
    };
    const std::vector<Case> cases{
        {false, false, false, "idle", "Mic", "mic.fill"},
        {false, true, false, "live", "Live", "mic.fill"}, // a camera alone is live too
        {true, false, false, "live", "Live", "mic.fill"},
        {true, true, true, "muted", "Muted", "mic.slash.fill"},
        {false, false, true, "muted", "Muted", "mic.slash.fill"},
    };
    // One model serves every case, so each state must also replace the one before it. The order
    // takes it from idle to live and on to muted.
    PanelModel model(hub());
    for (const auto& c : cases) {
        fakes.onAir.micValue = c.mic;
        fakes.onAir.cameraValue = c.camera;
        fakes.onAir.mutedValue = c.muted;
        // The three values above are plain writes to the fake, and this second brings the tick
        // that reads them.
        clock.advance(1);
        EXPECT_EQ(model.micState().toStdString(), c.state) << c.mic << c.camera << c.muted;
        EXPECT_EQ(model.micText().toStdString(), c.text);
        EXPECT_EQ(model.micSymbol().toStdString(), c.symbol);
    }
    model.toggleMute();
    EXPECT_EQ(fakes.log.count("onAir.toggleMute"), 1);
}

TEST_F(TopBar, TheSpaceBesideTheNotchKeepsTheTabsLeftOfIt) {
    // The first geometry is in place before makeHub(). The second is handed to the running hub by
    // refreshGeometry(), and the model, built once in between, has to follow.
    geometryValue.cut = {200, 38};
    geometryValue.hasNotch = true;
    makeHub();
    PanelModel model(hub());
    // The cut's width of 200 plus 24 makes 224. Without a notch the width stops counting, so the
    // cut of 150 by 24 below leaves just the 24, while the height still follows the cut.
    EXPECT_EQ(model.spacerMinimum(), 224);
    EXPECT_EQ(model.topHeight(), 38);
    geometryValue.hasNotch = false;
    geometryValue.cut = {150, 24};
    hub().refreshGeometry();
    EXPECT_EQ(model.spacerMinimum(), 24);
    EXPECT_EQ(model.topHeight(), 24) << "still as high as the cut";
    EXPECT_EQ(model.tabs(), (QStringList{"Now", "Tray", "Desks"}));
}

TEST_F(TopBar, TheSelectedTabOnlyKeepsThePanelFromItsIdleClose) {
    // The panel opens on the tray, so selectTab(1) below picks the tab that is already selected.
    // That must not emit tabChanged, but it does restart the idle countdown.
    hub().open(true, Tab::tray);
    PanelModel model(hub());
    int tabChanges = 0;
    QObject::connect(&hub(), &Hub::tabChanged, [&] { ++tabChanges; });
    clock.advance(10);
    model.selectTab(1);
    EXPECT_EQ(tabChanges, 0);
    // Opened at 0 s and tapped at 10 s, the panel is still open at 21 s and closed at 23 s. The
    // countdown thus ends between 11 and 13 s after the tap, and without the restart it would have
    // ended before 21 s.
    clock.advance(11);
    EXPECT_EQ(hub().phase(), Phase::open) << "21 s after opening, 11 s after the tap";
    clock.advance(2);
    EXPECT_EQ(hub().phase(), Phase::compact);

    // The counter still runs from the first half, so a total of 1 also shows that closing and
    // opening again did not emit tabChanged. Index 2, labelled "Desks", is Tab::spaces.
    hub().open(true);
    model.selectTab(2);
    EXPECT_EQ(hub().tab(), Tab::spaces);
    EXPECT_EQ(tabChanges, 1);
}

TEST_F(TopBar, SettingsCollapsesTheIslandBeforeThePageOpens) {
    std::vector<std::string> opened;
    // Empty until the page is opened, which tells "never opened" apart from any phase.
    std::optional<Phase> phaseAtOpen;
    PanelModel::setStudioOpener([&](Hub& h) {
        Studio::open(h, defaults, [&](const std::string& url) {
            // The phase is taken inside the callback because the order is what matters. Read after
            // openStudio() it would be compact even if the page had opened first.
            phaseAtOpen = h.phase();
            opened.push_back(url);
        });
    });
    hub().open(true);
    PanelModel model(hub());
    model.openStudio();
    // The opener is static and its closure refers to locals of this test, so it is cleared before
    // they go. It comes ahead of the ASSERT, which can leave the test early.
    PanelModel::setStudioOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(phaseAtOpen, Phase::compact);

    hub().open(true);
    model.openStudio();
    EXPECT_EQ(hub().phase(), Phase::compact) << "without a page to open it still collapses";
}

// The panel's views, offscreen.
class PanelView : public HubFixture {
protected:
    QQmlEngine engine;
    QQuickWindow window;
    // Declared last so that it is destroyed first, before the window it is shown in and the engine
    // that created it.
    std::unique_ptr<QQuickItem> root;

    // The geometry is filled in before the base's SetUp, and hub() is used only after it. The
    // context property keeps a plain pointer, so the hub must stay the same one while a view is
    // loaded.
    void SetUp() override {
        geometryValue.screenFrame = {0, 0, 1920, 1080};
        geometryValue.cut = {200, 38};
        geometryValue.hasNotch = true;
        HubFixture::SetUp();
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("theHub"), &hub());
    }
    // Everything on: all five middle rows, six live items, five recipes, an untrusted app.
    void busy() {
        fakes.buddy.adopted = true;
        fakes.crew.boards = true;
        fakes.music.track = true;
        fakes.context.trustedValue = false;
        // Long enough to press the header against the action buttons, which the checks on the
        // body's width rely on.
        fakes.context.appNameValue = "A very long application name that goes on and on";
        for (int i = 0; i < 3; ++i)
            fakes.context.actionsValue.push_back(
                {"a" + std::to_string(i), "Action " + std::to_string(i), "bolt", i == 0, [] {}});
        fakes.dictation.item = liveItem("dictation", 120);
        fakes.onAir.item = liveItem("onair", 100);
        fakes.focus.item = LiveItem(
            "focus", "timer", Color::white(), "24:59", "Focus", 0.5, false, 50, [] {}, [] {});
        fakes.watch.item = liveItem("watch", 40);
        fakes.arrivals.item = liveItem("incoming", 30);
        fakes.awake.item = liveItem("awake", 10);
        hub().update([](TuloConfig& c) {
            c.buddy = c.agents = c.music = true;
            // The names carry markup on purpose, so that a label drawn as rich text would be
            // noticed.
            c.recipes.clear();
            for (int i = 0; i < 5; ++i)
                c.recipes.push_back(Recipe{"id", "<b>Recipe</b> " + std::to_string(i), "bolt", {}});
        });
    }
    // Open the hub before calling this: the view is built at the hub's current size, and the
    // numbers are written into the QML source, so a later change of size does not reach it.
    QQuickItem* load() {
        const geo::Size size = hub().currentSize();
        window.resize(int(size.width), int(size.height));
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Tulo.Island\nPanelView { width: " + QByteArray::number(size.width) +
                "; height: " + QByteArray::number(size.height) + "; hub: theHub }",
            QUrl(QStringLiteral("inline.qml")));
        // The caller owns what create() returns, and root takes it over. A second load() therefore
        // destroys the earlier view. If creation fails, root is null and the callers'
        // ASSERT_TRUE(load()) ends the test.
        QObject* object = component.create();
        EXPECT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        // This sets the visual parent only and leaves the ownership with root. Without it the view
        // belongs to no window and gets no mouse events.
        if (root) root->setParentItem(window.contentItem());
        return root.get();
    }
    // Searches depth first through childItems(), the visual tree, which also holds items made by a
    // Repeater, whatever their QObject parent is. The first match wins, and a null item gives
    // null, so lookups can be nested.
    static QQuickItem* byName(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = byName(child, name)) return found;
        return nullptr;
    }
    // Presses and releases at the item's middle, in scene coordinates, because the event goes to
    // the window, which finds the item under it. sendEvent() delivers at once, so the effect can
    // be checked right after the call.
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // Qt wants both the button that changed and the buttons held afterwards. On release
            // the first still names the button, while nothing is held any more.
            QMouseEvent e(type, at, window.mapToGlobal(at), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &e);
        }
    }
};

TEST_F(PanelView, EveryRowFitsTheOpenIslandWithAllRowsShown) {
    busy();
    hub().open(true);
    EXPECT_EQ(hub().currentSize(), (geo::Size{820, 594}));
    ASSERT_TRUE(load());
    QQuickItem* body = byName(root.get(), QStringLiteral("panelBody"));
    QQuickItem* top = byName(root.get(), QStringLiteral("panelTop"));
    ASSERT_TRUE(body && top);
    EXPECT_EQ(top->height(), 38);
    EXPECT_EQ(body->x(), 18);
    EXPECT_EQ(body->y(), 48);
    // The body gets what is left under the top bar of 38, a gap of 10 and a bottom margin of 14,
    // so 594 - 62 = 532. Its y of 48 is the same 38 + 10.
    EXPECT_EQ(body->height(), 594 - 38 - 10 - 14);
    for (const char* name :
         {"contextRow", "buddySlot", "crewSlot", "agentSlot", "musicSlot", "liveSlot", "recipeRow"}) {
        QQuickItem* row = byName(root.get(), QString::fromLatin1(name));
        ASSERT_TRUE(row) << name;
        EXPECT_TRUE(row->isVisible()) << name;
        // A row of no height would pass the fit checks below, so it is ruled out first.
        EXPECT_GT(row->height(), 0) << name;
        // Rows sit inside other items, so their own x and y say nothing about the body. The whole
        // rectangle is mapped into the body's coordinates before its edges are compared.
        const QRectF r = row->mapRectToItem(body, QRectF(0, 0, row->width(), row->height()));
        EXPECT_GE(r.top(), 0) << name;
        EXPECT_LE(r.bottom(), body->height()) << name << " is cut off";
        EXPECT_LE(r.right(), body->width()) << name;
    }
    // The pills and chips themselves stay inside the body's width.
    for (const char* name : {"recipePills", "liveChips", "contextActions"}) {
        QQuickItem* row = byName(root.get(), QString::fromLatin1(name));
        ASSERT_TRUE(row) << name;
        EXPECT_LE(row->mapRectToItem(body, QRectF(0, 0, row->width(), row->height())).right(), body->width())
            << name;
    }
    // A Repeater is itself a child item beside the delegates it makes, which fits the one on top
    // of the four. Six live items are present, so the limit is really at work.
    EXPECT_EQ(byName(root.get(), QStringLiteral("liveChips"))->childItems().size(), 4 + 1) << "four chips";
    // Outside text stays plain: the recipe's markup shows as written.
    QQuickItem* pill = byName(root.get(), QStringLiteral("recipePill0"));
    ASSERT_TRUE(pill);
    QQuickItem* label = byName(pill, QStringLiteral("pillLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("<b>Recipe</b> 0"));
    // The text property returns the raw string even for a label that draws it as rich text. Only
    // the format shows that the tags appear as written.
    EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(byName(pill, QStringLiteral("pillHint"))->property("text").toString(), QStringLiteral("⌃⌥1"));
    // Visible because busy() reports the app as untrusted.
    EXPECT_TRUE(byName(root.get(), QStringLiteral("allowKeys"))->isVisible());
}

TEST_F(PanelView, OnlyTheAgentRowWithTheStandInState) {
    hub().open(true);
    fakes.buddy.adopted = false;
    hub().update([](TuloConfig&) {});
    ASSERT_TRUE(load());
    EXPECT_TRUE(byName(root.get(), QStringLiteral("agentSlot"))->isVisible());
    // A hidden row keeps its slot in the item tree and only turns invisible, so the slot can still
    // be looked up here.
    for (const char* name : {"buddySlot", "crewSlot", "musicSlot", "liveSlot"})
        EXPECT_FALSE(byName(root.get(), QString::fromLatin1(name))->isVisible()) << name;
    QQuickItem* agent = byName(root.get(), QStringLiteral("AgentRow"));
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->height(), 64);
    EXPECT_EQ(byName(agent, QStringLiteral("agentHeading"))->property("text").toString(), QStringLiteral("Your AIs"));
    EXPECT_EQ(byName(root.get(), QStringLiteral("contextHeader"))->property("text").toString(),
              QStringLiteral("For any app"));
}

TEST_F(PanelView, TabsSwitchAndTheMicShowsACameraInUseAsLive) {
    // Set before the view is loaded, as the clock does not move in this test and no tick would
    // pick it up.
    fakes.onAir.cameraValue = true;
    hub().open(true);
    ASSERT_TRUE(load());
    QQuickItem* fill = byName(root.get(), QStringLiteral("micFill"));
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->property("color").value<QColor>(), toQColor(Look::red()));
    EXPECT_EQ(byName(root.get(), QStringLiteral("micButton"))->property("text").toString(),
              QStringLiteral("Live"));

    QQuickItem* tray = byName(root.get(), QStringLiteral("tab1"));
    ASSERT_TRUE(tray);
    // The panel opens on another tab, so the tray button must read off first. Otherwise the check
    // after the click would prove nothing.
    EXPECT_FALSE(tray->property("on").toBool());
    click(tray);
    EXPECT_EQ(hub().tab(), Tab::tray);
    EXPECT_TRUE(tray->property("on").toBool());
    EXPECT_TRUE(byName(root.get(), QStringLiteral("trayTab")));
}

TEST_F(PanelView, TheSettingsButtonsRightClickAsksForTheMenuAndItsLeftClickForThePage) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        int menus, pages;
    };
    const std::vector<Case> cases{
        {"right click: the menu", Qt::RightButton, 1, 0},
        {"left click: the settings page", Qt::LeftButton, 0, 1},
        {"middle click: nothing", Qt::MiddleButton, 0, 0},
    };
    for (const auto& c : cases) {
        // Fresh counters for each button, so a case is judged by its own click alone.
        int menus = 0, pages = 0;
        const auto asked =
            QObject::connect(&PanelSlots::instance(), &PanelSlots::menuRequested, [&] { ++menus; });
        PanelModel::setStudioOpener([&](Hub&) { ++pages; });
        // Opened again in every pass because the click before may have collapsed the island.
        // load() takes its size from the open phase.
        hub().open(true);
        ASSERT_TRUE(load()) << c.name;
        QQuickItem* button = byName(root.get(), QStringLiteral("settingsButton"));
        ASSERT_TRUE(button) << c.name;
        click(button, c.button);
        // The signal's sender is a shared instance and the opener is static, so both outlive this
        // pass, while their closures refer to its counters. Both are undone before the counters go
        // out of scope.
        QObject::disconnect(asked);
        PanelModel::setStudioOpener({});
        EXPECT_EQ(menus, c.menus) << c.name;
        EXPECT_EQ(pages, c.pages) << c.name;
    }
}

} // namespace
