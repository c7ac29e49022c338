// The job-route reader over any address a local program may send. Checks its promises: the
// route has no slash at either end, and every query name and value is valid UTF-8.
#include "base/Text.h"
#include "capture/JobRoute.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const jobroute::Report r = jobroute::read(url);
    if (!r.route.empty() && (r.route.front() == '/' || r.route.back() == '/')) std::abort();
    for (const auto& [name, value] : r.query)
        if (!base::text::isValidUtf8(name) || !base::text::isValidUtf8(value)) std::abort();
    return 0;
}
