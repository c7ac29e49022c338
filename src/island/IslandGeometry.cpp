/*
 * Works out one geometry value from a placement string and the inputs passed with it. current()
 * resolves the placement, picks a screen and branches on whether it has a notch. Island mode goes
 * through island(), which takes its pill from a window found by systemIsland() or derives it from
 * the cut-out, then lets the stored fit override it. No state is kept here, but the window list is
 * asked afresh on each search, up to twice in one current() call.
 */
#include "island/IslandGeometry.h"

#include "base/Defaults.h"
#include "base/Text.h"

#include <algorithm>
#include <cmath>

namespace {

bool isNotched(const platform::ScreenDescription& s) {
    // Both side areas must exist, because current() dereferences them to measure the notch.
    return s.safeAreaTop > 0 && s.auxiliaryTopLeftArea && s.auxiliaryTopRightArea;
}

// The cut-out drawn on a screen without a notch, before the 32-point limit.
double menuBarHeight(const platform::ScreenDescription& s) {
    // With y up, the gap between the two top edges is the strip reserved there; 24 stands in when
    // the gap is smaller or zero.
    return std::max(s.frame.maxY() - s.visibleFrame.maxY(), 24.0);
}

IslandGeometry plain(const platform::ScreenDescription& s) {
    IslandGeometry g;
    g.screenFrame = s.frame;
    // A 40-point bar gives a cut of 150 by 32 here, while island mode gets the full 40.
    g.cut = {150, std::min(menuBarHeight(s), 32.0)};
    return g;
}

} // namespace

IslandFit IslandFit::read(const base::Defaults& defaults) {
    return {defaults.real(widthKey), defaults.real(heightKey), defaults.real(topKey), defaults.real(xKey)};
}

std::string IslandGeometry::resolve(const std::string& placement, int osMajor) {
    if (placement != "auto") return placement;
    return osMajor <= 26 ? "center" : "island";
}

IslandGeometry IslandGeometry::current(const std::string& placement, const GeometryInputs& in) {
    const std::string resolved = resolve(placement, in.osMajor);

    // A display without screens still gets a sane, drawable island at the origin.
    if (in.screens.empty()) return plain(platform::ScreenDescription{});

    // The first screen with a top inset wins, then the main one if its index is in range, then the
    // first in the list. The inset alone decides here, so the chosen screen can still fail
    // isNotched().
    const platform::ScreenDescription* screen = nullptr;
    for (const auto& s : in.screens)
        if (s.safeAreaTop > 0) {
            screen = &s;
            break;
        }
    if (!screen && in.mainIndex && *in.mainIndex < in.screens.size()) screen = &in.screens[*in.mainIndex];
    if (!screen) screen = &in.screens.front();

    if (isNotched(*screen)) {
        // The notch is what the side areas leave of the width: 1500 less 650 on each side gives
        // 200.
        const geo::Size notch{std::max(screen->frame.width - screen->auxiliaryTopLeftArea->width -
                                           screen->auxiliaryTopRightArea->width,
                                       120.0),
                              screen->safeAreaTop};
        IslandGeometry g;
        g.screenFrame = screen->frame;
        g.cut = notch;
        if (resolved == "island") return island(*screen, notch, in);
        if (resolved == "below") {
            g.hasNotch = true;
            g.below = true;
            g.mask = screen->safeAreaTop;
        } else if (resolved == "right") {
            // A 200-point notch shifts the centre by 270; hasNotch stays false in this branch.
            g.xOffset = notch.width * 0.5 + 170;
        } else {
            g.hasNotch = true;
        }
        return g;
    }

    if (resolved != "island") return plain(*screen);
    // Here "auto" needs a pill found on the screen, while an explicit "island" goes ahead without
    // one.
    if (systemIsland(*screen, in) || placement == "island")
        return island(*screen, {150, menuBarHeight(*screen)}, in);
    return plain(*screen);
}

IslandGeometry IslandGeometry::island(const platform::ScreenDescription& screen, geo::Size cut,
                                      const GeometryInputs& in) {
    const auto sys = systemIsland(screen, in);
    double pw, ph, top;
    if (sys) {
        pw = sys->width;
        ph = sys->height;
        top = sys->y;
    } else {
        pw = std::min(std::max(cut.width, 44.0), 240.0);
        // The outer limit beats the 22-point minimum: a cut 32 high gives a pill of 22 with top 5,
        // but one 24 high gives 20 with top 2.
        ph = std::min(std::max(std::round(cut.height * 0.68), 22.0), cut.height - 4);
        top = std::round((cut.height - ph) * 0.5);
    }
    // The top was computed before these overrides, so a stored height alone does not centre the
    // pill again.
    if (in.fit.width && *in.fit.width > 0) pw = *in.fit.width;
    if (in.fit.height && *in.fit.height > 0) ph = *in.fit.height;
    if (in.fit.top) top = *in.fit.top;
    const double x = in.fit.x.value_or(0);
    const double sysShift = sys ? sys->midX() - screen.frame.width * 0.5 : 0;

    IslandGeometry g;
    g.screenFrame = screen.frame;
    // The cut grows when the pill reaches lower: height 30 at top 5 turns a cut of 32 into 37,
    // while mask keeps 32.
    g.cut = {cut.width, std::max(cut.height, ph + top + 2)};
    g.hasNotch = true;
    g.xOffset = x + sysShift;
    g.below = false;
    g.mask = cut.height;
    g.onIsland = true;
    g.pillSize = {pw, ph};
    g.pillTop = top;
    return g;
}

std::optional<geo::Rect> IslandGeometry::systemIsland(const platform::ScreenDescription& screen,
                                                      const GeometryInputs& in) {
    if (!in.windows) return std::nullopt;
    const auto list = in.windows->onScreenWindows();
    if (!list || list->empty()) return std::nullopt;

    const auto own = in.windows->ownPid();
    const double primaryHeight = in.screens.empty() ? screen.frame.height : in.screens.front().frame.height;
    // Window bounds run down from the primary screen's top. With a primary 1080 high and this
    // screen's top edge at 900, the offset is 180, so a window at y 185 lies 5 below that edge.
    const double topOffset = primaryHeight - screen.frame.maxY();

    std::optional<geo::Rect> best;
    for (const auto& w : *list) {
        // Skipping our own process keeps the island from measuring itself.
        if (w.ownerPid == own || w.layer < 1) continue;
        const double topY = w.bounds.y - topOffset;
        if (topY < -1 || topY > 14) continue;
        if (w.bounds.height < 16 || w.bounds.height > 56 || w.bounds.width < 50 || w.bounds.width > 420)
            continue;
        const double centre = w.bounds.x - screen.frame.minX() + w.bounds.width * 0.5;
        if (std::abs(centre - screen.frame.width * 0.5) >= 24) continue;
        if (base::text::lower(w.ownerName).find("tulo") != std::string::npos) continue;
        const geo::Rect candidate{w.bounds.x - screen.frame.minX(), std::max(topY, 0.0), w.bounds.width,
                                  w.bounds.height};
        // The smallest area wins; on a tie the earlier window stays.
        if (!best || candidate.width * candidate.height < best->width * best->height) best = candidate;
    }
    return best;
}
