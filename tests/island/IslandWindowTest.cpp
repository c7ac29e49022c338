// The island window on a real X server: where it appears and how large, clicks beside the
// island reaching the window below, a real file drag from another client, and hover.
#include "FakeNeighbours.h"
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/BuddyEye.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/IslandController.h"
#include "island/IslandPanel.h"
#include "island/RealIslandFixture.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"
#include "platform/x11/QtScreens.h"
#include "platform/x11/XcbDesktop.h"
#include "shell/style/LookQml.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

using testing_support::moveTo;
using testing_support::settle;
using testing_support::waitFor;
using testing_support::xdotool;

struct Client {
    QProcess p;
    QByteArray out;
    explicit Client(const QStringList& args) {
        p.start(QStringLiteral(TULO_ISLAND_TEST_CLIENT), args);
        QObject::connect(&p, &QProcess::readyReadStandardOutput,
                         [this] { out += p.readAllStandardOutput(); });
    }
    ~Client() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    bool said(const char* word, int ms = 4000) {
        return waitFor([&] { return out.contains(word); }, ms);
    }
};

class IslandWindow : public testing_support::RealIslandFixture {
protected:
    void SetUp() override {
        RealIslandFixture::SetUp();
        if (stopped()) return;
        xdotool({"mousemove", "5", "700"});
    }

    // Our window as the X server's window list reports it.
    std::optional<geo::Rect> listed() {
        const auto list = desktop.onScreenWindows();
        if (!list) return std::nullopt;
        for (const auto& w : *list)
            if (w.ownerPid == desktop.ownPid() && w.bounds.height < 200) return w.bounds;
        return std::nullopt;
    }
    QPoint topCentre() const { return {QGuiApplication::primaryScreen()->geometry().width() / 2, 0}; }
};

} // namespace

TEST_F(IslandWindow, AppearsAtTheTopCentreAtTheCompactSize) {
    // A bare X screen has no top bar: the island draws a cut-out 150 x 24; with the buddy on,
    // the compact island is 96 x 24 and its window 28 wider.
    const auto size = hub->currentSize();
    EXPECT_EQ(size, (geo::Size{96, 24}));
    const int cx = topCentre().x();
    ASSERT_TRUE(waitFor([&] { return listed().has_value(); }));
    EXPECT_EQ(*listed(), (geo::Rect{double(cx - 62), 0, 124, 24}));
    EXPECT_TRUE(island->panel().flags() & Qt::WindowDoesNotAcceptFocus);
}

TEST_F(IslandWindow, ClicksBesideTheIslandReachTheWindowBelow) {
    const int cx = topCentre().x();
    // A window under the whole island window; ours goes back in front when it maps.
    Client below({"click", QString::number(cx - 100), "0", "200", "80"});
    ASSERT_TRUE(below.said("ready"));
    settle(200);
    // 3 points in from the island window's left edge: clear margin, not the body.
    xdotool({"mousemove", QString::number(cx - 59), "5", "click", "1"});
    EXPECT_TRUE(below.said("pressed"));
    EXPECT_EQ(hub->phase(), Phase::compact);
}

TEST_F(IslandWindow, ClickOnTheIslandIsOurs) {
    const int cx = topCentre().x();
    Client below({"click", QString::number(cx - 100), "0", "200", "80"});
    ASSERT_TRUE(below.said("ready"));
    settle(200);
    xdotool({"mousemove", QString::number(cx), "5", "click", "1"});
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::open; }));
    EXPECT_FALSE(below.said("pressed", 300));
    // The open panel's window is much larger; a click well outside it collapses the island.
    xdotool({"mousemove", "20", "900", "click", "1"});
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::compact; }));
    // Once the window has shrunk back a moment later, the island still takes the click.
    ASSERT_TRUE(waitFor([&] { return listed() && listed()->width == 124; }));
    settle(200);
    xdotool({"mousemove", QString::number(cx), "5", "click", "1"});
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::open; }));
    EXPECT_FALSE(below.said("pressed", 300));
}

