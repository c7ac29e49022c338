#pragma once
// Runs the tidy's fixed patterns on ICU's regular expressions. ICU pays a fixed price at every
// place where it tries a pattern, and most tidy patterns could start almost anywhere, so a
// pattern may carry a locator: a cheap pattern for a literal that every match contains, plus how
// far before that literal a match can begin. Only those places are tried, with the pattern as it
// is written; the result is the one a search over every place gives (`Search::everywhere` is
// that search, kept as the reference the tests and the fuzzer compare against).
#include <cstdint>
#include <memory>
#include <optional>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <vector>

namespace Polish::patterns {

// Where a match can begin, counted back from the start of a located literal.
enum class Lead {
    none,          // at the literal itself
    spaces,        // anywhere in the white space and , . : ; ! ? just before it
    wordAndSpaces, // also anywhere in the word before that white space
};

enum class Search { located, everywhere };

struct Pattern {
    std::shared_ptr<const icu::RegexPattern> regex;
    std::shared_ptr<const icu::RegexPattern> locator; // null: every place is tried
    Lead lead = Lead::none;
    // Case-folded literals of which every match holds one; empty: nothing known.
    std::vector<icu::UnicodeString> needs;
};

// Case-insensitive, as every tidy pattern is; null when ICU refuses the pattern.
std::shared_ptr<const icu::RegexPattern> compile(const icu::UnicodeString& pattern);
// `needs` is a "|"-separated list of literals; without it a locator made only of letters,
// spaces, apostrophes and "|" gives them.
Pattern make(const icu::UnicodeString& regex, const char16_t* locator = nullptr, Lead lead = Lead::none,
             const char16_t* needs = nullptr);

struct Match {
    int32_t start = 0;
    int32_t end = 0;
};

// The matches of one pattern in one text (which must outlive it and stay unchanged).
class Scanner {
public:
    Scanner(const Pattern& pattern, const icu::UnicodeString& text, Search search);
    // The first match that begins at or after `from`; the matcher is left on it.
    std::optional<Match> next(int32_t from);
    const icu::RegexMatcher& matcher() const { return *matcher_; }

private:
    const Pattern& pattern_;
    const icu::UnicodeString& text_;
    Search search_;
    icu::RegexMatcher* matcher_;
    icu::RegexMatcher* locator_ = nullptr;
};

struct Rule {
    Pattern pattern;
    icu::UnicodeString replacement; // "$1" for a group, "\" quotes the next character
};

// A matcher of a pattern that lives as long as the program, kept per thread and pointed at
// `text`; null when ICU cannot make one.
icu::RegexMatcher* fixedMatcher(const icu::RegexPattern* pattern, const icu::UnicodeString& text);

// Appends `replacement` for the current match of `m` over `input`.
void appendExpanded(const icu::UnicodeString& replacement, const icu::RegexMatcher& m,
                    const icu::UnicodeString& input, icu::UnicodeString& out);

// Every non-overlapping match, left to right, replaced by the rule's replacement.
// Returns whether the text changed.
bool replaceAll(const Rule& rule, icu::UnicodeString& text, Search search);

// The case folding of a text, made when first needed: a pattern none of whose literals are in
// it cannot match, and is not run at all.
class Folded {
public:
    explicit Folded(const icu::UnicodeString& text) : text_(text) {}
    bool mayMatch(const Pattern& pattern);
    void stale() { fresh_ = false; }

private:
    const icu::UnicodeString& text_;
    icu::UnicodeString folded_;
    bool fresh_ = false;
};

// Is `c` white space for ICU's \s, or one of , . : ; ! ? (a superset: only used to widen where a
// match may begin)?
bool isSpaceOrStop(UChar32 c);
bool isSpaceLike(UChar32 c);
// Could `c` be in ICU's \w (a superset)?
bool isWordLike(UChar32 c);

} // namespace Polish::patterns
