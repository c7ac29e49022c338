/*
 * Compiles patterns and runs them over UTF-16 text, so every position here counts code units. make
 * prepares a Pattern, Folded can rule it out without running it, and replaceAll lets a Scanner
 * walk the matches while it builds the new text beside the old. ICU failures are never thrown:
 * they surface as a null pattern, a null matcher or no match, and the text then stays as it was.
 * Each thread has one matcher per pattern, so a second search with the same pattern takes it away
 * from a first one still under way.
 */
#include "dictation/PolishPatterns.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unordered_map>

namespace Polish::patterns {

using icu::UnicodeString;

std::shared_ptr<const icu::RegexPattern> compile(const UnicodeString& pattern) {
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<const icu::RegexPattern> p(
        icu::RegexPattern::compile(pattern, UREGEX_CASE_INSENSITIVE, where, status));
    if (U_FAILURE(status)) return nullptr;
    return p;
}

namespace {
// "No wait||sorry" gives "no wait" and "sorry": empty pieces are dropped. The folding must be the
// one Folded uses, because the two are compared unit by unit.
std::vector<UnicodeString> foldedLiterals(const UnicodeString& list) {
    std::vector<UnicodeString> out;
    int32_t start = 0;
    for (;;) {
        const int32_t bar = list.indexOf(u'|', start);
        UnicodeString piece(list, start, (bar < 0 ? list.length() : bar) - start);
        if (!piece.isEmpty()) out.push_back(piece.foldCase(U_FOLD_CASE_DEFAULT));
        if (bar < 0) break;
        start = bar + 1;
    }
    return out;
}

// Any other character may be regex syntax, which a plain text search would look for literally and
// miss. Such a locator leaves needs empty, and mayMatch then lets the pattern run.
bool isPlainLiterals(const UnicodeString& s) {
    for (int32_t i = 0; i < s.length(); ++i) {
        const char16_t c = s.charAt(i);
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u' ' || c == u'\'' || c == u'|'))
            return false;
    }
    return true;
}
} // namespace

Pattern make(const UnicodeString& regex, const char16_t* locator, Lead lead, const char16_t* needs) {
    Pattern p;
    p.regex = compile(regex);
    // A locator that fails to compile stays null, which costs speed but no matches: Scanner then
    // tries every place.
    if (locator != nullptr) p.locator = compile(UnicodeString(locator));
    p.lead = lead;
    if (needs != nullptr)
        p.needs = foldedLiterals(UnicodeString(needs));
    else if (locator != nullptr && isPlainLiterals(UnicodeString(locator)))
        p.needs = foldedLiterals(UnicodeString(locator));
    return p;
}

bool Folded::mayMatch(const Pattern& pattern) {
    if (pattern.needs.empty()) return true;
    // The folded copy does not follow the text. Whoever changes the text must call stale() before
    // asking again, or a pattern whose literal has just been written in would be skipped.
    if (!fresh_) {
        folded_ = text_;
        folded_.foldCase(U_FOLD_CASE_DEFAULT);
        fresh_ = true;
    }
    // A hit inside a longer word counts too, so true only means the pattern is worth running.
    for (const auto& n : pattern.needs)
        if (folded_.indexOf(n) >= 0) return true;
    return false;
}

