/*
 * Turns the hub's inputs into a width and height for each island state. The expanded states and
 * alerts add fixed amounts to the cut-out's size and hold a minimum width, while the compact state
 * branches on placement, live item and lyric strip. Nothing is kept between calls, so a caller
 * must ask again after an input changes.
 */
#include "island/IslandSizing.h"

#include <algorithm>

namespace IslandSizing {

namespace {
constexpr const char* musicId = "music";
bool showsMusic(const Inputs& in) {
    return in.currentLiveId && *in.currentLiveId == musicId;
}
} // namespace

double earWidth(const Inputs& in) {
    // Music comes first because it also passes the next test, which would give it 78.
    if (showsMusic(in)) return 44;
    if (in.currentLiveId) return 78;
    return in.buddy ? 30 : 0;
}

bool lyricStrip(const Inputs& in) {
    const auto& g = in.geometry;
    return showsMusic(in) && in.showsLyricStrip && !g.below && (g.hasNotch || g.onIsland);
}

bool isHandle(const Inputs& in, bool compact, Alert alert) {
    return (in.geometry.below || in.geometry.onIsland) && compact && alert == Alert::none;
}

// Must agree with the heights compact() gives without an alert or lyric strip, including its
// order: island mode is tested before "below".
double bandHeight(const Inputs& in, bool handle) {
    if (!handle) return in.geometry.cut.height;
    if (in.geometry.onIsland) return in.geometry.pillSize.height + 6;
    return IslandGeometry::handleHeight;
}

geo::Size compact(const Inputs& in, Alert alert) {
    const auto& g = in.geometry;
    const double cw = g.cut.width;
    const double ch = g.cut.height;
    // An alert overrides every placement. A cut-out of 200 by 32 with actions gives max(460, 500)
    // = 500 wide and 32 + 70 = 102 high.
    if (alert != Alert::none)
        return {std::max(cw + 260, 500.0), ch + (alert == Alert::withActions ? 70 : 62)};

    const bool strip = lyricStrip(in);
    const double lyric = strip ? IslandGeometry::lyricHeight : 0;
    const bool live = in.currentLiveId.has_value();
    if (g.onIsland) {
        // Playing music gives 2 * 44 = 88, so a pill 100 wide makes 198, raised to 300 when the
        // strip shows.
        const double ears = live ? 2 * earWidth(in) : in.buddy ? 44 : 0;
        double w = ears + g.pillSize.width + 10;
        if (strip) w = std::max(w, 300.0);
        return {w, g.pillSize.height + 6 + lyric};
    }
    if (g.below) return {live ? 200.0 : in.buddy ? 104.0 : 120.0, IslandGeometry::handleHeight};
    if (g.hasNotch) {
        double w = cw + 2 * earWidth(in);
        if (strip) w = std::max(w, 320.0);
        return {w, ch + lyric};
    }
    return {live ? 190.0 : in.buddy ? 96.0 : 120.0, ch};
}

geo::Size open(const Inputs& in, std::string_view tab) {
    const auto& cut = in.geometry.cut;
    // Rows add up independently: "now" with a track and agents, and nothing else, adds 74 + 64 =
    // 138. Tabs not named here, "spaces" included, keep the base height.
    double rows = 0;
    if (tab == "now") {
        if (in.music && in.hasTrack) rows += 74;
        if (in.buddy && in.buddyAdopted) rows += 58;
        if (in.hasCrewBoards) rows += 70;
        if (in.anyLives) rows += 62;
        if (in.agents) rows += 64;
    } else if (tab == "tray") {
        if (in.hasClips) rows += 72;
    }
    return {std::max(cut.width + 440, 820.0), cut.height + 228 + rows};
}

geo::Size recipes(const Inputs& in) {
    const auto& cut = in.geometry.cut;
    return {std::max(cut.width + 380, 640.0), cut.height + 116};
}

geo::Size drop(const Inputs& in) {
    const auto& cut = in.geometry.cut;
    const double w = in.agents ? std::max(cut.width + 520, 780.0) : std::max(cut.width + 320, 560.0);
    return {w, cut.height + 92};
}

geo::Size listen(const Inputs& in) {
    const auto& cut = in.geometry.cut;
    return {std::max(cut.width + 380, 600.0), cut.height + 56};
}

} // namespace IslandSizing
