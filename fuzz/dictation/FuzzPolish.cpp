// Tidies arbitrary bytes with an arbitrary vocabulary, and holds the result to the reference
// search. Input layout: the first byte picks the
// style, then NUL-separated fields: the text, then key, value, key, value, ...
#include "base/Text.h"
#include "dictation/Polish.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
void check(const std::string& s) {
    if (!base::text::isValidUtf8(s)) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto style = static_cast<Polish::Style>(data[0] % 3);
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nul = rest.find('\0', start);
        fields.push_back(
            rest.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
        if (nul == std::string_view::npos) break;
        start = nul + 1;
    }
    Polish::Vocab vocab;
    for (std::size_t i = 1; i + 1 < fields.size(); i += 2)
        vocab[std::string(fields[i])] = std::string(fields[i + 1]);

    const std::string cleaned = Polish::clean(fields[0], style, vocab);
    check(cleaned);
    // The fast search must give what trying every pattern at every place gives.
    if (cleaned != Polish::detail::cleanTryingEverywhere(fields[0], style, vocab)) std::abort();
    check(Polish::applyVocab(cleaned, vocab));
    for (const auto& w : Polish::words(fields[0])) {
        if (w.empty()) std::abort();
        check(w);
    }
    check(Polish::corrections(fields[0]));
    check(Polish::capitalize(fields[0]));
    return 0;
}
