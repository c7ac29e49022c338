#pragma once
// Rule-based tidy of one dictation take: spoken punctuation and layout become characters,
// self-corrections are carried out, fillers, stutters and common homophone mix-ups are mended,
// a spoken numbered list becomes numbered lines, the user's vocabulary is applied, and spacing,
// capitals and the ending follow the style of the receiving app.
//
// Pure functions over UTF-8 text (ill-formed input reads as U+FFFD). The patterns run on ICU's
// regular expressions, case-insensitively; fixed patterns are compiled once and shared.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Polish {

// How the receiving app wants its text: prose gets sentences with a final full stop, chat drops
// the full stop of a one-sentence message, code gets no capitals and no final full stop.
enum class Style { prose, chat, code };

std::string_view rawValue(Style style);
// nullopt for any text that is not a raw value.
std::optional<Style> styleNamed(std::string_view raw);

// Correction markers; carried out in this order.
inline constexpr std::array<std::string_view, 7> markers{
    "no wait", "wait no", "actually no", "sorry i mean", "sorry i meant", "no sorry", "i mean no",
};

// Words whose repetition is meant ("knock knock"), never a stutter.
inline constexpr std::array<std::string_view, 12> legitDoubles{
    "had", "that", "is", "do", "very", "really", "so", "no", "bye", "ha", "go", "knock",
};

struct NumberWord {
    std::string_view word;
    int value;
};
inline constexpr std::array<NumberWord, 10> numberWords{{
    {"one", 1},
    {"two", 2},
    {"three", 3},
    {"four", 4},
    {"five", 5},
    {"six", 6},
    {"seven", 7},
    {"eight", 8},
    {"nine", 9},
    {"ten", 10},
}};

// A word or phrase as heard (any case) -> the text to type in its place. Equally long keys are
// tried in the map's order.
using Vocab = std::map<std::string, std::string>;

// The whole tidy of one take.
std::string clean(std::string_view text, Style style, const Vocab& vocab = {});

// Whole-word, case-insensitive replacement of every vocabulary key by its value, in one pass:
// at each position the longest key that matches wins, and replaced text is never matched again.
// Values are typed literally; empty keys are skipped.
std::string applyVocab(std::string_view text, const Vocab& vocab);

// The one word splitter of dictation: runs of letters, numbers, "'" and "-".
std::vector<std::string> words(std::string_view text);

// The steps of clean, each on its own.
std::string collapseSpaces(std::string_view text);
std::string commands(std::string_view text);
std::string corrections(std::string_view text);
std::string fillers(std::string_view text);
std::string stutters(std::string_view text);
std::string homophones(std::string_view text);
std::string numbered(std::string_view text);
std::string pronounI(std::string_view text);
std::string punctuationSpacing(std::string_view text);
std::string capitalize(std::string_view text);

namespace detail {
// clean() with every pattern tried at every place of the text: the reference that the tests
// and the fuzzer hold the faster search to.
std::string cleanTryingEverywhere(std::string_view text, Style style, const Vocab& vocab);
} // namespace detail

} // namespace Polish