TEST_F(IslandWindow, AFileDragFromAnotherAppShowsTheDropZone) {
    testing_support::ScratchDir dir;
    const QString file = QString::fromStdString(dir.path() + "/note.txt");
    testing_support::writeAll(file.toStdString(), "hello");
    std::vector<services::DropItem> dropped;
    bool called = false;
    island->onDrop = [&](const std::vector<services::DropItem>& items) {
        called = true;
        dropped = items;
        return false; // not taken: the drop zone closes on its own
    };
    Client source({"drag", "100", "300", "200", "200", file});
    ASSERT_TRUE(source.said("ready"));
    xdotool({"mousemove", "200", "400", "mousedown", "1"});
    // The source starts its drag after some motion and the island follows the motion after
    // that: keep moving until the drop zone shows, however long a busy machine takes.
    int step = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            ++step;
            moveTo(200 + (step % 60) * 3, 400 + (step % 60) * 2);
            return hub->phase() == Phase::drop;
        },
        30000));
    // Onto the island, and let go only once the source has heard the island take the drag: a
    // release before that answer reaches it cancels the drag instead of dropping.
    const int cx = topCentre().x();
    for (int i = 1; i <= 20; ++i)
        moveTo(cx - 200 + i * 10, 400 - i * 19);
    EXPECT_TRUE(waitFor([&] { return hub->dropTargeted(); }, 30000));
    ASSERT_TRUE(waitFor(
        [&] {
            moveTo(cx + (++step % 2) * 2, 20);
            return source.out.contains("accepted");
        },
        30000));
    xdotool({"mouseup", "1"});
    // Capture is handed the file that was dropped, and the source hears the drop is over.
    EXPECT_TRUE(waitFor([&] { return called; }, 30000));
    EXPECT_EQ(dropped, (std::vector<services::DropItem>{{services::DropItem::Kind::file,
                                                         QUrl::fromLocalFile(file).toEncoded().toStdString(),
                                                         {}}}));
    EXPECT_TRUE(source.said("dropped", 30000));
    // The drop ends the drag: without capture taking it, the island returns to compact.
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::compact; }, 30000));
}

TEST_F(IslandWindow, HoverOpensAfterTheDelay) {
    const int cx = topCentre().x();
    xdotool({"mousemove", QString::number(cx), "8"});
    ASSERT_TRUE(waitFor([&] { return hub->hovering(); }));
    EXPECT_EQ(hub->phase(), Phase::compact); // resting first
    ASSERT_TRUE(waitFor([&] { return hub->phase() == Phase::open; }));
    // The island grew under the resting pointer and still has it...
    EXPECT_TRUE(waitFor([&] { return hub->hovering(); }));
    EXPECT_EQ(hub->phase(), Phase::open);
    // ...and, opened by hover, closes once the pointer has left it.
    xdotool({"mousemove", "20", "900"});
    EXPECT_TRUE(waitFor([&] { return !hub->hovering(); }));
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::compact; }));
}

TEST_F(IslandWindow, EyesRestAsTheBuddyFeels) {
    const auto eyes = [&] {
        QList<BuddyEye*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (auto* eye = qobject_cast<BuddyEye*>(item)) out.push_back(eye);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(island->panel().contentItem());
        return out;
    };
    const auto allShow = [&](Mood mood) {
        const auto list = eyes();
        if (list.isEmpty()) return false;
        for (BuddyEye* eye : list)
            if (eye->shownMood() != mood) return false;
        return true;
    };
    const auto shown = [&] {
        std::string out = "hub " + std::to_string(int(hub->mood())) + ", eyes";
        for (BuddyEye* eye : eyes())
            out += " " + std::to_string(int(eye->shownMood()));
        return out;
    };
    ASSERT_TRUE(waitFor([&] { return eyes().size() == 2; }));
    // The buddy's energy runs low: the still eyes look tired within a tick, and calm again once
    // it has rested.
    fakes.buddy.resting = Mood::tired;
    EXPECT_TRUE(waitFor([&] { return allShow(Mood::tired); })) << shown();
    fakes.buddy.resting.reset();
    EXPECT_TRUE(waitFor([&] { return allShow(Mood::calm); })) << shown();
}
