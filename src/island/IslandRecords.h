#pragma once
// The small values through which everything talks to the user via the island: alerts with their
// buttons, running activities (live items) and the hub's enumerations. Values only: copied
// freely, created and read on the main thread, never stored.
#include "shell/style/Color.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Work a button or a live item runs on the main thread.
using Action = std::function<void()>;

// Identity of an alert or a button: unique for the life of the process (nothing outlives it).
using RecordId = std::uint64_t;
RecordId freshRecordId();

struct AlertAction {
    RecordId id = freshRecordId();
    std::string title;
    bool primary = false;
    Action run;

    AlertAction(std::string title, bool primary, Action run)
        : title(std::move(title)), primary(primary), run(std::move(run)) {}
    AlertAction(std::string title, Action run) : AlertAction(std::move(title), false, std::move(run)) {}
};

struct IslandAlert {
    RecordId id = freshRecordId();
    std::string symbol;
    Color tint;
    std::string title;
    std::string detail;
    std::vector<AlertAction> actions;
    double duration = 5.0; // seconds
    std::optional<Color> swatch;
    std::optional<std::string> image;   // path of a picture shown at the leading edge
    std::optional<std::string> dragURL; // a file the user can drag out of the alert
    std::optional<std::string> sound;   // a system-sound name played when presented

    IslandAlert(std::string symbol, Color tint, std::string title, std::string detail = {},
                std::vector<AlertAction> actions = {}, double duration = 5.0,
                std::optional<Color> swatch = {}, std::optional<std::string> image = {},
                std::optional<std::string> dragURL = {}, std::optional<std::string> sound = {})
        : symbol(std::move(symbol)), tint(tint), title(std::move(title)), detail(std::move(detail)),
          actions(std::move(actions)), duration(duration), swatch(swatch), image(std::move(image)),
          dragURL(std::move(dragURL)), sound(std::move(sound)) {}
};

struct LiveItem {
    std::string id; // "music" gives the compact island its music ear
    std::string symbol;
    Color tint;
    std::string text;
    std::string detail;
    std::optional<double> progress; // 0...1 draws a ring; not clamped here
    bool pulse = false;
    int priority = 0;
    Action tap;
    Action stop; // empty: no stop button

    LiveItem() = default;
    LiveItem(std::string id, std::string symbol, Color tint, std::string text, std::string detail,
             std::optional<double> progress, bool pulse, int priority, Action tap = {}, Action stop = {})
        : id(std::move(id)), symbol(std::move(symbol)), tint(tint), text(std::move(text)),
          detail(std::move(detail)), progress(progress), pulse(pulse), priority(priority),
          tap(std::move(tap)), stop(std::move(stop)) {}
};

// The providers' ids and priorities.
namespace LivePriority {
inline constexpr int dictation = 120;
inline constexpr int onair = 100;
inline constexpr int focus = 50;
inline constexpr int watch = 40;
inline constexpr int incoming = 30;
inline constexpr int awake = 10;
inline constexpr int music = 5;
} // namespace LivePriority

// The live items of one moment, at most one per provider, kept inline so that gathering and
// sorting them allocates nothing beyond the items themselves.
class LiveList {
public:
    static constexpr std::size_t capacity = 7;

    void add(LiveItem item) {
        if (count_ < capacity) items_[count_++] = std::move(item);
    }
    void add(std::optional<LiveItem> item) {
        if (item) add(std::move(*item));
    }
    // Highest priority first; equal priorities keep the order they were added in.
    void sortByPriority();

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const LiveItem& operator[](std::size_t i) const { return items_[i]; }
    LiveItem& operator[](std::size_t i) { return items_[i]; }
    const LiveItem* begin() const { return items_.data(); }
    const LiveItem* end() const { return items_.data() + count_; }
    LiveItem take(std::size_t i) { return std::move(items_[i]); }

private:
    std::array<LiveItem, capacity> items_;
    std::size_t count_ = 0;
};

enum class Phase { compact, open, recipes, drop, listen };

enum class Tab { now, tray, spaces };

namespace Tabs {
inline constexpr std::array<Tab, 3> allCases{Tab::now, Tab::tray, Tab::spaces};
std::string_view rawValue(Tab tab);
std::string_view title(Tab tab);
// Exact, case-sensitive.
std::optional<Tab> fromRawValue(std::string_view raw);
} // namespace Tabs

enum class Mood { calm, happy, surprised, sleepy, tired };

enum class HaloKind { spectrum, warm, calm };
