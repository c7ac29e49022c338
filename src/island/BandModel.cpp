/*
 * Works out the gap first, then takes the first content that applies: music, another live item,
 * the eyes, the handle bar, blank. Measures that the chosen content doesn't need keep their zero
 * defaults.
 */
#include "island/BandModel.h"

#include <algorithm>

namespace BandModel {

Gap gapFor(const Inputs& in) {
    if (in.hasNotch && !in.isHandle) return {true, in.onIsland ? in.pillWidth + 10 : in.cutWidth};
    // Without a notch to clear, or for a handle, an island leaves a gap only in the handle's case.
    if (in.onIsland) return {in.isHandle, in.pillWidth + 10};
    return {false, in.cutWidth};
}

Layout layout(const Inputs& in) {
    Layout out;
    const Gap g = gapFor(in);
    out.gap = g.gap;
    out.gapWidth = g.width;
    out.earWidth = in.earWidth;
    out.height = in.bandHeight;
    const double e = in.earWidth;
    const double h = in.bandHeight;

    if (in.liveId && *in.liveId == "music") {
        out.content = Content::music;
        out.minSpacer = g.gap ? 0 : 6;
        // A band 32 high gives the caps, 18 and 14; one 24 high gives 14 and 12.
        out.vibeSize = std::min(h - 10, 18.0);
        out.barsHeight = std::min(h - 12, 14.0);
        out.barCount = 4;
        return out;
    }
    if (in.liveId) {
        out.content = Content::live;
        return out;
    }
    if (in.buddy) {
        out.content = Content::eyes;
        if (g.gap) {
            // An ear of 40 beside a gap of 200 puts the eyes 120 either side of the centre.
            out.eyeWidth = in.onIsland ? 22 : e;
            // The offset is measured from the ear, even where the eye is framed narrower.
            out.rightOffset = e / 2 + g.width / 2;
        } else {
            out.spacing = 10;
            out.eyeWidth = 14;
            out.rightOffset = 10;
        }
        out.leftOffset = -out.rightOffset;
        return out;
    }
    if (!g.gap) {
        out.content = Content::handleBar;
        out.barWidth = 36;
        out.barThickness = 4;
        out.barOpacity = 0.35;
        return out;
    }
    out.content = Content::blank;
    return out;
}

} // namespace BandModel
