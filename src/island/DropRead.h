#pragma once
// What a drop target takes of a drag, copied into drop items while the drag's events run (on X11
// the data comes from the source during those events and is gone after them). The first type of
// the target's list that the drag offers and that gives anything decides: links of a URI list
// (a local file: URL is a file, any other scheme a URL), a browser's URL-and-title pairs, a
// picture (the island only), then text. Everything is bounded: a type over its bound refuses the
// whole drop rather than taking part of it. Nothing read here is opened or run.
// Pure rules, any thread; never throws.
#include "island/services/CaptureServices.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DropRead {

enum class Target { island, chip };

struct Limits {
    std::size_t urls = 500;
    std::size_t uriListBytes = 1024 * 1024;
    std::size_t textBytes = 1024 * 1024;
    std::size_t imageBytes = 50 * 1024 * 1024;
};

// A drag as the target sees it: the types offered, and the bytes of one type, asked only for the
// types tried; nothing when the data is known to be over its bound before it is read (a picture
// object too large to encode). "application/x-qt-image" answers with the picture as PNG.
struct Offer {
    std::vector<std::string> types;
    std::function<std::optional<std::string>(const std::string& type)> data;
};

struct Result {
    std::vector<services::DropItem> items;
    bool refused = false; // something offered was over its bound
};

// The types the target takes, first to last.
const std::vector<std::string>& types(Target target);
// Whether the target takes any of the offered types: decided from the types alone.
bool takes(const std::vector<std::string>& offered, Target target);
// The items the target takes, or nothing (refused, or nothing usable offered).
Result read(const Offer& offer, Target target, const Limits& limits = {});

// The addresses of a "text/uri-list": one per line, comments ("#") and blank lines skipped.
std::vector<std::string> uriList(std::string_view text);
// The addresses of "text/x-moz-url": UTF-16 lines, address then title, pair after pair.
std::vector<std::string> mozUrls(std::string_view utf16);
// An address as a drop item: a file for a file: URL without a host (or "localhost", which is
// dropped), a URL for any other scheme; nothing for a file: URL of another host or text that
// has no scheme.
std::optional<services::DropItem> fromAddress(std::string_view address);

} // namespace DropRead
