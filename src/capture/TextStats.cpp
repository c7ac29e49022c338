/*
 * Summarises a longer text by its words, characters and reading time, and gives nullopt below the
 * word minimum.
 */
#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/Decimal.h"

#include <string>

namespace ClipDecoder {
namespace {

constexpr std::size_t minimumWords = 60;
// 357 words, exactly 1.5 minutes, give (714 + 238) / 476 = 2; 60 words would give 0, which the max
// raises to 1.
constexpr std::size_t wordsPerMinute = 238;

// Counts each step from space to non-space, so runs of spaces and line breaks add nothing, and a
// dash standing alone counts as a word.
std::size_t wordCount(std::string_view text) {
    std::size_t words = 0;
    bool inWord = false;
    for (char32_t c : base::text::toUtf32(text)) {
        const bool space = base::text::isSpace(c, base::text::Space::whitespaceAndNewlines);
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

} // namespace

std::optional<Decoded> textStats(std::string_view text) {
    const std::size_t words = wordCount(text);
    if (words < minimumWords) return std::nullopt;
    // Nearest whole minute, halves up (the count is never negative).
    const std::size_t minutes = std::max<std::size_t>(1, (2 * words + wordsPerMinute) / (2 * wordsPerMinute));
    return Decoded{.kind = Decoded::Kind::text,
                   .title = decimal(words) + " words",
                   .detail = decimal(base::text::graphemeCount(text)) + " characters · " + decimal(minutes) +
                             " min read",
                   .copy = std::nullopt,
                   .hex = std::nullopt,
                   .open = std::nullopt};
}

} // namespace ClipDecoder
