/*
 * Turns screen saver notify events into away and back calls on the handler. watch opens the
 * connection, selects the events and hands its descriptor to a QSocketNotifier, whose signal runs
 * readEvents from the Qt event loop. When the connection or the extension fails, watch closes up
 * and clears c_, so a later watch tries again.
 */
#include "platform/x11/ScreenSaverPresence.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace platform {

ScreenSaverPresence::ScreenSaverPresence(QObject* parent) : QObject(parent) {}

ScreenSaverPresence::~ScreenSaverPresence() {
    // The notifier goes before the disconnect closes the descriptor it watches.
    notifier_.reset();
    if (c_) xcb_disconnect(c_);
}

void ScreenSaverPresence::watch(Handler handler) {
    handler_ = std::move(handler);
    if (c_) return;
    int screenNumber = 0;
    c_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_screensaver_id);
    if (!ext || !ext->present) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    notifyEvent_ = std::uint8_t(ext->first_event + XCB_SCREENSAVER_NOTIFY);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    xcb_screensaver_select_input(c_, it.data->root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    // xcb buffers requests; unflushed, the selection might not reach the server.
    xcb_flush(c_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ScreenSaverPresence::readEvents);
}

void ScreenSaverPresence::readEvents() {
    // One read can pull several events into xcb's queue, and the socket won't signal again for
    // those, so drain it.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if ((e->response_type & 0x7f) == notifyEvent_) {
            const auto* n = reinterpret_cast<const xcb_screensaver_notify_event_t*>(e);
            // A cycling saver stays on; a disabled one says nothing about the user.
            if (handler_ && n->state == XCB_SCREENSAVER_STATE_ON) handler_(Change::away);
            if (handler_ && n->state == XCB_SCREENSAVER_STATE_OFF) handler_(Change::back);
        }
        std::free(e);
    }
    if (xcb_connection_has_error(c_)) notifier_.reset(); // the display went away
}

} // namespace platform
