// The drop zone on a hub of fakes: its texts, symbol and chips for the drag's state and the AI
// switch, and drags delivered to it offscreen with the island's own target underneath (a chip
// that takes a drag hides it from the island; a picture stays with the island; a drop on a chip
// clears the island's state before the service hears of it).
#include "island/DropTarget.h"
#include "island/DropZoneModel.h"
#include "island/HubFixture.h"
#include "island/services/AgentDropState.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <memory>

using testing_support::HubFixture;

namespace {

// Makes n services with the ids a0, a1 and so on, so a test can tell from the ids both how many
// were kept and in what order.
std::vector<services::ShownAgent> agents(int n) {
    std::vector<services::ShownAgent> out;
    for (int i = 0; i < n; ++i)
        out.push_back({"a" + std::to_string(i), "Agent " + std::to_string(i), "sparkle", "#E8A27C",
                       std::nullopt, false, std::nullopt});
    return out;
}

TEST(DropZoneValues, FollowTheDragAndTheSwitch) {
    struct Case {
        const char* name;
        bool targeted, agentsOn;
        int shown;
        const char *symbol, *title;
        double scale;
        std::size_t chips;
    };
    // The chips need the switch on and stop at three, so four services give a0, a1 and a2. With
    // the switch off four services give none. The symbol, title and scale depend only on whether
    // the drag is over the island.
    const std::vector<Case> cases{
        {"a drag elsewhere, AI off", false, false, 4, "tray.and.arrow.down", "Drop it on the notch", 1.0, 0},
        {"over the island", true, false, 4, "tray.and.arrow.down.fill", "Let go to keep it", 1.15, 0},
        {"AI on, two services", false, true, 2, "tray.and.arrow.down", "Drop it on the notch", 1.0, 2},
        {"AI on, four services: three chips", true, true, 4, "tray.and.arrow.down.fill", "Let go to keep it",
         1.15, 3},
        {"AI on, none", false, true, 0, "tray.and.arrow.down", "Drop it on the notch", 1.0, 0},
    };
    for (const auto& c : cases) {
        const auto v = DropZoneModel::values(c.targeted, c.agentsOn, agents(c.shown), 32);
        EXPECT_EQ(v.symbol, c.symbol) << c.name;
        EXPECT_EQ(v.title, c.title) << c.name;
        EXPECT_EQ(v.symbolScale, c.scale) << c.name;
        // showAgents follows the switch alone: with the switch on and no services it is true while
        // the list of chips is empty.
        EXPECT_EQ(v.showAgents, c.agentsOn) << c.name;
        // Must stop the test on a mismatch, because the loop below indexes the chips by the
        // expected count.
        ASSERT_EQ(v.chips.size(), c.chips) << c.name;
        for (std::size_t i = 0; i < c.chips; ++i)
            EXPECT_EQ(v.chips[i].id, "a" + std::to_string(i)) << c.name << ": in the order offered";
        // The 32 passed in as the last argument comes back unchanged as the height kept free at
        // the top.
        EXPECT_EQ(v.spacerHeight, 32) << c.name;
    }
}

// Two neighbouring chips can report their enter and leave in either order. A leave may clear the
// target only while it still names that same chip; otherwise A's late leave would wipe out B,
// which has just become hot.
TEST(AgentDrop, MovingFromChipToChipEndsWithTheNewOneHotInEitherOrder) {
    // A state of its own, so nothing is left behind in the shared one that the views use.
    AgentDropState state(nullptr);
    // The leave of A first, then the enter of B; and B's enter before A's leave.
    for (bool leaveFirst : {true, false}) {
        state.setTargeted(QStringLiteral("a"), true);
        if (leaveFirst) state.setTargeted(QStringLiteral("a"), false);
        state.setTargeted(QStringLiteral("b"), true);
        if (!leaveFirst) state.setTargeted(QStringLiteral("a"), false);
        EXPECT_EQ(state.target(), QStringLiteral("b")) << leaveFirst;
        EXPECT_FALSE(state.isHot(QStringLiteral("a")));
        // B is now the target, so its own leave does clear it, and the second round starts from
        // nothing.
        state.setTargeted(QStringLiteral("b"), false);
        EXPECT_EQ(state.target(), QString());
    }
}

// The zone with the island's target underneath it, as the island body stacks them.
class DropZoneView : public HubFixture {
protected:
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    // The drag events only point at their data, so it is kept in the fixture, where it lasts
    // through a whole drag.
    QMimeData files, picture;

