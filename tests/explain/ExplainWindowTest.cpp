// The card for real on an X server of its own, beside the island and another app's window: it
// stays in front of that window, is on every workspace, and closes on a click in the other
// window but not on a click in itself or on the island.
#include "base/QtScheduler.h"
#include "explain/ExplainPanel.h"
#include "explain/FakeExplanation.h"
#include "island/FloatingCard.h"
#include "island/RealIslandFixture.h"

#include <QProcess>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_ExplainPlugin)

namespace {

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

class ExplainWindow : public testing_support::RealIslandFixture {
protected:
    FakeExplanation explanation;
    std::unique_ptr<ExplainPanel> panel;
    xcb_connection_t* x = nullptr;

    void SetUp() override {
        RealIslandFixture::SetUp();
        if (stopped()) return;
        x = xcb_connect(nullptr, nullptr);
        explanation.onDevice = false;
        panel = std::make_unique<ExplainPanel>(
            ExplainPanel::Deps{desktop, screens, clock, explanation, [this] { panel->close(); }});
        island->onPointerDown = [this](bool own) { panel->pointerDown(own); };
    }
    void TearDown() override {
        if (island) island->onPointerDown = nullptr;
        panel.reset();
        if (x) xcb_disconnect(x);
        RealIslandFixture::TearDown();
    }
    // The colour the screen shows at a point of the root window.
    QRgb screenAt(int px, int py) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(px), std::int16_t(py), 1, 1, ~0u),
            nullptr);
        if (!r) return 0;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(r), 4);
        std::free(r);
        return pixel & 0xFFFFFF;
    }
    std::vector<std::string> netState(xcb_window_t w) {
        auto atomOf = [&](const char* name) {
            auto* r = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::uint16_t(std::strlen(name)), name),
                                            nullptr);
            const xcb_atom_t a = r ? r->atom : 0;
            std::free(r);
            return a;
        };
        std::vector<std::string> out;
        auto* r = xcb_get_property_reply(
            x, xcb_get_property(x, 0, w, atomOf("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32), nullptr);
        if (!r) return out;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) {
            auto* n = xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atoms[i]), nullptr);
            if (n) out.emplace_back(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
            std::free(n);
        }
        std::free(r);
        return out;
    }
};

TEST_F(ExplainWindow, StaysAboveANormalWindowAndClosesOnAClickThereButNotInItselfOrTheIsland) {
    if (stopped()) return;
    const QRect screen = platform::QtScreens::primaryGeometry();
    // The card beside a pointer at (600, 700) in points: at x 614, its top 10 below the pointer.
    panel->present({600, 700});
    FloatingCard* card = panel->window();
    ASSERT_TRUE(waitFor([&] { return card->isExposed(); }));
    const QRect cardRect = card->geometry();
    EXPECT_EQ(cardRect, QRect(614, screen.height() - 700 + 10, 380, 250));
    const auto state = netState(xcb_window_t(card->winId()));
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_STICKY"), state.end())
        << "on every workspace";

    // Another app's window opens over the card's place, in front of everything at first.
    Client other(
        {"click", QString::number(cardRect.x() - 100), QString::number(cardRect.y() - 40), "700", "400"});
    ASSERT_TRUE(other.said("ready"));
    const QPoint inCard = cardRect.center();
    // Below the card, clear of the island's panel that the click on the island opens.
    const QPoint inOther(cardRect.x() - 50, cardRect.bottom() + 40);
    EXPECT_TRUE(waitFor([&] { return screenAt(inOther.x(), inOther.y()) == 0xC0C0C0; }));
    EXPECT_TRUE(waitFor([&] { return screenAt(inCard.x(), inCard.y()) != 0xC0C0C0; }))
        << "the card is put back in front of the other window";

    xdotool({"mousemove", QString::number(inCard.x()), QString::number(inCard.y()), "click", "1"});
    settle(300);
    EXPECT_TRUE(panel->visible()) << "a click in the card keeps it";
    xdotool({"mousemove", QString::number(screen.width() / 2), "4", "click", "1"});
    settle(300);
    EXPECT_TRUE(panel->visible()) << "a click on the island keeps it";

    xdotool({"mousemove", QString::number(inOther.x()), QString::number(inOther.y()), "click", "1"});
    EXPECT_TRUE(other.said("pressed")) << "the click went to the other window";
    EXPECT_TRUE(waitFor([&] { return !card->isVisible(); })) << "and closed the card";
}

} // namespace
