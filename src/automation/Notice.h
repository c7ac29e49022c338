#pragma once
// An island alert as the automation services ask for one; the app turns it into Hub.say.
#include <functional>
#include <optional>
#include <string>

namespace automation {

struct Notice {
    std::string title;
    std::string detail;
    std::string symbol;
    bool red = false;              // the error tint instead of the accent
    std::optional<double> seconds; // absent: the default duration
    friend bool operator==(const Notice&, const Notice&) = default;
};

using Say = std::function<void(const Notice&)>;

} // namespace automation
