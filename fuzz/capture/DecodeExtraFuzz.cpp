// The link, JSON, word-count and parcel-number detectors and error detection, called directly on
// arbitrary text (the frame trims and cuts texts before they reach them; the browser code does
// not). Besides not crashing, each answer must keep its own promises, and the hand-written line
// rules of error detection must agree with the regular expressions they stand for.
#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/ErrorLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unicode/regex.h>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool icuFinds(const icu::RegexPattern& pattern, const icu::UnicodeString& line) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(line, status));
    check(U_SUCCESS(status));
    return m->find(status);
}

const icu::RegexPattern& compiled(const char* source) {
    UErrorCode status = U_ZERO_ERROR;
    auto* p = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, status);
    check(U_SUCCESS(status));
    return *p; // kept for the whole run
}

void compareLineRules(std::string_view text) {
    static const icu::RegexPattern& diagnostic = compiled(R"(^\S+:\d+:\d+: error)");
    static const icu::RegexPattern& indented = compiled(R"(^\s+at \S+.*\(.*:\d+(:\d+)?\))");
    static const icu::RegexPattern& file = compiled(R"(^\s*File ".*", line \d+)");
    const std::u32string line = base::text::toUtf32(text);
    // Short lines only: the expressions backtrack, and lines hold no line breaks.
    if (line.size() > 64) return;
    for (char32_t c : line)
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) return;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(base::text::fromUtf32(line));
    check(ClipDecoder::errorlines::isDiagnostic(line) == icuFinds(diagnostic, u));
    check(ClipDecoder::errorlines::isIndentedFrame(line) == icuFinds(indented, u));
    check(ClipDecoder::errorlines::isFileFrame(line) == icuFinds(file, u));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)ClipDecoder::looksLikeError(text);
    compareLineRules(text);

    if (const auto d = ClipDecoder::tracking(text)) {
        check(d->copy && d->open && d->copy->size() >= 13 && d->copy->size() <= 22);
        check(d->open->starts_with("https://") && d->open->ends_with(*d->copy));
    }

    if (const auto d = ClipDecoder::link(text)) {
        // The cleaned address is shorter, still an address, and has nothing left to clean.
        check(d->copy && d->copy->size() < text.size() && d->copy->starts_with("http"));
        check(!ClipDecoder::link(*d->copy));
    }

    if (const auto d = ClipDecoder::json(text)) {
        check(base::text::isValidUtf8(d->detail));
        if (d->title == "Valid JSON") {
            // The pretty copy reads back as the same document and prints the same again.
            check(d->copy.has_value());
            const auto again = ClipDecoder::json(*d->copy);
            check(again && again->title == "Valid JSON" && again->detail == d->detail &&
                  again->copy == d->copy);
        } else {
            check(d->title == "Broken JSON" && !d->copy && base::text::graphemeCount(d->detail) <= 90);
        }
    }

    if (const auto d = ClipDecoder::textStats(text)) check(d->title.ends_with(" words") && !d->copy);
    return 0;
}
