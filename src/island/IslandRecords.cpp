/*
 * Issues process-wide ids, orders live items in place, and maps tabs to their raw names and back;
 * the lookup compares against the strings rawValue() returns, so both directions stay in step.
 */
#include "island/IslandRecords.h"

#include <atomic>

RecordId freshRecordId() {
    static std::atomic<RecordId> next{1};
    // Relaxed order is enough: only the number's uniqueness matters, and no other data is
    // published with it.
    return next.fetch_add(1, std::memory_order_relaxed);
}

void LiveList::sortByPriority() {
    // Insertion sort: stable, and for seven items faster than anything cleverer.
    for (std::size_t i = 1; i < count_; ++i) {
        // The strict < never swaps equals, which keeps the sort stable.
        for (std::size_t j = i; j > 0 && items_[j - 1].priority < items_[j].priority; --j)
            std::swap(items_[j - 1], items_[j]);
    }
}

namespace Tabs {

std::string_view rawValue(Tab tab) {
    switch (tab) {
    case Tab::now:
        return "now";
    case Tab::tray:
        return "tray";
    case Tab::spaces:
        return "spaces";
    }
    return "now";
}

std::string_view title(Tab tab) {
    switch (tab) {
    case Tab::now:
        return "Now";
    case Tab::tray:
        return "Tray";
    case Tab::spaces:
        return "Desks";
    }
    return "Now";
}

std::optional<Tab> fromRawValue(std::string_view raw) {
    for (Tab tab : allCases)
        if (rawValue(tab) == raw) return tab;
    return std::nullopt;
}

} // namespace Tabs
