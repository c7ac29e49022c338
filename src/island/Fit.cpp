/*
 * Derives the window's frame and level from the hub's state and passes them to two callbacks.
 * `Fitter` remembers the last level and target, so a repeated call with the same inputs does
 * nothing, and a delayed shrink is finished by a timer.
 */
#include "island/Fit.h"

#include <algorithm>

namespace Fit {

double topInset(const Inputs& in) {
    if (!in.isHandle) return 0;
    // A pill 2 points from the top gives max(2 - 3, 0) = 0, so the window never starts above the
    // screen.
    if (in.geometry.onIsland) return std::max(in.geometry.pillTop - 3, 0.0);
    return in.geometry.mask + 4;
}

geo::Rect frame(const Inputs& in) {
    const double pw = in.quiet ? 0 : glowWidth;
    const double ph = in.quiet ? 0 : glowHeight;
    const double w = in.content.width + sideRoom + pw;
    const double h = in.content.height + ph;
    const auto& g = in.geometry;
    // The origin is the bottom edge: a screen top of 1000, no inset and a height of 60 give y =
    // 940.
    return {g.centerX() - w / 2, g.screenFrame.maxY() - topInset(in) - h, w, h};
}

int level(const Inputs& in) {
    if (in.geometry.onIsland) return Level::assistiveTechHigh;
    if (!in.geometry.below || in.isHandle) return Level::island;
    return Level::expandedBelow;
}

Fitter::Fitter(base::Scheduler& scheduler, std::function<void(const geo::Rect&)> setFrame,
               std::function<void(int)> setLevel)
    : setFrame_(std::move(setFrame)), setLevel_(std::move(setLevel)), shrink_(scheduler) {}

void Fitter::apply(const geo::Rect& r) {
    frame_ = r;
    if (setFrame_) setFrame_(r);
}

void Fitter::fit(const Inputs& in, bool immediate) {
    const int lv = level(in);
    if (lv != level_) {
        level_ = lv;
        if (setLevel_) setLevel_(lv);
    }
    const geo::Rect target = frame(in);
    // Compared with the target, not the current frame, so a repeat during a pending shrink leaves
    // its timer running.
    if (target == lastTarget_) return;
    lastTarget_ = target;
    const geo::Rect current = frame_;
    shrink_.cancel();

    const bool delayed = !immediate && !in.geometry.below && !in.geometry.onIsland;
    if (delayed && (current.width > target.width || current.height > target.height)) {
        // Going from 400 x 200 to 300 x 250 with the same centre and top shows 400 x 250 first.
        apply(current.united(target));
        shrink_.start(shrinkDelay, [this, target] {
            if (lastTarget_ == target) apply(target);
        });
        return;
    }
    apply(target);
}

} // namespace Fit
