#include "shell/ConfigStore.h"

namespace ConfigStore {

TuloConfig load(const base::Defaults& defaults) {
    const auto bytes = defaults.data(key);
    if (!bytes) return {};
    // Nothing is written back: an unreadable value waits for the next save.
    if (auto config = TuloConfig::fromJsonText(*bytes)) return std::move(*config);
    return {};
}

void save(base::Defaults& defaults, const TuloConfig& config) {
    std::string bytes = base::json::dump(config.toJson());
    if (bytes.empty()) return;
    defaults.setData(key, std::move(bytes));
}

} // namespace ConfigStore
