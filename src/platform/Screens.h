#pragma once
// The displays as the island needs them: each screen's frame, the part left to windows, and the
// measures of a camera notch. Frames are in the logic's global points (origin at the bottom left
// of the primary screen, y up).
#include "platform/Geo.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ScreenDescription {
    std::string name;
    geo::Rect frame;
    geo::Rect visibleFrame; // the frame without the desktop's top bar and docks
    double safeAreaTop = 0; // height of a notch; 0 on a screen without one
    // The strips of the top edge left and right of a notch; absent on a screen without one.
    std::optional<geo::Rect> auxiliaryTopLeftArea;
    std::optional<geo::Rect> auxiliaryTopRightArea;
    bool operator==(const ScreenDescription&) const = default;
};

// Linux desktops have no notch and no "island" operating-system releases: the platform reports
// the last major version before island mode became the default, so "auto" means "center".
inline constexpr int osMajorVersion = 26;

class Screens {
public:
    virtual ~Screens() = default;
    // The primary screen first. Empty when the display reports no screen at all.
    virtual std::vector<ScreenDescription> screens() const = 0;
    // Index into screens() of the screen that holds the pointer or the focused window.
    virtual std::optional<std::size_t> mainIndex() const = 0;
    // Called on the main thread after screens are added, removed, moved or resized.
    virtual void setChangedHandler(std::function<void()> handler) = 0;
};

} // namespace platform
