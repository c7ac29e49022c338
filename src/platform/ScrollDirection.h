#pragma once
// Whether a pointing device scrolls "naturally" (the content follows the fingers, so the
// deltas it reports are reversed). Touchpads on GNOME do by default; a swipe's direction is
// only known once this is asked.
namespace platform {

class ScrollDirection {
public:
    virtual ~ScrollDirection() = default;
    // `deviceId` is the system's id of the device (XInput2's on X11); unknown devices are not
    // reversed.
    virtual bool natural(long long deviceId) = 0;
};

} // namespace platform
