#pragma once
// Where the island window goes for the hub's state: its frame around the content with room for
// the glow, how far a handle hangs below the top edge, its level, and the delayed shrink that
// lets a shrinking island animate before the window follows. Frames are global points
// (origin at the bottom left of the primary screen, y up).
#include "base/Scheduler.h"
#include "island/IslandGeometry.h"
#include "platform/Geo.h"

#include <functional>

namespace Fit {

// Window levels, kept as numbers so that the stacking order can be checked; the desktop only
// sees their order (higher is in front).
namespace Level {
inline constexpr int normal = 0;
inline constexpr int floating = 3;             // floating cards beside the island
inline constexpr int island = 27;              // the island over the top bar
inline constexpr int expandedBelow = 1000;     // the open island in the "below" placement
inline constexpr int assistiveTechHigh = 1500; // island mode, above another app's pill
} // namespace Level

inline constexpr double shrinkDelay = 0.55;
inline constexpr double sideRoom = 28;  // always added to the content's width
inline constexpr double glowWidth = 48; // room for the halo and shadow when it shows
inline constexpr double glowHeight = 28;

struct Inputs {
    IslandGeometry geometry;
    geo::Size content; // the hub's current size
    bool isHandle = false;
    // Compact, no alert and the halo asleep: the window needs no room for glow or shadow.
    bool quiet = true;
};

// Distance from the screen's top edge down to the window's top.
double topInset(const Inputs& in);
geo::Rect frame(const Inputs& in);
int level(const Inputs& in);

// Follows the hub: grows at once, shrinks 0.55 s later (outside "below" and island mode) after
// first covering old and new frames, and does nothing when the target did not move.
class Fitter {
public:
    Fitter(base::Scheduler& scheduler, std::function<void(const geo::Rect&)> setFrame,
           std::function<void(int)> setLevel);

    void fit(const Inputs& in, bool immediate);

    const geo::Rect& lastTarget() const { return lastTarget_; }
    const geo::Rect& frameNow() const { return frame_; }
    int levelNow() const { return level_; }
    bool shrinkPending() const { return shrink_.active(); }

private:
    void apply(const geo::Rect& r);

    std::function<void(const geo::Rect&)> setFrame_;
    std::function<void(int)> setLevel_;
    base::Timer shrink_;
    geo::Rect lastTarget_;
    geo::Rect frame_;
    int level_ = -1;
};

} // namespace Fit
