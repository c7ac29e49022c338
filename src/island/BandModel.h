#pragma once
// What the compact island's band shows and where: the precedence of its content, the gap left
// for the notch (or a system island) between the ears, the frames of each slot and the eyes'
// distances from the island's centre. Pure: the view only places what this decides.
#include <optional>
#include <string>

namespace BandModel {

enum class Content {
    music,     // the dancing buddy and level bars
    live,      // any other live item: its icon and its text
    eyes,      // the buddy's two eyes
    handleBar, // a small white bar
    blank,     // nothing visible; the band still takes the pointer
};

struct Inputs {
    bool hasNotch = false;
    bool onIsland = false; // the island sits on another app's system island
    bool isHandle = false;
    double cutWidth = 0;  // width of the notch (or the drawn cut-out)
    double pillWidth = 0; // width of the system island in island mode
    double earWidth = 0;  // one ear beside the gap
    double bandHeight = 0;
    std::optional<std::string> liveId; // id of the live item on show, if any
    bool buddy = false;                // the buddy setting
};

struct Layout {
    Content content = Content::blank;
    bool gap = false;     // room is left between the ears
    double gapWidth = 0;  // width of that room (meaningless without a gap)
    double earWidth = 0;  // frame width of each side slot (music and live items)
    double height = 0;    // every slot is framed to the band height
    double spacing = 0;   // between the slots of the row
    double minSpacer = 0; // music without a gap: a flexible spacer at least this long
    // music
    double vibeSize = 0;
    double barsHeight = 0;
    int barCount = 0;
    // eyes
    double eyeWidth = 0;   // frame width of each eye
    double leftOffset = 0; // horizontal distance of the eye's point from the island's centre on screen
    double rightOffset = 0;
    // handle bar
    double barWidth = 0;
    double barThickness = 0;
    double barOpacity = 0;
};

struct Gap {
    bool gap = false;
    double width = 0;
};

Gap gapFor(const Inputs& in);
Layout layout(const Inputs& in);

// Text size of a live item's text in its ear, and the smallest it may shrink to.
constexpr double liveTextSize = 12.5;
constexpr double liveTextMinScale = 0.7;

} // namespace BandModel
