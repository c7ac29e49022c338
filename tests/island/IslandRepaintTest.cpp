// The island window's pixels on a real X server while the spring runs: what the window shows
// (its X contents, alpha included) must be the current frame only, with nothing left over from
// the sizes the island passed through.
#include "FakeNeighbours.h"
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/IslandController.h"
#include "island/IslandLayout.h"
#include "island/IslandPanel.h"
#include "island/IslandShape.h"
#include "island/RealIslandFixture.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"
#include "platform/x11/QtScreens.h"
#include "platform/x11/XcbDesktop.h"
#include "shell/style/LookQml.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <xcb/xcb.h>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

using testing_support::moveTo;
using testing_support::settle;
using testing_support::waitFor;
using testing_support::xdotool;

// The window's contents as the X server holds them, alpha included (a 32-bit window).
QImage xContents(QWindow& w) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const auto win = static_cast<xcb_window_t>(w.winId());
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr);
    if (g == nullptr) return {};
    const int width = g->width, height = g->height, depth = g->depth;
    std::free(g);
    if (depth != 32) return {};
    xcb_get_image_reply_t* r =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, win, 0, 0, std::uint16_t(width),
                                          std::uint16_t(height), ~0u),
                            nullptr);
    if (r == nullptr) return {};
    QImage img(xcb_get_image_data(r), width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
    QImage copy = img.copy();
    std::free(r);
    return copy;
}

class IslandRepaint : public testing_support::RealIslandFixture {
protected:
    // The island's body: the item the painted outline hangs in.
    QQuickItem* body() {
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
            if (qobject_cast<IslandShape*>(item)) return item->parentItem();
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = find(child)) return found;
            return nullptr;
        };
        return find(island->panel().contentItem());
    }

    // Opaque pixels of the window's X contents outside where the island is now: its body as the
    // spring has it, with the room the halo's glow and the shadow take around it. -1 when the
    // contents cannot be read.
    int strayPixels(QQuickItem* b, QRect& where) {
        double reach = 0;
        for (QQuickItem* child : b->childItems())
            reach = std::max(reach, child->property("margin").toDouble());
        const qreal dpr = island->panel().devicePixelRatio();
        const QRectF area = QRectF(b->mapToScene({0, 0}), b->size()).adjusted(-reach, -reach, reach, reach);
        const QRect bounds =
            QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QImage img = xContents(island->panel());
        if (img.isNull()) return -1;
        int stray = 0;
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(row[x]) > 8 && !bounds.contains(x, y)) {
                    ++stray;
                    where |= QRect(x, y, 1, 1);
                }
        }
        return stray;
    }

    // Starts a change and reads the window back after every frame until the body has reached
    // the layout's size; fails on any frame that shows pixels outside the island.
    void everyFrameClean(const char* what, const std::function<void()>& start) {
        QQuickItem* b = body();
        ASSERT_NE(b, nullptr);
        int frames = 0, worst = 0;
        QRect where;
        const QMetaObject::Connection c =
            QObject::connect(&island->panel(), &QQuickWindow::frameSwapped, [&] {
                ++frames;
                worst = std::max(worst, strayPixels(b, where));
                if (worst < 0) worst = std::numeric_limits<int>::max();
            });
        start();
        const IslandLayout& layout = island->layout();
        const bool settled = waitFor([&] {
            return std::abs(b->width() - (layout.width() + 2 * layout.topRadius())) < 0.01 &&
                   std::abs(b->height() - layout.height()) < 0.01;
        });
        // The last frame, after the spring's last step.
        waitFor([&] { return false; }, 100);
        QObject::disconnect(c);
        EXPECT_TRUE(settled) << what;
        EXPECT_GT(frames, 2) << what;
        EXPECT_EQ(worst, 0) << what << ": stray pixels within " << where.x() << "," << where.y() << " "
                            << where.width() << "x" << where.height();
    }
};

} // namespace

// With the halo lit (its glow reaches furthest out), through growing and shrinking springs, and
// from the open panel straight to an alert.
TEST_F(IslandRepaint, EveryFrameOfTheSpringShowsOnlyTheIslandAsItIsNow) {
    everyFrameClean("open", [&] {
        hub->flare();
        hub->open(true);
    });
    everyFrameClean("close", [&] {
        hub->flare();
        hub->collapse();
    });
    everyFrameClean("open again", [&] {
        hub->flare();
        hub->open(true);
    });
    hub->say("Not available yet", "Your buddy comes with a later update", "hourglass", std::nullopt, 30);
    everyFrameClean("panel to alert", [&] {
        hub->flare();
        hub->collapse();
    });
}
