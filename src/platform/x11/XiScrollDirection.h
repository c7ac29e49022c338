#pragma once
// Natural scrolling read from libinput's device property on the application's X connection,
// cached per device and forgotten when the X server reports that property changed.
#include "platform/ScrollDirection.h"

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <unordered_map>

namespace platform {

class XiScrollDirection final : public ScrollDirection, public QAbstractNativeEventFilter {
public:
    XiScrollDirection();
    ~XiScrollDirection() override;
    bool natural(long long deviceId) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    static constexpr const char* propertyName = "libinput Natural Scrolling Enabled";

private:
    std::unordered_map<long long, bool> cache_;
    std::uint32_t atom_ = 0; // none when no device has the property
    std::uint8_t xiOpcode_ = 0;
};

} // namespace platform
