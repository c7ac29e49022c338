/*
 * Answers whether a device scrolls naturally from one property on the X server, and remembers the
 * answer per device. The constructor finds the input extension and the property's atom, then
 * installs the object as a native event filter. natural() fills the cache, and nativeEventFilter()
 * drops a device's entry when its property changes. Without an X11 connection or the extension,
 * atom_ stays none and natural() returns false.
 */
#include "platform/x11/XiScrollDirection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace platform {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

} // namespace

XiScrollDirection::XiScrollDirection() {
    xcb_connection_t* c = connection();
    if (!c) return;
    // This block belongs to xcb's own cache and must not be freed, unlike the replies below.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present) return;
    xiOpcode_ = ext->major_opcode;
    // Interned only if the server knows it: without libinput no device is reversed.
    const auto cookie =
        xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(propertyName)), propertyName);
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    if (reply) atom_ = reply->atom;
    // Qt selects the input devices' property events on the root window for its own use.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XiScrollDirection::~XiScrollDirection() {
    // The application object may already be gone when this runs.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XiScrollDirection::natural(long long deviceId) {
    // Device ids are 16 bits wide in the request, so the cast below would turn 65538 into device
    // 2.
    if (atom_ == XCB_ATOM_NONE || deviceId <= 0 || deviceId > 0xffff) return false;
    if (const auto it = cache_.find(deviceId); it != cache_.end()) return it->second;
    bool on = false;
    if (xcb_connection_t* c = connection()) {
        // Reads without deleting, whatever the type, and at most one four-byte unit, which covers
        // the single byte needed.
        const auto cookie = xcb_input_xi_get_property(c, static_cast<xcb_input_device_id_t>(deviceId), 0,
                                                      atom_, XCB_ATOM_ANY, 0, 1);
        std::unique_ptr<xcb_input_xi_get_property_reply_t, FreeReply> reply(
            xcb_input_xi_get_property_reply(c, cookie, nullptr));
        // A boolean of 8 bits; an absent property (type none, no items) is not reversed.
        if (reply && reply->format == 8 && reply->num_items >= 1) {
            const auto* bytes =
                static_cast<const std::uint8_t*>(xcb_input_xi_get_property_items(reply.get()));
            on = bytes[0] != 0;
        }
    }
    // The false of an absent property is kept too; if the property appears later, its event erases
    // the entry.
    cache_[deviceId] = on;
    return on;
}

// Returns false on every path, so Qt still handles each event itself.
bool XiScrollDirection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (xiOpcode_ == 0 || eventType != "xcb_generic_event_t") return false;
    auto* e = static_cast<xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_GE_GENERIC) return false;
    auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(e);
    // Extensions share the generic event type, so only the opcode together with the event number
    // identifies a property change.
    if (ge->extension != xiOpcode_ || ge->event_type != XCB_INPUT_PROPERTY) return false;
    auto* p = reinterpret_cast<xcb_input_property_event_t*>(e);
    if (p->property == atom_) cache_.erase(p->deviceid);
    return false;
}

} // namespace platform
