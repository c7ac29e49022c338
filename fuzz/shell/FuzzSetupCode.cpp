// Any bytes as a pasted setup code, as the link's payload and as Base64: nothing throws, and
// what reads writes back to a code that reads the same.
#include "shell/TuloConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto bytes = TuloConfig::unbase64url(text)) {
        if (bytes->size() > size) std::abort();
        if (TuloConfig::unbase64url(TuloConfig::base64url(*bytes)) != *bytes) std::abort();
    }
    for (const auto& config : {TuloConfig::fromSetupCode(text), TuloConfig::fromPayload(text)}) {
        if (!config) continue;
        if (TuloConfig::fromSetupCode(config->setupCode()) != *config) std::abort();
    }
    return 0;
}
