/*
 * Asks the X server how long the user has been idle. The constructor connects, finds the root
 * window of the display's default screen and sets available_ only when every step worked;
 * secondsSinceInput then makes one blocking round trip per call and gives nothing on failure.
 */
#include "platform/x11/ScreenSaverIdleTime.h"

#include <QByteArray>
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace platform {

ScreenSaverIdleTime::ScreenSaverIdleTime() {
    const QByteArray display = qgetenv("DISPLAY");
    int screenNumber = 0;
    c_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (!c_ || xcb_connection_has_error(c_)) return;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    // A DISPLAY of :0.1 gives screenNumber 1, so one step reaches its root.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.data) return;
    root_ = it.data->root;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_screensaver_id);
    available_ = ext && ext->present;
}

ScreenSaverIdleTime::~ScreenSaverIdleTime() {
    if (c_) xcb_disconnect(c_);
}

std::optional<double> ScreenSaverIdleTime::secondsSinceInput() {
    if (!available_ || xcb_connection_has_error(c_)) return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_screensaver_query_info_reply(c_, xcb_screensaver_query_info(c_, root_), &error);
    std::free(error);
    if (!reply) return std::nullopt;
    const double seconds = reply->ms_since_user_input / 1000.0;
    std::free(reply);
    return seconds;
}

} // namespace platform
