/*
 * Holds one libcanberra context for the object's life and plays theme sounds by id through it. If
 * the context cannot be created, the pointer stays null and each later play returns at once.
 */
#include "platform/x11/CanberraSounds.h"

#include "base/Log.h"

#include <canberra.h>
#include <string>

namespace platform {

CanberraSounds::CanberraSounds() {
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return;
    }
    // The property list is variadic and ends at the null pointer.
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Tulo", CA_PROP_APPLICATION_ID,
                            "com.dorvent.tulo", nullptr);
}

CanberraSounds::~CanberraSounds() {
    if (context_ != nullptr) ca_context_destroy(context_);
}

void CanberraSounds::playThemeSound(std::string_view themeId) {
    if (context_ == nullptr) return;
    // A string_view need not end in a zero byte, and the C call needs one.
    const std::string id(themeId);
    const int rc = ca_context_play(context_, 0, CA_PROP_EVENT_ID, id.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL,
                                   "volatile", nullptr);
    // A machine without a sound device fails every call: say so once, not on every sound.
    if (rc != CA_SUCCESS && !reported_) {
        reported_ = true;
        base::log(std::string("event sounds are unavailable: ") + ca_strerror(rc));
    }
}

} // namespace platform