    void SetUp() override {
        // Set before the base set-up runs, so the hub starts out on a screen with a notch 200 wide
        // and 32 high.
        geometryValue.screenFrame = {0, 0, 1920, 1080};
        geometryValue.cut = {200, 32};
        geometryValue.hasNotch = true;
        HubFixture::SetUp();
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("theHub"), &hub());
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});
        // Not a picture that could be decoded. The tests need only its type, image/png, which the
        // island takes and a chip does not.
        picture.setData(QStringLiteral("image/png"), QByteArray("\x89PNG-bytes"));
        // Leaves two services, so there are two chips: dropChip0 for claude and dropChip1 for
        // chatgpt.
        fakes.agents.rows.resize(2);
    }
    void TearDown() override {
        root.reset();
        // The hot chip is kept in a state shared by the whole process. Sending a leave for
        // whichever chip is the target clears it, so the next test starts with none. The view goes
        // first, so that no chip can set it again.
        AgentDropState::shared().setTargeted(AgentDropState::shared().target(), false);
    }
    void agentsOn(bool on) {
        hub().update([on](TuloConfig& c) { c.agents = on; });
    }
    QQuickItem* load() {
        // The hub enters the drop phase first, and the window then takes the size the hub gives
        // for that phase.
        hub().beginDrop();
        const geo::Size size = hub().size(Phase::drop, std::nullopt);
        window.resize(int(size.width), int(size.height));
        QQmlComponent component(&engine);
        // DropZoneView is declared after the island's DropTarget and so lies on top of it, and its
        // chips get a drag first. The target copies containsDrag into the hub, which is how the
        // tests see whether the island still has the drag. Setting taken accepts a drop that
        // reaches the island.
        component.setData(
            "import QtQuick\nimport Tulo.Island\nItem { width: " + QByteArray::number(size.width) +
                "; height: " + QByteArray::number(size.height) +
                "\n DropTarget { objectName: 'island'; anchors.fill: parent; kind: DropTarget.Island;"
                " onContainsDragChanged: theHub.dropTargeted = containsDrag;"
                " onDropped: taken = true }\n"
                " DropZoneView { anchors.fill: parent; hub: theHub } }",
            QUrl(QStringLiteral("inline.qml")));
        QObject* object = component.create();
        EXPECT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        if (root) root->setParentItem(window.contentItem());
        return root.get();
    }
    // Searches from the loaded root unless an item is given. Giving one is needed for names such
    // as chipName that occur in every chip.
    QQuickItem* byName(const QString& name, QQuickItem* item = nullptr) {
        if (!item) item = root.get();
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = byName(name, child)) return found;
        return nullptr;
    }
    // Scene coordinates are what the window's drag events expect. A name that is not found gives
    // the point 0, 0.
    QPointF centreOf(const QString& name) {
        QQuickItem* item = byName(name);
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) : QPointF();
    }
    // Near the bottom left corner, a place over the island where the tests expect no chip.
    QPointF islandSpot() { return {30, window.height() - 10.0}; }

    // Sends window events as the platform would: one enter when a drag begins, then moves. The
    // window itself works out which items the drag enters and leaves, so `first` is set only once
    // per drag.
    void dragTo(QPointF at, const QMimeData& data, bool first = false) {
        if (first) {
            QDragEnterEvent e(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &e);
        }
        QDragMoveEvent m(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &m);
    }
    // Returns whether some item accepted the drop, be it a chip or the island underneath.
    bool dropAt(QPointF at, const QMimeData& data) {
        QDropEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &e);
        return e.isAccepted();
    }
    QString hot() { return AgentDropState::shared().target(); }
};

TEST_F(DropZoneView, WithTheSwitchOffOnlyTheSymbolAndTheTwoLines) {
    agentsOn(false);
    ASSERT_TRUE(load());
    EXPECT_EQ(byName(QStringLiteral("dropTitle"))->property("text").toString(),
              QStringLiteral("Drop it on the notch"));
    EXPECT_EQ(byName(QStringLiteral("dropLine"))->property("text").toString(),
              QStringLiteral("It waits in your tray on every desktop. Nothing is moved."));
    // The label exists but is hidden, while the chips are not created at all. That is why one
    // check reads its visibility and the other expects nothing to be found.
    EXPECT_FALSE(byName(QStringLiteral("dropAgentsLabel"))->isVisible());
    EXPECT_FALSE(byName(QStringLiteral("dropChip0")));
}

TEST_F(DropZoneView, TwoServicesGiveTwoChipsInsideTheZone) {
    agentsOn(true);
    ASSERT_TRUE(load());
    EXPECT_TRUE(byName(QStringLiteral("dropAgentsLabel"))->isVisible());
    ASSERT_TRUE(byName(QStringLiteral("dropChip1")));
    EXPECT_FALSE(byName(QStringLiteral("dropChip2")));
    for (const char* name : {"dropChip0", "dropChip1"}) {
        QQuickItem* chip = byName(QString::fromLatin1(name));
        EXPECT_EQ(chip->width(), 62) << name;
        EXPECT_EQ(chip->height(), 54) << name;
        const QRectF r = chip->mapRectToItem(root.get(), {0, 0, chip->width(), chip->height()});
        // The chip has to stay at least 22 points inside the right edge and, by the next check,
        // start below the 32 points of the notch.
        EXPECT_LE(r.right(), root->width() - 22) << name;
        EXPECT_GE(r.top(), 32) << name << " stays out of the notch band";
    }
    EXPECT_EQ(
        byName(QStringLiteral("chipName"), byName(QStringLiteral("dropChip1")))->property("text").toString(),
        QStringLiteral("ChatGPT"));
}

