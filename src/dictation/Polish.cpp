/*
 * Turns raw dictation into text ready to type by rewriting one UTF-16 string in a fixed chain of
 * steps. `cleanWith` runs the chain, and the functions at the end run single steps on UTF-8 text.
 * Steps depend on earlier ones: spoken punctuation must become characters before corrections look
 * for sentence ends, and the padding added at the start must be gone before the ending is judged.
 * Most steps are regular-expression rules built once on first use; a `Search` value decides
 * whether they are tried only near a locator or everywhere. Work by user-perceived character goes
 * through an ICU break iterator, with code points when there is none.
 */
#include "dictation/Polish.h"

#include "base/IcuText.h"
#include "base/Text.h"
#include "dictation/PolishPatterns.h"
#include "dictation/PolishVocab.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <utility>

namespace Polish {
namespace {

using icu::UnicodeString;

using base::icutext::toUnicode;
using base::icutext::toUtf8;

// ---------------------------------------------------------------------------------------------
// User-perceived characters

icu::BreakIterator* characterIterator() { return base::icutext::characterBreaks(); }

// The cluster boundaries of a text: 0, each break, length.
struct Clusters {
    // A reference, so the string must outlive this object and stay unchanged while the bounds are
    // in use.
    const UnicodeString& text;
    std::vector<int32_t> bounds;

    explicit Clusters(const UnicodeString& s) : text(s) {
        bounds.reserve(static_cast<std::size_t>(s.length()) + 1);
        bounds.push_back(0);
        icu::BreakIterator* bi = characterIterator();
        if (bi == nullptr) {
            // Without ICU's break data, code points stand in.
            for (int32_t i = 0; i < s.length();) {
                i = s.moveIndex32(i, 1);
                bounds.push_back(i);
            }
        } else {
            bi->setText(s);
            // An ASCII character other than CR followed by ASCII is a cluster of its own.
            const int32_t n = s.length();
            for (int32_t i = 0; i < n;) {
                const char16_t c = s.charAt(i);
                // Looking one unit ahead keeps marks with their letter: "e" before a combining
                // accent goes to the iterator, while "e" before "x" is settled here. CR is left
                // out because CR LF forms a single cluster.
                if (c < 0x80 && c != u'\r' && (i + 1 == n || s.charAt(i + 1) < 0x80)) {
                    bounds.push_back(++i);
                    continue;
                }
                const int32_t next = bi->following(i);
                i = next == icu::BreakIterator::DONE ? n : next;
                bounds.push_back(i);
            }
        }
        if (bounds.back() != s.length()) bounds.push_back(s.length());
    }

