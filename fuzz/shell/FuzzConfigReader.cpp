// Any bytes as a stored settings value: reading never fails, the one-pass reader agrees with
// reading the parsed JSON tree, and whatever reads obeys the reading rules and survives a
// write and a second read unchanged.
#include "shell/ConfigStore.h"
#include "base/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto tree = base::json::parse(bytes);
    const auto viaTree = tree ? TuloConfig::fromJson(*tree) : std::nullopt;
    if (TuloConfig::fromJsonText(bytes) != viaTree) std::abort();

    base::MemoryDefaults defaults;
    defaults.setData(ConfigStore::key, bytes);
    const TuloConfig c = ConfigStore::load(defaults);
    if (defaults.data(ConfigStore::key) != bytes) std::abort(); // loading never writes back

    if (c.focusMinutes < 1 || c.focusMinutes > 240) std::abort();
    if (c.recipes.size() > 8 || c.words.size() > 200) std::abort();
    for (const auto& w : c.words) {
        if (w.empty() || w != base::text::trimSpacesAndTabs(w)) std::abort();
    }
    if (base::text::upper(c.accent) == "#C6B6FF") std::abort();

    ConfigStore::save(defaults, c);
    if (ConfigStore::load(defaults) != c) std::abort();
    return 0;
}
