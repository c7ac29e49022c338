#pragma once
// The island's content size in every state and the compact band's measures: the only source of
// sizes, so the views and the window compute none of their own. Pure: the hub passes what it
// and the other services publish at the moment of the call.
#include "island/IslandGeometry.h"
#include "platform/Geo.h"

#include <optional>
#include <string>
#include <string_view>

namespace IslandSizing {

struct Inputs {
    IslandGeometry geometry;
    std::optional<std::string> currentLiveId; // the live item the compact island shows
    bool anyLives = false;                    // the hub has live items at all
    // settings
    bool buddy = true;
    bool music = true;
    bool agents = true;
    // other services
    bool showsLyricStrip = false; // now playing wants its lyric line under the band
    bool hasTrack = false;        // something is playing
    bool buddyAdopted = false;
    bool hasCrewBoards = false;
    bool hasClips = false; // clipboard history is not empty
};

enum class Alert { none, plain, withActions };

// Width of one ear beside the cut-out in the compact island.
double earWidth(const Inputs& in);
// The compact island shows the lyric strip under its band.
bool lyricStrip(const Inputs& in);
// The compact island is drawn as a handle ("below" or island mode, compact, no alert).
bool isHandle(const Inputs& in, bool compact, Alert alert);
double bandHeight(const Inputs& in, bool handle);

geo::Size compact(const Inputs& in, Alert alert);
// `tab` is the tab's raw value: "now", "tray" or "spaces". An alert never changes it.
geo::Size open(const Inputs& in, std::string_view tab);
geo::Size recipes(const Inputs& in);
geo::Size drop(const Inputs& in);
geo::Size listen(const Inputs& in);

} // namespace IslandSizing