    // There is one more bound than there are clusters; an empty text has the single bound 0 and
    // size 0.
    std::size_t size() const { return bounds.size() - 1; }
    int32_t begin(std::size_t k) const { return bounds[k]; }
    int32_t end(std::size_t k) const { return bounds[k + 1]; }
    // Judging a cluster by its first code point lets a letter with combining marks still count as
    // that letter.
    UChar32 first(std::size_t k) const { return text.char32At(bounds[k]); }
    // Is cluster k exactly one of the (BMP) characters in `set`?
    bool isOneOf(std::size_t k, std::u16string_view set) const {
        return end(k) - begin(k) == 1 && set.find(text.charAt(begin(k))) != std::u16string_view::npos;
    }
};

// The line feed belongs here because `commandsIn` has by then turned a spoken "new line" into one,
// and it ends a sentence like a stop.
constexpr std::u16string_view sentenceEnds = u".!?\n";

// ---------------------------------------------------------------------------------------------
// Steps

// ---------------------------------------------------------------------------------------------
// Steps

using patterns::Lead;
using patterns::Pattern;
using patterns::Rule;
using patterns::Scanner;
using patterns::Search;

// A rule before compiling. The locator spells text that a match contains, and the lead tells what
// the pattern can take in before that text: spaces with a stop, or a whole word as in "would of",
// located by "of". Change a pattern's wording and its locator together, or a located search can
// pass over matches.
struct RuleText {
    const char16_t* pattern;
    const char16_t* replacement;
    const char16_t* locator = nullptr;
    Lead lead = Lead::none;
};

std::vector<Rule> makeRules(std::initializer_list<RuleText> texts) {
    std::vector<Rule> rules;
    rules.reserve(texts.size());
    for (const auto& t : texts)
        rules.push_back(
            {patterns::make(UnicodeString(t.pattern), t.locator, t.lead), UnicodeString(t.replacement)});
    return rules;
}

// Rules run in order, each on the result of those before it. The folded form serves to skip rules
// that cannot match, so it has to be marked stale as soon as a rule has changed the text.
void replaceAll(const std::vector<Rule>& rules, UnicodeString& text, Search search) {
    patterns::Folded folded(text);
    for (const auto& r : rules) {
        if (search == Search::located && !folded.mayMatch(r.pattern)) continue;
        if (patterns::replaceAll(r, text, search)) folded.stale();
    }
}

bool contains(const Pattern& pattern, const UnicodeString& text, Search search) {
    if (search == Search::located && !patterns::Folded(text).mayMatch(pattern)) return false;
    return Scanner(pattern, text, search).next(0).has_value();
}

// Copies up to and including the first space of each run and skips the others. In "a   b" the pair
// is found at 1, "a " is copied, `from` moves on to 4 and the tail "b" follows. Only U+0020
// counts, so line feeds and tabs stay.
void collapseSpacesIn(UnicodeString& text) {
    int32_t pair = text.indexOf(u"  ", 2, 0);
    if (pair < 0) return;
    UnicodeString out;
    int32_t from = 0;
    while (pair >= 0) {
        out.append(text, from, pair + 1 - from);
        from = pair + 1;
        while (from < text.length() && text.charAt(from) == u' ')
            ++from;
        pair = text.indexOf(u"  ", 2, from);
    }
    out.append(text, from, text.length() - from);
    text = std::move(out);
}

// Spaces around a break are swallowed with the phrase, so " hello comma world new line bye "
// becomes " hello, world\nbye ". "period" counts only with the end after it, which leaves "a
// period of time" alone.
void commandsIn(UnicodeString& text, Search search) {
    static const std::vector<Rule> rules = makeRules({
        {uR"([,.]?\s*\bnew paragraph\b[,.]?\s*)", u"\n\n", u"new paragraph", Lead::spaces},
        {uR"([,.]?\s*\b(new|next) line\b[,.]?\s*)", u"\n", u"new line|next line", Lead::spaces},
        {uR"([,.]?\s*\b(bullet point|next bullet|new bullet)\b[,.:]?\s*)", u"\n- ",
         u"bullet point|next bullet|new bullet", Lead::spaces},
        {uR"(\s*\bquestion mark\b)", u"?", u"question mark", Lead::spaces},
        {uR"(\s*\bexclamation (mark|point)\b)", u"!", u"exclamation", Lead::spaces},
        {uR"(\s*\bfull stop\b)", u".", u"full stop", Lead::spaces},
        {uR"(\s+\bperiod\s*$)", u".", u"period", Lead::spaces},
        {uR"(\s+\bcomma\b)", u",", u"comma", Lead::spaces},
        {uR"(\s*\bsemicolon\b)", u";", u"semicolon", Lead::spaces},
        {uR"(\s+\bcolon\b)", u":", u"colon", Lead::spaces},
    });
    replaceAll(rules, text, search);
}

// The break iterator set on `text`, for the cluster tests below.
icu::BreakIterator* clustersOf(const UnicodeString& text) {
    // The iterator keeps referring to the string it was given, so this must be called again after
    // each change to the text.
    icu::BreakIterator* bi = characterIterator();
    if (bi != nullptr) bi->setText(text);
    return bi;
}

// Running out of boundaries gives 0, so loops that walk backwards end at the start of the text.
int32_t clusterBefore(icu::BreakIterator* bi, const UnicodeString& text, int32_t i) {
    if (bi == nullptr) return text.moveIndex32(i, -1);
    const int32_t p = bi->preceding(i);
    return p == icu::BreakIterator::DONE ? 0 : p;
}

// The mirror of `clusterBefore`: no further boundary means the end of the text, which ends forward
// loops.
int32_t clusterAfter(icu::BreakIterator* bi, const UnicodeString& text, int32_t i) {
    if (bi == nullptr) return text.moveIndex32(i, 1);
    const int32_t n = bi->following(i);
    return n == icu::BreakIterator::DONE ? text.length() : n;
}

// Is the cluster [from, to) a single character of `set`?
bool isOneOf(const UnicodeString& text, int32_t from, int32_t to, std::u16string_view set) {
    return to - from == 1 && set.find(text.charAt(from)) != std::u16string_view::npos;
}

// "scratch that" and friends take back the sentence they end, or the finished sentence they
// follow.
void retractionsIn(UnicodeString& text, Search search) {
    // The last argument names words of which each match holds at least one, here "that" or "mind";
    // a new phrase without either would need its own word added.
    static const Pattern pattern = patterns::make(
        uR"(\b(scratch that|delete that|strike that|cut that( out)?|never ?mind( that)?|forget that)\b[,.!]?)",
        u"scratch that|delete that|strike that|cut that|never ?mind|forget that", Lead::none, u"that|mind");
    // Text before the cut is never touched again and holds no match of its own, so a located
    // search goes on from the cut.
    if (search == Search::located && !patterns::Folded(text).mayMatch(pattern)) return;
    int32_t from = 0;
    for (;;) {
        std::optional<patterns::Match> m;
        {
            // The inner block ends the scanner's life before the text it was built on is replaced.
            Scanner scan(pattern, text, search);
            m = scan.next(search == Search::located ? from : 0);
        }
        // An empty match would bring the loop back to the same place forever.
        if (!m || m->end <= m->start) return;

        icu::BreakIterator* bi = clustersOf(text);
        int32_t cut = m->start;
        while (cut > 0) {
            const int32_t p = clusterBefore(bi, text, cut);
            if (!isOneOf(text, p, cut, u" ,.!?")) break;
            cut = p;
        }
        while (cut > 0) {
            const int32_t p = clusterBefore(bi, text, cut);
            if (isOneOf(text, p, cut, sentenceEnds)) break;
            cut = p;
        }

        UnicodeString next(text, 0, cut);
        // This space keeps the two sides apart; in the full chain `fillersIn` later collapses any
        // double it makes.
        next += u' ';
        next.append(text, m->end, text.length() - m->end);
        text = std::move(next);
        from = cut;
    }
}

struct Span {
    int32_t start;
    int32_t end;
};

// The words of [from, to) between single spaces (user-perceived), empty pieces dropped.
std::vector<Span> wordsBetweenSpaces(icu::BreakIterator* bi, const UnicodeString& text, int32_t from,
                                     int32_t to) {
    std::vector<Span> out;
    int32_t start = from;
    for (int32_t i = from; i < to;) {
        // The limit may fall inside a cluster, so the step is held to `to`.
        const int32_t n = std::min(clusterAfter(bi, text, i), to);
        if (isOneOf(text, i, n, u" ")) {
            if (i > start) out.push_back({start, i});
            start = n;
        }
        i = n;
    }
    if (to > start) out.push_back({start, to});
    return out;
}

// "<words> no wait <new words>": the new words take the place of as many words before the
// marker (of the whole sentence when there are more new words, or none).
void replacementsIn(UnicodeString& text, Search search) {
    // Builds one pattern per marker. A space in a marker matches commas as well as white space, so
    // "no wait" also finds "no, wait". Characters go into the expression unescaped and one byte at
    // a time, so markers have to be plain ASCII without regex signs.
    static const auto markerPatterns = [] {
        std::vector<Pattern> ps;
        for (const auto marker : markers) {
            UnicodeString words;
            for (const char c : marker) {
                if (c == ' ')
                    words += uR"([,\s]+)";
                else
                    words += static_cast<char16_t>(c);
            }
            Pattern p = patterns::make(UnicodeString(uR"([,.]?\s*\b)") + words + uR"(\b[,.]?\s*)");
            p.locator = patterns::compile(words);
            p.lead = Lead::spaces;
            // every match holds the marker's longest word
            std::string_view longest;
            // The bound is inclusive and a failed `find` is held to the size, so the last word is
            // measured too. For "no wait", "no" is taken first, then "wait" at 3, and `at` becomes
            // 8, which ends the loop.
            for (std::size_t at = 0; at <= marker.size();) {
                const std::size_t space = std::min(marker.find(' ', at), marker.size());
                if (space - at > longest.size()) longest = marker.substr(at, space - at);
                at = space + 1;
            }
            p.needs.push_back(toUnicode(longest));
            ps.push_back(std::move(p));
        }
        return ps;
    }();
    for (const auto& pattern : markerPatterns) {
        if (search == Search::located && !patterns::Folded(text).mayMatch(pattern)) continue;
        int32_t from = 0;
        for (;;) {
            std::optional<patterns::Match> m;
            {
                Scanner scan(pattern, text, search);
                m = scan.next(search == Search::located ? from : 0);
            }
            if (!m || m->end <= m->start) break;

            icu::BreakIterator* bi = clustersOf(text);
            // The new words run to the next punctuation mark in the set, a line feed or the end;
            // only their number matters here, as the text itself stays where it is.
            int32_t stop = m->end;
            while (stop < text.length()) {
                const int32_t n = clusterAfter(bi, text, stop);
                if (isOneOf(text, stop, n, u".!?,\n")) break;
                stop = n;
            }
            const std::size_t spoken = wordsBetweenSpaces(bi, text, m->end, stop).size();

            int32_t sentence = m->start;
            while (sentence > 0) {
                const int32_t p = clusterBefore(bi, text, sentence);
                if (isOneOf(text, p, sentence, sentenceEnds)) break;
                sentence = p;
            }
            const auto tail = wordsBetweenSpaces(bi, text, sentence, m->start);
            // In "meet me at five no wait six" one new word faces four old ones, so three are
            // kept: "meet me at six". With more new words than old, or none, `keep` stays 0 and
            // the sentence up to the marker goes.
            std::size_t keep = 0;
            if (spoken > 0 && tail.size() >= spoken) keep = tail.size() - spoken;

            // The kept words are taken as spoken; collapsing the spaces afterwards joins them
            // by single spaces.
            UnicodeString head(text, 0, sentence);
            // Collapsed on its own first so that its length is still a valid position in `next`
            // after the second collapse. The head is empty or ends with a sentence end, never a
            // space, so the space added next cannot merge into it.
            collapseSpacesIn(head);
            UnicodeString next(head);
            next += u' ';
            if (keep > 0) next.append(text, tail[0].start, tail[keep - 1].end - tail[0].start);
            next += u' ';
            next.append(text, m->end, text.length() - m->end);
            collapseSpacesIn(next);
            text = std::move(next);

            // A new match can only reach back into the sentence the head ends with: marker words
            // hold no "." "!" or "?", only their lead can.
            from = head.length();
            while (from > 0) {
                const char16_t c = text.charAt(from - 1);
                if (c == u'.' || c == u'!' || c == u'?') break;
                --from;
            }
            // A lead may start with the stop itself or with white space before the marker, so the
            // search has to begin ahead of those too.
            while (from > 0 && patterns::isSpaceOrStop(text.char32At(text.moveIndex32(from, -1))))
                from = text.moveIndex32(from, -1);
        }
    }
}

void fillersIn(UnicodeString& text, Search search) {
    static const std::vector<Rule> rules = makeRules({
        {uR"(,\s*(you know|i mean|like|basically|literally|kind of|sort of)\s*,)", u" "},
        {uR"((^|[.!?]\s+|^\s*)(you know|i mean|basically|literally),?\s+)", u"$1",
         u"you know|i mean|basically|literally", Lead::spaces},
        {uR"([,\s]+(you know|or whatever|and stuff|so yeah)\s*(?=[.!?]|\s*$))", u"",
         u"you know|or whatever|and stuff|so yeah", Lead::spaces},
        {uR"((^|[\s,])(um+|uh+|uhm+|erm+|hmm+|mm+|ah+)\b[,.]?(?=\s|$))", u"$1", u"um|uh|erm|hmm|mm|ah",
         Lead::spaces},
        {uR"(^\s*(so|okay so|ok so|well)\b,?\s+)", u" "},
        {uR"(([.!?]\s+)(so|okay so|ok so|well)\s*,\s+)", u"$1"},
        {uR"(,\s*,)", u","},
        {uR"(^\s*,\s*)", u" "},
    });
    replaceAll(rules, text, search);
    collapseSpacesIn(text);
}

// Lower-casing uses the root locale, so the lookup does not change with the user's language; the
// entries of `legitDoubles` must be in lower case to be found.
bool isLegitDouble(const UnicodeString& word) {
    UnicodeString lower(word);
    lower.toLower(icu::Locale::getRoot());
    const std::string w = toUtf8(lower);
    return std::find(legitDoubles.begin(), legitDoubles.end(), w) != legitDoubles.end();
}

// Could the character be in [A-Za-z'] matched case-insensitively (a superset)?
bool isStutterChar(UChar32 c) {
    // Case-insensitive matching lets a few characters beyond ASCII equal A to Z, such as the long
    // s. Taking in every alphabetic character costs no more than extra tries, since the expression
    // has the final say.
    if (c < 0x80) return c == u'\'' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) != 0;
}

// Folding can yield several characters, and the first is enough for a quick comparison: "ß" folds
// to "ss" and gives "s".
UChar32 firstFolded(UChar32 c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? c + 32 : c;
    UnicodeString f(c);
    f.foldCase(U_FOLD_CASE_DEFAULT);
    return f.isEmpty() ? c : f.char32At(0);
}

// When the word [from, to) and what follows at `next` are plain ASCII, the repetition must be
// the same letters in any case; otherwise only ICU can tell.
bool couldRepeat(const UnicodeString& text, int32_t from, int32_t to, int32_t next) {
    const int32_t length = to - from;
    for (int32_t i = 0; i < length; ++i) {
        if (next + i >= text.length()) return false;
        const char16_t a = text.charAt(from + i);
        const char16_t b = text.charAt(next + i);
        if (a >= 0x80 || b >= 0x80) return true;
        if (a == b) continue;
        // Setting bit 0x20 makes "T" equal "t", but it also makes the apostrophe equal the control
        // character 0x07, so the pair counts only when it is a letter.
        if (((a | 0x20) != (b | 0x20)) || !u_isalpha(a)) return false;
    }
    return true;
}

// A stutter's first word runs up to white space and its repetition starts right after that
// white space with the same (folded) character; only such places are tried.
std::optional<patterns::Match> nextStutter(icu::RegexMatcher& m, const UnicodeString& text, int32_t from) {
    const int32_t length = text.length();
    UErrorCode status = U_ZERO_ERROR;
    int32_t i = from;
    while (i < length) {
        if (!isStutterChar(text.char32At(i))) {
            i = text.moveIndex32(i, 1);
            continue;
        }
        const int32_t runStart = i;
        while (i < length && isStutterChar(text.char32At(i)))
            i = text.moveIndex32(i, 1);
        const int32_t runEnd = i;
        int32_t next = runEnd;
        while (next < length && patterns::isSpaceLike(text.char32At(next)))
            next = text.moveIndex32(next, 1);
        // With no white space after the run, or nothing after that, there can be no repetition;
        // `i` already stands past the run, so the loop moves on.
        if (next == runEnd || next == length) continue;
        const UChar32 repeat = firstFolded(text.char32At(next));
        // A match can begin inside a run, after an apostrophe: in "it's s" the "s" at 3 is tried
        // against the "s" that follows. Places between plain letters are skipped before the
        // expression is run.
        for (int32_t p = runStart; p < runEnd; p = text.moveIndex32(p, 1)) {
            const UChar32 c = text.char32At(p);
            if (p > runStart && c != u'\'') {
                // Inside a run of letters there is no word boundary, unless marks hide one.
                const UChar32 prev = text.char32At(text.moveIndex32(p, -1));
                if (prev != u'\'' && (U_GET_GC_MASK(prev) & U_GC_M_MASK) == 0) continue;
            }
            if (firstFolded(c) != repeat) continue;
            if (!couldRepeat(text, p, runEnd, next)) continue;
            if (m.lookingAt(p, status) && U_SUCCESS(status)) {
                const auto s = static_cast<int32_t>(m.start64(status));
                const auto e = static_cast<int32_t>(m.end64(status));
                if (U_FAILURE(status)) return std::nullopt;
                return patterns::Match{s, e};
            }
            if (U_FAILURE(status)) return std::nullopt;
        }
    }
    return std::nullopt;
}

void stuttersIn(UnicodeString& text, Search search) {
    static const auto pattern = patterns::compile(uR"(\b([A-Za-z']+)(\s+\1\b)+)");
    icu::RegexMatcher* m = patterns::fixedMatcher(pattern.get(), text);
    // Without a matcher the text stays as it is.
    if (m == nullptr) return;
    UErrorCode status = U_ZERO_ERROR;
    // Matches are found in the text as it was and never overlap, so rebuilding it left to right
    // gives what replacing them from the last to the first would.
    UnicodeString out;
    int32_t done = 0;
    bool any = false;
    for (;;) {
        std::optional<patterns::Match> found;
        if (search == Search::located) {
            found = nextStutter(*m, text, done);
        } else if (m->find(done, status) && U_SUCCESS(status)) {
            found = patterns::Match{static_cast<int32_t>(m->start64(status)),
                                    static_cast<int32_t>(m->end64(status))};
        }
        if (!found || U_FAILURE(status) || found->end <= found->start) break;
        // Group 1 is the first copy of the word, read from whichever search has just succeeded, so
        // nothing may use the matcher in between.
        const int32_t wordStart = m->start(1, status);
        const int32_t wordEnd = m->end(1, status);
        // Leaving here is harmless to the text, as it is not replaced until the end.
        if (U_FAILURE(status)) return;
        const UnicodeString word(text, wordStart, wordEnd - wordStart);
        out.append(text, done, found->start - done);
        // A listed double is copied exactly as spoken, repeats and spacing included; for other
        // words one copy stands for the whole run, so "the the the" gives "the" unless it is
        // listed.
        if (isLegitDouble(word))
            out.append(text, found->start, found->end - found->start);
        else
            out += word;
        done = found->end;
        any = true;
    }
    if (!any) return;
    out.append(text, done, text.length() - done);
    text = std::move(out);
}

// The word that follows decides: "its going" becomes "it's going" while "its colour" stays.
// Looking ahead without consuming leaves that word in place. The fixed replacements are in lower
// case and leave a sentence's capital to `capitalizeIn`. "then" and "of" are judged by the word
// before them instead, hence their different lead.
void homophonesIn(UnicodeString& text, Search search) {
    static const std::vector<Rule> rules = makeRules({
        {uR"(\bits\s+(?=(a|an|the|not|been|going|gonna|just|so|very|really|there|here|ok|okay|fine|good|bad|time|all|about|like|kind|actually|probably|never|always|only|still|already|too|getting|hard|easy|true|crazy|done|over|my|your|our|their|his|her|that|this|what|how|because|no|nothing|something|weird|cool|nice|great|late|early|\w+ing)\b))",
         u"it's ", u"its"},
        {uR"(\byour\s+(?=(welcome|right|wrong|going|gonna|doing|not|a|an|the|so|being|getting|done|sure|always|never|just|really|very|still|already|too|probably|kidding|correct|good|great|amazing|the best|on|in|at|here|there|making|telling|saying)\b))",
         u"you're ", u"your"},
        {uR"(\btheir\s+(?=(is|are|was|were|will be|has been|have been)\b))", u"there ", u"their"},
        {uR"(\bthere\s+(?=(own|car|house|team|company|phone|work|friends|parents|names?|way|money|account|website|app)\b))",
         u"their ", u"there"},
        {uR"(\b(more|less|better|worse|faster|slower|bigger|smaller|rather|other|higher|lower|cheaper|easier|harder)\s+then\b)",
         u"$1 than", u"then", Lead::wordAndSpaces},
        {uR"(\b(would|could|should|must|might)\s+of\b)", u"$1 have", u"of", Lead::wordAndSpaces},
        {uR"(\balot\b)", u"a lot", u"alot"},
        {uR"(\bwanna\b)", u"want to", u"wanna"},
        {uR"(\bgonna\b)", u"going to", u"gonna"},
    });
    replaceAll(rules, text, search);
}

// A list is assumed only once "number two" or "number 2" occurs, so a lone "number one" stays
// prose. With one and two in `numberWords`, " number one milk number two eggs " becomes "\n1.
// milk\n2. eggs ".
void numberedIn(UnicodeString& text, Search search) {
    static const Pattern trigger = patterns::make(uR"(\bnumber (two|2)\b)", u"number", Lead::none);
    static const std::vector<Rule> rules = [] {
        std::vector<Rule> rs;
        for (const auto& [word, value] : numberWords) {
            const std::string digits = std::to_string(value);
            // The group's parentheses are split over the two raw strings: the first ends with the
            // opening one, the second starts with the closing one, giving for instance "number
            // (three|3)".
            const std::string pattern =
                R"([,.]?\s*\bnumber ()" + std::string(word) + "|" + digits + R"()\b[,.:]?\s*)";
            // Kept in a variable because the pointer taken from its buffer is valid only while the
            // string lives.
            UnicodeString needs = toUnicode("number " + std::string(word) + "|number " + digits);
            rs.push_back(
                {patterns::make(toUnicode(pattern), u"number", Lead::spaces, needs.getTerminatedBuffer()),
                 toUnicode("\n" + digits + ". ")});
        }
        return rs;
    }();
    if (!contains(trigger, text, search)) return;
    replaceAll(rules, text, search);
}

void pronounIIn(UnicodeString& text, Search search) {
    static const Rule rule{patterns::make(uR"(\bi\b(?!\.)('m|'ll|'ve|'d)?)", u"i"), u"I$1"};
    patterns::replaceAll(rule, text, search);
}

void punctuationSpacingIn(UnicodeString& text, Search search) {
    // Order matters: the first rule pulls signs back to the word, and only then can the later ones
    // see them side by side. "hello , ." becomes "hello,." and then "hello.". A space is inserted
    // only before a letter, so "3.5" keeps its form.
    static const std::vector<Rule> rules = makeRules({
        {uR"([ \t]+([,.!?;:]))", u"$1", u"[,.!?;:]", Lead::spaces},
        {uR"(([,.!?;:])(?=[A-Za-z]))", u"$1 "},
        {uR"(([.!?])[.,]+)", u"$1"},
        {uR"(,([.!?]))", u"$1"},
        {uR"([ \t]*\n[ \t]*)", u"\n", u"\\n", Lead::spaces},
    });
    replaceAll(rules, text, search);
}

// `capital` stays set across spaces and quotes until a letter uses it or a digit clears it. In
// "3.5 km" the stop sets it and the 5 clears it, so "km" stays small. Whole clusters are raised,
// which keeps marks with their letter, and letters elsewhere are copied unchanged.
void capitalizeIn(UnicodeString& text) {
    const Clusters cs(text);
    UnicodeString out;
    bool capital = true;
    for (std::size_t k = 0; k < cs.size(); ++k) {
        const auto c = static_cast<char32_t>(cs.first(k));
        const bool letter = base::text::isLetter(c);
        if (letter && capital) {
            UnicodeString up(text, cs.begin(k), cs.end(k) - cs.begin(k));
            up.toUpper(icu::Locale::getRoot());
            out += up;
            capital = false;
            continue;
        }
        out.append(text, cs.begin(k), cs.end(k) - cs.begin(k));
        if (cs.isOneOf(k, sentenceEnds))
            capital = true;
        else if (letter || base::text::isNumber(c))
            capital = false;
    }
    // The clusters refer to `text`, so it may be replaced only now that they are done with.
    text = std::move(out);
}
bool isSpace(UChar32 c, base::text::Space set) {
    return base::text::isSpace(static_cast<char32_t>(c), set);
}

// Both ends move inwards by code point, and the text is copied only if something is cut. When all
// of it is white space, `end` reaches 0 and the result is empty.
void trimIn(UnicodeString& text, base::text::Space set) {
    int32_t end = text.length();
    while (end > 0) {
        const int32_t start = text.moveIndex32(end, -1);
        if (!isSpace(text.char32At(start), set)) break;
        end = start;
    }
    int32_t begin = 0;
    while (begin < end && isSpace(text.char32At(begin), set))
        begin = text.moveIndex32(begin, 1);
    if (begin > 0 || end < text.length()) text = UnicodeString(text, begin, end - begin);
}

void linesIn(UnicodeString& text) {
    using base::text::Space;
    trimIn(text, Space::whitespace);
    UnicodeString joined;
    int32_t start = 0;
    for (;;) {
        const int32_t lf = text.indexOf(u'\n', start);
        // The last line has no line feed after it and runs to the end of the text.
        UnicodeString line(text, start, (lf < 0 ? text.length() : lf) - start);
        trimIn(line, Space::whitespace);
        joined += line;
        if (lf < 0) break;
        joined += u'\n';
        start = lf + 1;
    }
    // One pass is not enough: four line feeds become three, and a second pass makes them two.
    // Trimming the lines beforehand matters, since a space between line feeds would hide the run.
    while (joined.indexOf(u"\n\n\n", 3, 0) >= 0)
        joined.findAndReplace(u"\n\n\n", u"\n\n");
    // Breaks at either end go as well, so a "new line" spoken last leaves nothing behind.
    trimIn(joined, Space::whitespaceAndNewlines);
    text = std::move(joined);
}

void endingIn(UnicodeString& text, Style style) {
    // Needed by the cases below, which all look at a last character; for an empty text `cs.size()
    // - 1` would wrap around.
    if (text.isEmpty()) return;
    switch (style) {
    case Style::prose: {
        const Clusters cs(text);
        const auto c = static_cast<char32_t>(cs.first(cs.size() - 1));
        // A stop is added only after a letter or number, so "done!" and a closing bracket stay as
        // they are.
        if (base::text::isLetter(c) || base::text::isNumber(c)) text += u'.';
        break;
    }
    case Style::chat: {
        if (text.charAt(text.length() - 1) != u'.') break;
        const UnicodeString before(text, 0, text.length() - 1);
        // The final stop goes only if no other sentence end comes before it: "Ok." becomes "Ok",
        // while "Yes. Fine." keeps both.
        bool oneSentence = true;
        for (const char16_t c : sentenceEnds)
            oneSentence = oneSentence && before.indexOf(c) < 0;
        if (oneSentence) text.truncate(text.length() - 1);
        break;
    }
    case Style::code:
        if (text.charAt(text.length() - 1) == u'.') text.truncate(text.length() - 1);
        break;
    }
}

// The order carries meaning. Commands come first so that corrections find real stops and line
// feeds; corrections come before fillers and stutters so that they count the words as spoken.
// Spacing is settled before capitals, and `linesIn` strips the padding so that `endingIn` sees the
// true last character. Line feeds in the input turn into spaces first, so they are not taken for
// spoken breaks.
std::string cleanWith(std::string_view input, Style style, const Vocab& vocab, Search search) {
    UnicodeString text = toUnicode(input);
    // 1. one line, padded with single spaces so every pattern sees a word boundary at each end
    text.findAndReplace(u"\n", u" ");
    text.insert(0, u' ');
    text += u' ';
    collapseSpacesIn(text);
    commandsIn(text, search);                     // 2
    retractionsIn(text, search);                  // 3
    replacementsIn(text, search);                 // 3
    fillersIn(text, search);                      // 4
    stuttersIn(text, search);                     // 5
    homophonesIn(text, search);                   // 6
    numberedIn(text, search);                     // 7
    vocab::applyIn(text, vocab, search);          // 8
    pronounIIn(text, search);                     // 9
    punctuationSpacingIn(text, search);           // 10
    if (style != Style::code) capitalizeIn(text); // 11
    linesIn(text);                                // 12
    endingIn(text, style);                        // 13
    return toUtf8(text);
}

// Runs one step over UTF-8 text.
template <typename Step> std::string run(std::string_view text, Step step) {
    // A step run alone gets neither the padding nor the final trim of `cleanWith`, so spaces at
    // the ends can remain and rules that need white space before a word do not match at the very
    // start.
    UnicodeString u = toUnicode(text);
    step(u);
    return toUtf8(u);
}

constexpr Search located = Search::located;

} // namespace

