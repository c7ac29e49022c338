#include "platform/x11/ScreenSaverIdleTime.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

ScreenSaverIdleTime::ScreenSaverIdleTime() {
    xcb_connection_t* c = connection();
    if (!c) return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_screensaver_id);
    available_ = ext && ext->present;
}

std::optional<double> ScreenSaverIdleTime::secondsSinceInput() {
    if (!available_) return std::nullopt;
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, screen->root), &error);
    std::free(error);
    if (!reply) return std::nullopt;
    const double seconds = reply->ms_since_user_input / 1000.0;
    std::free(reply);
    return seconds;
}

} // namespace platform
