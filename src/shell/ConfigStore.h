#pragma once
// Keeps the settings record between launches: compact JSON bytes in a data value of the
// user's defaults. Stateless; main thread only.
#include "shell/TuloConfig.h"
#include "base/Defaults.h"

#include <string_view>

namespace ConfigStore {

inline constexpr std::string_view key = "tulo.config.v1";

// Never fails: nothing stored, bytes that are not JSON, or JSON that is not an object give the
// defaults, and the stored bytes are left as they are.
TuloConfig load(const base::Defaults& defaults);
// Replaces the stored value; stores nothing when the record cannot be written.
void save(base::Defaults& defaults, const TuloConfig& config);

} // namespace ConfigStore