std::string_view rawValue(Style style) {
    switch (style) {
    case Style::prose:
        return "prose";
    case Style::chat:
        return "chat";
    case Style::code:
        return "code";
    }
    // Reached only by a value outside the enumerators.
    return "prose";
}

// Compares with `rawValue`, so the spelling lives in one place; the match is exact and "Prose"
// finds nothing. A new style must also join this list.
std::optional<Style> styleNamed(std::string_view raw) {
    for (const Style s : {Style::prose, Style::chat, Style::code})
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

std::string clean(std::string_view text, Style style, const Vocab& vocab) {
    return cleanWith(text, style, vocab, located);
}

// Runs the same chain without the locators' shortcuts in the steps above, so a locator that misses
// a match shows as a difference from `clean`.
std::string detail::cleanTryingEverywhere(std::string_view text, Style style, const Vocab& vocab) {
    return cleanWith(text, style, vocab, Search::everywhere);
}

std::string applyVocab(std::string_view text, const Vocab& vocab) {
    return run(text, [&](UnicodeString& u) { vocab::applyIn(u, vocab, located); });
}

std::vector<std::string> words(std::string_view text) {
    const UnicodeString u = toUnicode(text);
    const Clusters cs(u);
    std::vector<std::string> out;
    int32_t start = -1;
    // Goes one past the last cluster so that a word at the very end is still closed; `begin` is
    // valid there and gives the text's length. "don't re-run 3.5" yields four words: "don't",
    // "re-run", "3" and "5".
    for (std::size_t k = 0; k <= cs.size(); ++k) {
        bool inWord = false;
        if (k < cs.size()) {
            const auto c = static_cast<char32_t>(cs.first(k));
            inWord = base::text::isLetter(c) || base::text::isNumber(c) || cs.isOneOf(k, u"'-");
        }
        if (inWord) {
            if (start < 0) start = cs.begin(k);
        } else if (start >= 0) {
            out.push_back(toUtf8(UnicodeString(u, start, cs.begin(k) - start)));
            start = -1;
        }
    }
    return out;
}

std::string collapseSpaces(std::string_view text) {
    return run(text, collapseSpacesIn);
}
std::string commands(std::string_view text) {
    return run(text, [](UnicodeString& u) { commandsIn(u, located); });
}
// Keeps the order of `cleanWith`: whole sentences are taken back before single words are replaced.
// The result can begin with a space, as "meet me at five no wait six" shows: " meet me at six".
std::string corrections(std::string_view text) {
    return run(text, [](UnicodeString& u) {
        retractionsIn(u, located);
        replacementsIn(u, located);
    });
}
// A dropped opening word leaves one space, so "so we go" comes back as " we go".
std::string fillers(std::string_view text) {
    return run(text, [](UnicodeString& u) { fillersIn(u, located); });
}
std::string stutters(std::string_view text) {
    return run(text, [](UnicodeString& u) { stuttersIn(u, located); });
}
std::string homophones(std::string_view text) {
    return run(text, [](UnicodeString& u) { homophonesIn(u, located); });
}
// Without a "number two" or "number 2" no rule is applied.
std::string numbered(std::string_view text) {
    return run(text, [](UnicodeString& u) { numberedIn(u, located); });
}
std::string pronounI(std::string_view text) {
    return run(text, [](UnicodeString& u) { pronounIIn(u, located); });
}
std::string punctuationSpacing(std::string_view text) {
    return run(text, [](UnicodeString& u) { punctuationSpacingIn(u, located); });
}
// Takes no `Search`, as it walks clusters rather than patterns; the first letter of the text
// counts as a sentence start unless a digit precedes it.
std::string capitalize(std::string_view text) {
    return run(text, capitalizeIn);
}

} // namespace Polish
