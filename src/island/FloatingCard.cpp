/*
 * Shows a frameless, translucent window on all desktops that can fade in and out, with direct X11
 * requests for what Qt does not cover. `present` marks the window while it is unmapped, shows it,
 * sets its level and brings it to full opacity; `dismiss` fades it and lets a timer hide it. An
 * active `leaving_` means a dismissal is under way, and `present` cancels it so that the card can
 * come back midway. Without a scheduler or compositing, both act at once.
 */
#include "island/FloatingCard.h"

#include "island/Fit.h"
#include "platform/WindowStack.h"
#include "platform/x11/Coordinates.h"
#include "platform/x11/QtScreens.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSurfaceFormat>
#include <cstdlib>
#include <cstring>
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* qtConnection() {
    // Null when there is no application or Qt is not running on X11; the callers then skip their
    // X11 requests.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // Waits for the server, one round trip per name. The 0 asks it to create an unknown name, so
    // only a failed request gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (r == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
}

} // namespace

FloatingCard::FloatingCard(platform::WindowStack& stack, const QString& title, base::Scheduler* scheduler,
                           QQmlEngine* engine)
    : QQuickView(engine, nullptr), stack_(stack), scheduler_(scheduler) {
    // Without a scheduler the timer stays unbound, so `dismiss` checks for one before starting it.
    if (scheduler_) leaving_.bind(*scheduler_);
    // A managed window (not override-redirect), so that the desktop can give it the keyboard and
    // move it; as a tool window it stays out of task bars and window cycling.
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The alpha channel must be requested before the native window is created; the transparent
    // background depends on it.
    QSurfaceFormat f = format();
    f.setAlphaBufferSize(8);
    setFormat(f);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setTitle(title);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOpacity(v.toDouble()); });
}

FloatingCard::~FloatingCard() = default;

void FloatingCard::place(const geo::Rect& frame) {
    // Global points run upwards and Qt's downwards, so the flip needs the primary screen. Rounding
    // goes outwards: edges at 10.4 and 20.2 become 10 and 21.
    setGeometry(platform::coords::toQt(frame, platform::QtScreens::primaryGeometry()).toAlignedRect());
}

geo::Rect FloatingCard::frame() const {
    return platform::coords::toGlobal(QRectF(geometry()), platform::QtScreens::primaryGeometry());
}

void FloatingCard::markSticky() {
    xcb_connection_t* c = qtConnection();
    if (c == nullptr) return;
    // Set while the window is unmapped: the window manager reads both when it maps the window
    // (and may drop the state when the window is withdrawn, so this runs before every show).
    const auto w = xcb_window_t(winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) return;
    bool has = false;
    if (xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 64), nullptr)) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        // The length is in bytes and an atom takes four, so 12 bytes are 3 entries. A property
        // that is not set has format 0 and counts as empty.
        const int n = r->format == 32 ? xcb_get_property_value_length(r) / 4 : 0;
        for (int i = 0; i < n; ++i)
            has = has || atoms[i] == sticky;
        std::free(r);
    }
    // Appended, because replacing the list would wipe the other states, and only when absent, so
    // repeated shows add no duplicates.
    if (!has) xcb_change_property(c, XCB_PROP_MODE_APPEND, w, state, XCB_ATOM_ATOM, 32, 1, &sticky);
    // The window manager hints define this value as "on all desktops".
    const std::uint32_t everywhere = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktop, XCB_ATOM_CARDINAL, 32, 1, &everywhere);
    xcb_flush(c);
}

void FloatingCard::askForFocus() {
    requestActivate();
    xcb_connection_t* c = qtConnection();
    if (c == nullptr) return;
    // A window manager that keeps apps from stealing the focus may refuse Qt's request, made as
    // an application; the user asked for this card, so ask as a pager does for the user.
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE) return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(winId());
    ev.type = active;
    ev.data.data32[0] = 2; // source: a pager
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // Window managers listen on the root window, so the message goes there, on each X screen, and
    // names the card's window inside the event.
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens))
        xcb_send_event(c, 0, screens.data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

void FloatingCard::fadeTo(double opacity, double seconds) {
    // Stopped first, or a running fade would overwrite the opacity set directly below.
    fade_.stop();
    if (seconds <= 0 || !stack_.compositing()) {
        setOpacity(opacity);
        return;
    }
    // Starting from the present opacity keeps a fade that is reversed halfway from jumping.
    fade_.setStartValue(this->opacity());
    fade_.setEndValue(opacity);
    fade_.setDuration(int(seconds * 1000));
    fade_.start();
}

void FloatingCard::present(bool focus, double fade) {
    leaving_.cancel();
    const bool fades = scheduler_ && fade > 0 && stack_.compositing();
    if (!isVisible()) {
        // Creates the native window without mapping it, which gives `markSticky` an id to work on.
        // The opacity is then zeroed before `show`, so that a fading card does not flash.
        create();
        markSticky();
        if (fades) setOpacity(0);
        show();
    }
    // Also runs for a card that is already visible, which may be partly faded by a cancelled
    // dismissal and needs its opacity brought back.
    stack_.setLevel(winId(), Fit::Level::floating);
    if (focus) askForFocus();
    fadeTo(1, fades ? fade : 0);
}

void FloatingCard::dismiss(double fade) {
    // A second call during the fade is ignored, so the first timer keeps its time.
    if (!isVisible() || leaving_.active()) return;
    if (!scheduler_ || fade <= 0 || !stack_.compositing()) {
        fade_.stop();
        hide();
        return;
    }
    fadeTo(0, fade);
    // The timer hides the window, not the end of the animation, so cancelling it is enough to keep
    // the card.
    leaving_.start(fade, [this] {
        fade_.stop();
        hide();
    });
}

void FloatingCard::moveCard() {
    // The window manager takes over the move and follows the pointer itself.
    startSystemMove();
}

void FloatingCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QQuickView::keyPressEvent(event);
        return;
    }
    // Escape does not reach the QML content and hides nothing by itself; whoever handles `escaped`
    // decides.
    event->accept();
    emit escaped();
}