TEST_F(DropZoneView, AChipThatTakesTheDragHidesItFromTheIslandAndTakesTheDrop) {
    agentsOn(true);
    ASSERT_TRUE(load());
    dragTo(islandSpot(), files, true);
    EXPECT_TRUE(hub().dropTargeted());
    EXPECT_EQ(byName(QStringLiteral("dropTitle"))->property("text").toString(),
              QStringLiteral("Let go to keep it"));
    dragTo(centreOf("dropChip0"), files);
    EXPECT_FALSE(hub().dropTargeted()) << "over a chip the island is not targeted";
    EXPECT_EQ(hot(), QStringLiteral("claude"));
    EXPECT_TRUE(byName(QStringLiteral("dropChip0"))->property("hot").toBool());
    dragTo(centreOf("dropChip1"), files);
    EXPECT_EQ(hot(), QStringLiteral("chatgpt"));
    EXPECT_FALSE(byName(QStringLiteral("dropChip0"))->property("hot").toBool());

    // Moving off the chip gives the drag back to the island, so both states have to change in the
    // same step.
    dragTo(islandSpot(), files);
    EXPECT_EQ(hot(), QString());
    EXPECT_TRUE(hub().dropTargeted());
    // The drag goes back over the chip before the button comes up, because a drop belongs to the
    // item that the drag last entered.
    dragTo(centreOf("dropChip1"), files);
    // From here the log holds only what the drop causes, so the count of one below is the drop's
    // own.
    fakes.log.calls.clear();
    EXPECT_TRUE(dropAt(centreOf("dropChip1"), files));
    ASSERT_EQ(fakes.agents.lastDrop.size(), 1u);
    EXPECT_EQ(fakes.agents.lastDrop[0],
              (services::DropItem{services::DropItem::Kind::file, "file:///tmp/report.pdf", {}}));
    EXPECT_EQ(fakes.log.count("agents.dropped chatgpt 1"), 1);
    EXPECT_EQ(hot(), QString());
    EXPECT_FALSE(hub().dropTargeted());
}

// A chip that cannot use the data must let the drag through to what lies below it, or a picture
// held over a chip could not be dropped anywhere.
TEST_F(DropZoneView, APictureOverAChipStaysWithTheIsland) {
    agentsOn(true);
    ASSERT_TRUE(load());
    dragTo(centreOf("dropChip0"), picture, true);
    EXPECT_EQ(hot(), QString()) << "a chip takes no picture";
    EXPECT_TRUE(hub().dropTargeted());
    fakes.log.calls.clear();
    EXPECT_TRUE(dropAt(centreOf("dropChip0"), picture)) << "the island under the chip takes it";
    EXPECT_TRUE(fakes.agents.lastDrop.empty());
    EXPECT_EQ(fakes.log.count("agents.dropped claude 1"), 0);
}

TEST_F(DropZoneView, ADropOnAChipClearsTheIslandsStateBeforeTheServiceHears) {
    agentsOn(true);
    ASSERT_TRUE(load());
    DropZoneModel model(hub());
    hub().setDropTargeted(true);
    // Connected after the flag was set to true, so the note in the log marks the clearing and not
    // the setting. It goes into the log the services write to, which makes the order of the two
    // comparable.
    QObject::connect(&hub(), &Hub::dropTargetedChanged, [&] { fakes.log.note("cleared"); });
    EXPECT_TRUE(model.dropOn("claude", {{services::DropItem::Kind::text, "hi", {}}}));
    EXPECT_FALSE(hub().dropTargeted());
    const auto& calls = fakes.log.calls;
    const auto cleared = std::find(calls.begin(), calls.end(), "cleared");
    const auto heard = std::find(calls.begin(), calls.end(), "agents.dropped claude 1");
    // Both entries must exist before their positions are compared, since a missing one would be
    // end() and could pass as the later of the two.
    ASSERT_NE(cleared, calls.end());
    ASSERT_NE(heard, calls.end());
    EXPECT_LT(cleared, heard);
}

TEST_F(DropZoneView, ATakenChipDropLeavesTheZoneAtOnceSoTheServicesReportShows) {
    DropZoneModel model(hub());
    hub().beginDrop();
    EXPECT_TRUE(model.dropOn("claude", {{services::DropItem::Kind::text, "hi", {}}}));
    // The clock has not moved, so the zone closed within dropOn() itself and not through a timer.
    EXPECT_EQ(hub().phase(), Phase::compact);
    // What the service says next (its hand-over report) is shown, not swallowed by the zone.
    hub().say("Text ready for Claude");
    EXPECT_EQ(shownTitle(), "Text ready for Claude");

    // A drop the service does not take closes the zone half a second after the button came up.
    hub().dismissAlert();
    clock.advance(1);
    hub().beginDrop();
    // Without items there is nothing for the service to take. dropOn() then returns false and
    // leaves the closing to the timer.
    EXPECT_FALSE(model.dropOn("claude", {}));
    // The zone is still open at 0.49 seconds and closed at 0.51, which pins the delay to half a
    // second from both sides.
    clock.advance(0.49);
    EXPECT_EQ(hub().phase(), Phase::drop);
    clock.advance(0.02);
    EXPECT_EQ(hub().phase(), Phase::compact);
}

} // namespace
