#pragma once
// The copy decoder: tells what a copied text is (a sum, a measurement, a colour, a clock time
// elsewhere, a Unix timestamp, a link with trackers, JSON, a long text, a setup code or a parcel
// number). Pure rules: no clock, no settings, no I/O; the moment and the user's time zone come in
// as arguments, and every text shown is built in en_US whatever the process locale is.
//
// Texts are UTF-8. Detectors take the already trimmed text and give an answer or nullopt; none
// of them throws. Safe to call from any thread.
#include "capture/Decoded.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ClipDecoder {

// What the time detectors need to know about the caller's world.
struct Context {
    std::chrono::system_clock::time_point now; // the current moment
    std::string zone;                          // the user's time zone as an IANA id ("Europe/Paris")
};

// The frame: trims, applies the length limits, answers setup codes, refuses card numbers and
// then tries the detectors below in order; the first answer wins.
std::optional<Decoded> decode(std::string_view text, const Context& context);

// The whole text is a payment-card number (15 to 19 digits, spaces and hyphens ignored, Luhn).
bool looksLikeCard(std::string_view text);
// Some run of whole digit groups anywhere in the text is a card number; such texts are never
// answered, so a card number copied with an expiry date or inside a sum is not shown back.
bool holdsCard(std::string_view text);

// Short texts (at most 80 characters), in the frame's order.
std::optional<Decoded> tracking(std::string_view text);
std::optional<Decoded> color(std::string_view text);
std::optional<Decoded> timestamp(std::string_view text, std::string_view localZone);
std::optional<Decoded> zonedTime(std::string_view text, std::chrono::system_clock::time_point now,
                                 std::string_view localZone);
std::optional<Decoded> unit(std::string_view text);
std::optional<Decoded> math(std::string_view text);

// Any text up to 20,000 characters.
std::optional<Decoded> link(std::string_view text);
std::optional<Decoded> json(std::string_view text);
std::optional<Decoded> textStats(std::string_view text);

// Not a detector: does the copied text look like an error message or a stack trace?
bool looksLikeError(std::string_view text);

// Display text of a number that math and unit show (en_US; exponent form when huge or tiny).
std::string format(double x);

struct Hsl {
    int hue;        // whole degrees, 0 to 360
    int saturation; // percent
    int lightness;  // percent
    bool operator==(const Hsl&) const = default;
};
Hsl hsl(int red, int green, int blue);

// The IANA id of the zone a word names ("tokyo", "pt", "est"); the word arrives lower-cased.
std::optional<std::string> zoneFor(std::string_view word);

struct Clock {
    int hour;   // 0 to 23
    int minute; // 0 to 59
    bool operator==(const Clock&) const = default;
};
// "3pm", "9:30am", "15:30" (a 24-hour clock needs the colon); no spaces.
std::optional<Clock> parseClock(std::string_view text);

} // namespace ClipDecoder
