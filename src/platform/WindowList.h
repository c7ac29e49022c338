#pragma once
// The desktop's on-screen windows, front to back, as another app's island window is looked for.
// Bounds use global top-down points: origin at the top left of the primary screen, y down.
#include "platform/Geo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct WindowDescription {
    std::int64_t ownerPid = 0;
    int layer = 0; // 0 for normal windows; 1 or more for windows kept above them
    geo::Rect bounds;
    std::string ownerName; // the owning process's name; empty when unknown
};

class WindowList {
public:
    virtual ~WindowList() = default;
    // Viewable windows front to back; nullopt when the list cannot be read.
    virtual std::optional<std::vector<WindowDescription>> onScreenWindows() const = 0;
    virtual std::int64_t ownPid() const = 0;
};

} // namespace platform
