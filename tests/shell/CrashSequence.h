#pragma once
// The fixed sequence of changes the crash child makes, and the state after any number of
// them, so the test can tell a state the child reached from a damaged or mixed one.
#include "shell/CaptureItem.h"
#include "shell/Store.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace crash {

// An item is removed this many adds after it was added, so the tray stays near 150 items.
constexpr long window = 150;

inline CaptureItem item(long k) {
    std::string body = "Item " + std::to_string(k) + ": ";
    for (int i = 0; i < 300 + static_cast<int>(k % 50); ++i)
        body += static_cast<char>('a' + (k + i) % 26);
    return CaptureItem{"item-" + std::to_string(k),
                       CaptureItem::Kind::text,
                       "Item " + std::to_string(k),
                       {},
                       {},
                       body,
                       isodate::Time(std::chrono::seconds(1700000000 + k)),
                       {},
                       "Tulo"};
}

// Change number m (from 0): even ones add an item, odd ones remove the item added `window`
// adds earlier (an id no item has while there is none that old; that still saves).
inline void apply(Store& store, long m) {
    if (m % 2 == 0)
        store.add({item(m / 2)});
    else
        store.remove("item-" + std::to_string(m / 2 - window));
}

inline std::vector<CaptureItem> stateAfter(long m) {
    const long adds = (m + 1) / 2, removes = m / 2;
    std::vector<CaptureItem> items;
    for (long k = adds - 1; k >= 0 && k >= removes - window; --k)
        items.push_back(item(k));
    return items;
}

// How many changes lead to exactly this state; nullopt when none does.
inline std::optional<long> changesDone(const std::vector<CaptureItem>& items) {
    if (items.empty()) return 0;
    const std::string& id = items.front().id;
    if (!id.starts_with("item-")) return std::nullopt;
    const long k = std::stol(id.substr(5));
    for (long m : {2 * k + 2, 2 * k + 1})
        if (stateAfter(m) == items) return m;
    return std::nullopt;
}

} // namespace crash