bool isSpaceLike(UChar32 c) {
    // ICU's \s is White_Space (or [\t\n\f\r\p{Z}] in older documentation): take both.
    return u_isUWhiteSpace(c) || (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0;
}

bool isSpaceOrStop(UChar32 c) {
    switch (c) {
    case u',':
    case u'.':
    case u':':
    case u';':
    case u'!':
    case u'?':
        return true;
    default:
        return isSpaceLike(c);
    }
}

// Anything ICU's \w could hold.
bool isWordLike(UChar32 c) {
    // The two joiners at the end are format characters, which the category mask does not cover.
    // Too wide a set costs a few extra attempts; too narrow a set would lose matches.
    constexpr uint32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK;
    return (U_GET_GC_MASK(c) & mask) != 0 || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || c == 0x200C ||
           c == 0x200D;
}

namespace {

UChar32 before(const UnicodeString& text, int32_t i, int32_t* start) {
    *start = text.moveIndex32(i, -1);
    return text.char32At(*start);
}

// The earliest place a match around the literal at `at` can begin.
int32_t leadStart(const UnicodeString& text, int32_t at, Lead lead) {
    // In "well , no wait" with the literal at 7, Lead::spaces goes back to 4 and
    // Lead::wordAndSpaces to 0. The index moves only after the character before it has passed the
    // test, so it ends on the first accepted one.
    int32_t i = at;
    int32_t prev = 0;
    if (lead == Lead::none) return i;
    while (i > 0 && isSpaceOrStop(before(text, i, &prev)))
        i = prev;
    if (lead == Lead::wordAndSpaces)
        while (i > 0 && isWordLike(before(text, i, &prev)))
            i = prev;
    return i;
}

// Making a matcher costs more than most searches of a take, so each thread keeps one per fixed
// pattern and points it at the text in hand.
icu::RegexMatcher* matcherOf(const icu::RegexPattern* pattern, const UnicodeString& text) {
    if (pattern == nullptr) return nullptr;
    thread_local std::unordered_map<const icu::RegexPattern*, std::unique_ptr<icu::RegexMatcher>> matchers;
    // The key is the pattern's address and entries are never removed, so a pattern must outlive
    // its use on every thread: another one later placed at the same address would get the old
    // matcher.
    auto& m = matchers[pattern];
    if (!m) {
        UErrorCode status = U_ZERO_ERROR;
        m.reset(pattern->matcher(text, status));
        if (U_FAILURE(status)) m.reset();
        return m.get();
    }
    // The matcher refers to the text instead of copying it, so the text must stay alive and
    // unchanged while matches are read.
    m->reset(text);
    return m.get();
}

} // namespace

icu::RegexMatcher* fixedMatcher(const icu::RegexPattern* pattern, const UnicodeString& text) {
    return matcherOf(pattern, text);
}

void appendExpanded(const UnicodeString& replacement, const icu::RegexMatcher& m, const UnicodeString& input,
                    UnicodeString& out) {
    for (int32_t i = 0; i < replacement.length(); ++i) {
        const char16_t c = replacement.charAt(i);
        if (c == u'\\' && i + 1 < replacement.length()) {
            out += replacement.charAt(++i);
        } else if (c == u'$' && i + 1 < replacement.length() && replacement.charAt(i + 1) >= u'1' &&
                   replacement.charAt(i + 1) <= u'9') {
            // One digit is read, so "$12" is group 1 followed by a "2".
            const int32_t group = replacement.charAt(++i) - u'0';
            UErrorCode status = U_ZERO_ERROR;
            const int64_t s = m.start64(group, status);
            const int64_t e = m.end64(group, status);
            // A group that took no part in the match starts at -1 and adds nothing.
            if (U_SUCCESS(status) && s >= 0)
                out.append(input, static_cast<int32_t>(s), static_cast<int32_t>(e - s));
        } else {
            out += c;
        }
    }
}

Scanner::Scanner(const Pattern& pattern, const UnicodeString& text, Search search)
    : pattern_(pattern), text_(text), search_(pattern.locator ? search : Search::everywhere),
      matcher_(matcherOf(pattern.regex.get(), text)) {
    if (search_ == Search::located) locator_ = matcherOf(pattern.locator.get(), text);
}

std::optional<Match> Scanner::next(int32_t from) {
    if (!matcher_ || from > text_.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    auto found = [&]() -> std::optional<Match> {
        const auto s = static_cast<int32_t>(matcher_->start64(status));
        const auto e = static_cast<int32_t>(matcher_->end64(status));
        if (U_FAILURE(status)) return std::nullopt;
        return Match{s, e};
    };
    if (search_ == Search::everywhere || !locator_) {
        if (!matcher_->find(from, status) || U_FAILURE(status)) return std::nullopt;
        return found();
    }
    // Every match holds a located literal with only its lead before it, so trying each place
    // from the lead to the literal, in order, finds the leftmost match.
    int32_t tried = from; // places before this are done
    int32_t look = from;
    while (look <= text_.length() && locator_->find(look, status) && U_SUCCESS(status)) {
        const auto at = static_cast<int32_t>(locator_->start64(status));
        if (U_FAILURE(status)) return std::nullopt;
        // Places an earlier literal already covered are not tried again. With a lead reaching back
        // to 4 and the literal at 7, places 4 to 7 are tried, and the next literal starts no lower
        // than 8.
        for (int32_t p = std::max(leadStart(text_, at, pattern_.lead), tried); p <= at;
             p = text_.moveIndex32(p, 1)) {
            if (matcher_->lookingAt(p, status) && U_SUCCESS(status)) return found();
            if (U_FAILURE(status)) return std::nullopt;
            // At the end of the text moveIndex32 cannot advance, so without this a locator match
            // there would loop forever.
            if (p == text_.length()) break;
        }
        tried = std::max(tried, at + 1);
        look = at + 1;
    }
    return std::nullopt;
}

bool replaceAll(const Rule& rule, UnicodeString& text, Search search) {
    if (!rule.pattern.regex) return false;
    if (search == Search::everywhere || !rule.pattern.locator) {
        // ICU's own replace-all is the reference.
        auto* m = matcherOf(rule.pattern.regex.get(), text);
        if (m == nullptr) return false;
        UErrorCode status = U_ZERO_ERROR;
        UnicodeString out = m->replaceAll(rule.replacement, status);
        if (U_FAILURE(status) || out == text) return false;
        text = std::move(out);
        return true;
    }
    Scanner scan(rule.pattern, text, search);
    UnicodeString out;
    // Text before done is already in out, while from is where the next search begins.
    int32_t done = 0;
    int32_t from = 0;
    bool any = false;
    while (auto m = scan.next(from)) {
        out.append(text, done, m->start - done);
        appendExpanded(rule.replacement, scan.matcher(), text, out);
        done = m->end;
        any = true;
        // After an empty match one character is copied and stepped over, or the same match would
        // be found forever. In "ab" an empty match at 0 writes the replacement, then "a", and the
        // search goes on from 1.
        if (m->end > m->start)
            from = m->end;
        else if (m->end < text.length())
            from = text.moveIndex32(m->end, 1), out.append(text, done, from - done), done = from;
        else
            break;
    }
    if (!any) return false;
    out.append(text, done, text.length() - done);
    // The scanner reads the old text through a reference, so it is replaced only once the last
    // match has been copied.
    text = std::move(out);
    return true;
}

} // namespace Polish::patterns
