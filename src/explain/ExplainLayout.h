#pragma once
// The explanation card as rules: where it opens beside the pointer, and what each part of it
// shows for the explanation's state. Pure functions of their arguments; any thread.
#include "platform/Geo.h"
#include "platform/Screens.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ExplainLayout {

inline constexpr double cardWidth = 380;
inline constexpr double cardHeight = 250;
inline constexpr double gap = 14;                 // between the pointer and the card's near edge
inline constexpr double below = 10;               // the card's top under the pointer
inline constexpr double margin = 8;               // kept free along the working area's edges
inline constexpr std::size_t excerptLength = 240; // user-perceived characters of the read text

// The part of the screens the card goes in: the visible frame of the first screen whose frame
// holds `p` (its left and top edges included), else of the main screen; with no screen at all,
// 1440 × 900 at the origin. Global points, y up.
geo::Rect workingArea(geo::Point p, const std::vector<platform::ScreenDescription>& screens,
                      std::optional<std::size_t> mainIndex);
// To the right of the pointer, its top 10 points below it; to the left when it would pass the
// right edge, pushed in from the left edge; above the pointer when it would sink under the
// bottom, but never so high that its top comes within 8 points of the top. Not clamped further.
geo::Rect cardFrame(geo::Point p, const geo::Rect& area);
geo::Rect cardFrame(geo::Point p, const std::vector<platform::ScreenDescription>& screens,
                    std::optional<std::size_t> mainIndex);

// What the explanation holds, as the card reads it.
struct State {
    bool busy = false;
    bool onDevice = true;
    std::string answer;
    std::string seen;
    std::string brainLabel;    // "" while no back-end is chosen
    std::string brainThinking; // ""  while no back-end is chosen
};

enum class Body {
    status, // a shimmering status line: reading, or the back-end at work on the first answer
    answer, // the answer, with a shimmering "…" under it while a follow-up runs
    notice, // no back-end: the notice and what was read
};

struct Shown {
    std::string subtitle; // under the title
    bool copy = false;    // the copy button
    Body body = Body::status;
    std::string status; // the status line's text (Body::status)
    bool followUpRunning = false;
    std::string notice;  // Body::notice
    std::string excerpt; // Body::notice: the start of the read text, "" when nothing was read
    bool field = false;  // the follow-up field
    std::string lead;    // before the service buttons
    bool ring = false;   // the edge glows and turns
};

Shown shown(const State& s);

// The service buttons: the first three services offered; the first is the primary one when the
// card cannot answer itself.
struct Button {
    std::string id, name;
    bool primary = false;
    bool operator==(const Button&) const = default;
};
struct Service {
    std::string id, name;
};
std::vector<Button> buttons(const std::vector<Service>& offered, bool onDevice);

} // namespace ExplainLayout
