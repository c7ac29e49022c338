#include "dictation/Polish.h"

#include "base/Text.h"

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

UnicodeString toUnicode(std::string_view s) {
    return UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Patterns

std::unique_ptr<icu::RegexPattern> compile(const UnicodeString& pattern) {
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> p(
        icu::RegexPattern::compile(pattern, UREGEX_CASE_INSENSITIVE, where, status));
    if (U_FAILURE(status)) return nullptr;
    return p;
}

struct Rule {
    std::unique_ptr<icu::RegexPattern> pattern;
    UnicodeString replacement;
};

struct RuleText {
    const char16_t* pattern;
    const char16_t* replacement;
};

std::vector<Rule> makeRules(std::initializer_list<RuleText> texts) {
    std::vector<Rule> rules;
    rules.reserve(texts.size());
    for (const auto& t : texts)
        rules.push_back({compile(UnicodeString(t.pattern)), UnicodeString(t.replacement)});
    return rules;
}

// A matcher of `pattern` over `text`; null when ICU cannot make one (then the step changes nothing).
std::unique_ptr<icu::RegexMatcher> matcher(const icu::RegexPattern* pattern, const UnicodeString& text) {
    if (pattern == nullptr) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
    if (U_FAILURE(status)) return nullptr;
    return m;
}

void replaceAll(const Rule& rule, UnicodeString& text) {
    auto m = matcher(rule.pattern.get(), text);
    if (!m) return;
    UErrorCode status = U_ZERO_ERROR;
    UnicodeString out = m->replaceAll(rule.replacement, status);
    m.reset();
    if (U_SUCCESS(status)) text = std::move(out);
}

void replaceAll(const std::vector<Rule>& rules, UnicodeString& text) {
    for (const auto& r : rules)
        replaceAll(r, text);
}

bool contains(const icu::RegexPattern* pattern, const UnicodeString& text) {
    auto m = matcher(pattern, text);
    if (!m) return false;
    UErrorCode status = U_ZERO_ERROR;
    return m->find(0, status) && U_SUCCESS(status);
}

// ---------------------------------------------------------------------------------------------
// User-perceived characters

// One character break iterator per thread; making one costs far more than using it.
icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> bi(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(bi) : nullptr;
    }();
    return it.get();
}

// The cluster boundaries of a text: 0, each break, length.
struct Clusters {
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
            for (int32_t p = bi->next(); p != icu::BreakIterator::DONE; p = bi->next())
                bounds.push_back(p);
        }
        if (bounds.back() != s.length()) bounds.push_back(s.length());
    }

    std::size_t size() const { return bounds.size() - 1; }
    int32_t begin(std::size_t k) const { return bounds[k]; }
    int32_t end(std::size_t k) const { return bounds[k + 1]; }
    UChar32 first(std::size_t k) const { return text.char32At(bounds[k]); }
    // Is cluster k exactly one of the (BMP) characters in `set`?
    bool isOneOf(std::size_t k, std::u16string_view set) const {
        return end(k) - begin(k) == 1 && set.find(text.charAt(begin(k))) != std::u16string_view::npos;
    }
};

constexpr std::u16string_view sentenceEnds = u".!?\n";

// Pieces of `s` between single spaces (user-perceived), empty pieces dropped.
std::vector<UnicodeString> splitAtSpaces(const UnicodeString& s) {
    std::vector<UnicodeString> pieces;
    const Clusters cs(s);
    int32_t start = 0;
    for (std::size_t k = 0; k <= cs.size(); ++k) {
        if (k < cs.size() && !cs.isOneOf(k, u" ")) continue;
        const int32_t stop = k < cs.size() ? cs.begin(k) : s.length();
        if (stop > start) pieces.emplace_back(s, start, stop - start);
        if (k < cs.size()) start = cs.end(k);
    }
    return pieces;
}

UnicodeString join(const std::vector<UnicodeString>& pieces, std::size_t count) {
    UnicodeString out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += u' ';
        out += pieces[i];
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Steps

void collapseSpacesIn(UnicodeString& text) {
    if (text.indexOf(u"  ", 2, 0) < 0) return;
    UnicodeString out;
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t c = text.charAt(i);
        if (c == u' ' && i > 0 && text.charAt(i - 1) == u' ') continue;
        out += c;
    }
    text = std::move(out);
}

void commandsIn(UnicodeString& text) {
    static const std::vector<Rule> rules = makeRules({
        {uR"([,.]?\s*\bnew paragraph\b[,.]?\s*)", u"\n\n"},
        {uR"([,.]?\s*\b(new|next) line\b[,.]?\s*)", u"\n"},
        {uR"([,.]?\s*\b(bullet point|next bullet|new bullet)\b[,.:]?\s*)", u"\n- "},
        {uR"(\s*\bquestion mark\b)", u"?"},
        {uR"(\s*\bexclamation (mark|point)\b)", u"!"},
        {uR"(\s*\bfull stop\b)", u"."},
        {uR"(\s+\bperiod\s*$)", u"."},
        {uR"(\s+\bcomma\b)", u","},
        {uR"(\s*\bsemicolon\b)", u";"},
        {uR"(\s+\bcolon\b)", u":"},
    });
    replaceAll(rules, text);
}

// "scratch that" and friends take back the sentence they end, or the finished sentence they
// follow.
void retractionsIn(UnicodeString& text) {
    static const auto pattern = compile(
        uR"(\b(scratch that|delete that|strike that|cut that( out)?|never ?mind( that)?|forget that)\b[,.!]?)");
    for (;;) {
        auto m = matcher(pattern.get(), text);
        if (!m) return;
        UErrorCode status = U_ZERO_ERROR;
        if (!m->find(0, status) || U_FAILURE(status)) return;
        const int32_t start = m->start(status);
        const int32_t end = m->end(status);
        m.reset();
        if (U_FAILURE(status) || end <= start) return;

        const UnicodeString before(text, 0, start);
        const Clusters cs(before);
        std::size_t k = cs.size(); // clusters [0, k) stay
        while (k > 0 && cs.isOneOf(k - 1, u" ,.!?"))
            --k;
        while (k > 0 && !cs.isOneOf(k - 1, sentenceEnds))
            --k;
        const int32_t cut = cs.bounds[k];

        UnicodeString next(text, 0, cut);
        next += u' ';
        next.append(text, end, text.length() - end);
        text = std::move(next);
    }
}

// "<words> no wait <new words>": the new words take the place of as many words before the
// marker (all of the sentence when there are more new words, or none).
void replacementsIn(UnicodeString& text) {
    static const auto patterns = [] {
        std::vector<std::unique_ptr<icu::RegexPattern>> ps;
        for (const auto marker : markers) {
            UnicodeString p(u"[,.]?\\s*\\b");
            for (const char c : marker) {
                if (c == ' ')
                    p += uR"([,\s]+)";
                else
                    p += static_cast<char16_t>(c);
            }
            p += uR"(\b[,.]?\s*)";
            ps.push_back(compile(p));
        }
        return ps;
    }();
    for (const auto& pattern : patterns) {
        for (;;) {
            auto m = matcher(pattern.get(), text);
            if (!m) break;
            UErrorCode status = U_ZERO_ERROR;
            if (!m->find(0, status) || U_FAILURE(status)) break;
            const int32_t start = m->start(status);
            const int32_t end = m->end(status);
            m.reset();
            if (U_FAILURE(status) || end <= start) break;

            const UnicodeString before(text, 0, start);
            const UnicodeString after(text, end);

            const Clusters ac(after);
            std::size_t stop = 0;
            while (stop < ac.size() && !ac.isOneOf(stop, u".!?,\n"))
                ++stop;
            const auto spoken = splitAtSpaces(UnicodeString(after, 0, ac.bounds[stop]));

            const Clusters bc(before);
            std::size_t sentence = bc.size();
            while (sentence > 0 && !bc.isOneOf(sentence - 1, sentenceEnds))
                --sentence;
            const int32_t sentenceStart = bc.bounds[sentence];
            const auto tail = splitAtSpaces(UnicodeString(before, sentenceStart));

            std::size_t keep = 0;
            if (!spoken.empty() && tail.size() >= spoken.size()) keep = tail.size() - spoken.size();

            UnicodeString next(before, 0, sentenceStart);
            next += u' ';
            next += join(tail, keep);
            next += u' ';
            next += after;
            collapseSpacesIn(next);
            text = std::move(next);
        }
    }
}

void fillersIn(UnicodeString& text) {
    static const std::vector<Rule> rules = makeRules({
        {uR"(,\s*(you know|i mean|like|basically|literally|kind of|sort of)\s*,)", u" "},
        {uR"((^|[.!?]\s+|^\s*)(you know|i mean|basically|literally),?\s+)", u"$1"},
        {uR"([,\s]+(you know|or whatever|and stuff|so yeah)\s*(?=[.!?]|\s*$))", u""},
        {uR"((^|[\s,])(um+|uh+|uhm+|erm+|hmm+|mm+|ah+)\b[,.]?(?=\s|$))", u"$1"},
        {uR"(^\s*(so|okay so|ok so|well)\b,?\s+)", u" "},
        {uR"(([.!?]\s+)(so|okay so|ok so|well)\s*,\s+)", u"$1"},
        {uR"(,\s*,)", u","},
        {uR"(^\s*,\s*)", u" "},
    });
    replaceAll(rules, text);
    collapseSpacesIn(text);
}

bool isLegitDouble(const UnicodeString& word) {
    UnicodeString lower(word);
    lower.toLower(icu::Locale::getRoot());
    const std::string w = toUtf8(lower);
    return std::find(legitDoubles.begin(), legitDoubles.end(), w) != legitDoubles.end();
}

void stuttersIn(UnicodeString& text) {
    static const auto pattern = compile(uR"(\b([A-Za-z']+)(\s+\1\b)+)");
    auto m = matcher(pattern.get(), text);
    if (!m) return;
    // Matches are found in the text as it was and never overlap, so rebuilding it left to right
    // gives what replacing them from the last to the first would.
    UnicodeString out;
    int32_t done = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (m->find(status) && U_SUCCESS(status)) {
        const int32_t start = m->start(status);
        const int32_t end = m->end(status);
        const int32_t wordStart = m->start(1, status);
        const int32_t wordEnd = m->end(1, status);
        if (U_FAILURE(status)) return;
        const UnicodeString word(text, wordStart, wordEnd - wordStart);
        out.append(text, done, start - done);
        if (isLegitDouble(word))
            out.append(text, start, end - start);
        else
            out += word;
        done = end;
    }
    if (U_FAILURE(status)) return;
    if (done == 0 && out.isEmpty()) return;
    out.append(text, done, text.length() - done);
    m.reset();
    text = std::move(out);
}

void homophonesIn(UnicodeString& text) {
    static const std::vector<Rule> rules = makeRules({
        {uR"(\bits\s+(?=(a|an|the|not|been|going|gonna|just|so|very|really|there|here|ok|okay|fine|good|bad|time|all|about|like|kind|actually|probably|never|always|only|still|already|too|getting|hard|easy|true|crazy|done|over|my|your|our|their|his|her|that|this|what|how|because|no|nothing|something|weird|cool|nice|great|late|early|\w+ing)\b))",
         u"it's "},
        {uR"(\byour\s+(?=(welcome|right|wrong|going|gonna|doing|not|a|an|the|so|being|getting|done|sure|always|never|just|really|very|still|already|too|probably|kidding|correct|good|great|amazing|the best|on|in|at|here|there|making|telling|saying)\b))",
         u"you're "},
        {uR"(\btheir\s+(?=(is|are|was|were|will be|has been|have been)\b))", u"there "},
        {uR"(\bthere\s+(?=(own|car|house|team|company|phone|work|friends|parents|names?|way|money|account|website|app)\b))",
         u"their "},
        {uR"(\b(more|less|better|worse|faster|slower|bigger|smaller|rather|other|higher|lower|cheaper|easier|harder)\s+then\b)",
         u"$1 than"},
        {uR"(\b(would|could|should|must|might)\s+of\b)", u"$1 have"},
        {uR"(\balot\b)", u"a lot"},
        {uR"(\bwanna\b)", u"want to"},
        {uR"(\bgonna\b)", u"going to"},
    });
    replaceAll(rules, text);
}

void numberedIn(UnicodeString& text) {
    static const auto trigger = compile(uR"(\bnumber (two|2)\b)");
    static const std::vector<Rule> rules = [] {
        std::vector<Rule> rs;
        for (const auto& [word, value] : numberWords) {
            const std::string digits = std::to_string(value);
            const std::string pattern =
                R"([,.]?\s*\bnumber ()" + std::string(word) + "|" + digits + R"()\b[,.:]?\s*)";
            rs.push_back({compile(toUnicode(pattern)), toUnicode("\n" + digits + ". ")});
        }
        return rs;
    }();
    if (!contains(trigger.get(), text)) return;
    replaceAll(rules, text);
}

// Escapes every pattern metacharacter of a key, one by one: quoting the whole key would break
// on a key that holds the closing quote.
UnicodeString literalPattern(const UnicodeString& key) {
    UnicodeString out;
    for (int32_t i = 0; i < key.length(); ++i) {
        const char16_t c = key.charAt(i);
        const bool asciiPunct = c < 0x80 && c > 0x20 && c != 0x7F && !(c >= u'0' && c <= u'9') &&
                                !(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z');
        if (asciiPunct) out += u'\\';
        out += c;
    }
    return out;
}

UnicodeString literalReplacement(const UnicodeString& value) {
    UnicodeString out;
    for (int32_t i = 0; i < value.length(); ++i) {
        const char16_t c = value.charAt(i);
        if (c == u'\\' || c == u'$') out += u'\\';
        out += c;
    }
    return out;
}

// All keys of a vocabulary in one alternation, longest first, each in a group of its own so a
// match tells which key it was.
struct VocabPattern {
    std::unique_ptr<icu::RegexPattern> pattern;
    std::vector<UnicodeString> replacements; // by group number - 1
};

VocabPattern vocabPattern(const Vocab& vocab) {
    struct Entry {
        std::size_t length;
        const std::string* key;
        const std::string* value;
    };
    std::vector<Entry> entries;
    entries.reserve(vocab.size());
    for (const auto& [key, value] : vocab) {
        if (key.empty()) continue;
        entries.push_back({base::text::graphemeCount(key), &key, &value});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.length > b.length; });

    VocabPattern vp;
    if (entries.empty()) return vp;
    UnicodeString p(u"\\b(?:");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) p += u'|';
        p += u'(';
        p += literalPattern(toUnicode(*entries[i].key));
        p += u')';
        vp.replacements.push_back(literalReplacement(toUnicode(*entries[i].value)));
    }
    p += u")\\b";
    vp.pattern = compile(p);
    return vp;
}

void applyVocabIn(UnicodeString& text, const Vocab& vocab) {
    if (vocab.empty() || text.isEmpty()) return;
    const VocabPattern vp = vocabPattern(vocab);
    auto m = matcher(vp.pattern.get(), text);
    if (!m) return;
    UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    bool any = false;
    while (m->find(status) && U_SUCCESS(status)) {
        const int32_t groups = m->groupCount();
        for (int32_t g = 1; g <= groups; ++g) {
            if (m->start(g, status) < 0) continue;
            m->appendReplacement(out, vp.replacements[static_cast<std::size_t>(g - 1)], status);
            any = true;
            break;
        }
        if (U_FAILURE(status)) return;
    }
    if (U_FAILURE(status) || !any) return;
    m->appendTail(out);
    m.reset();
    text = std::move(out);
}

void pronounIIn(UnicodeString& text) {
    static const Rule rule{compile(uR"(\bi\b(?!\.)('m|'ll|'ve|'d)?)"), u"I$1"};
    replaceAll(rule, text);
}

void punctuationSpacingIn(UnicodeString& text) {
    static const std::vector<Rule> rules = makeRules({
        {uR"([ \t]+([,.!?;:]))", u"$1"},
        {uR"(([,.!?;:])(?=[A-Za-z]))", u"$1 "},
        {uR"(([.!?])[.,]+)", u"$1"},
        {uR"(,([.!?]))", u"$1"},
        {uR"([ \t]*\n[ \t]*)", u"\n"},
    });
    replaceAll(rules, text);
}

void capitalizeIn(UnicodeString& text) {
    const Clusters cs(text);
    UnicodeString out;
    bool capital = true;
    for (std::size_t k = 0; k < cs.size(); ++k) {
        const UnicodeString cluster(text, cs.begin(k), cs.end(k) - cs.begin(k));
        const auto c = static_cast<char32_t>(cs.first(k));
        const bool letter = base::text::isLetter(c);
        if (letter && capital) {
            UnicodeString up(cluster);
            up.toUpper(icu::Locale::getRoot());
            out += up;
            capital = false;
            continue;
        }
        out += cluster;
        if (cs.isOneOf(k, sentenceEnds))
            capital = true;
        else if (letter || base::text::isNumber(c))
            capital = false;
    }
    text = std::move(out);
}

bool isSpace(UChar32 c, base::text::Space set) {
    return base::text::isSpace(static_cast<char32_t>(c), set);
}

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
        UnicodeString line(text, start, (lf < 0 ? text.length() : lf) - start);
        trimIn(line, Space::whitespace);
        joined += line;
        if (lf < 0) break;
        joined += u'\n';
        start = lf + 1;
    }
    while (joined.indexOf(u"\n\n\n", 3, 0) >= 0)
        joined.findAndReplace(u"\n\n\n", u"\n\n");
    trimIn(joined, Space::whitespaceAndNewlines);
    text = std::move(joined);
}

void endingIn(UnicodeString& text, Style style) {
    if (text.isEmpty()) return;
    switch (style) {
    case Style::prose: {
        const Clusters cs(text);
        const auto c = static_cast<char32_t>(cs.first(cs.size() - 1));
        if (base::text::isLetter(c) || base::text::isNumber(c)) text += u'.';
        break;
    }
    case Style::chat: {
        if (text.charAt(text.length() - 1) != u'.') break;
        const UnicodeString before(text, 0, text.length() - 1);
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

// Runs one step over UTF-8 text.
template <typename Step> std::string run(std::string_view text, Step step) {
    UnicodeString u = toUnicode(text);
    step(u);
    return toUtf8(u);
}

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
    return "prose";
}

std::optional<Style> styleNamed(std::string_view raw) {
    for (const Style s : {Style::prose, Style::chat, Style::code})
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

std::string clean(std::string_view input, Style style, const Vocab& vocab) {
    UnicodeString text = toUnicode(input);
    // 1. one line, padded with single spaces so every pattern sees a word boundary at each end
    text.findAndReplace(u"\n", u" ");
    text.insert(0, u' ');
    text += u' ';
    collapseSpacesIn(text);
    commandsIn(text);                             // 2
    retractionsIn(text);                          // 3
    replacementsIn(text);                         // 3
    fillersIn(text);                              // 4
    stuttersIn(text);                             // 5
    homophonesIn(text);                           // 6
    numberedIn(text);                             // 7
    applyVocabIn(text, vocab);                    // 8
    pronounIIn(text);                             // 9
    punctuationSpacingIn(text);                   // 10
    if (style != Style::code) capitalizeIn(text); // 11
    linesIn(text);                                // 12
    endingIn(text, style);                        // 13
    return toUtf8(text);
}

std::string applyVocab(std::string_view text, const Vocab& vocab) {
    return run(text, [&](UnicodeString& u) { applyVocabIn(u, vocab); });
}

std::vector<std::string> words(std::string_view text) {
    const UnicodeString u = toUnicode(text);
    const Clusters cs(u);
    std::vector<std::string> out;
    int32_t start = -1;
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
    return run(text, commandsIn);
}
std::string corrections(std::string_view text) {
    return run(text, [](UnicodeString& u) {
        retractionsIn(u);
        replacementsIn(u);
    });
}
std::string fillers(std::string_view text) {
    return run(text, fillersIn);
}
std::string stutters(std::string_view text) {
    return run(text, stuttersIn);
}
std::string homophones(std::string_view text) {
    return run(text, homophonesIn);
}
std::string numbered(std::string_view text) {
    return run(text, numberedIn);
}
std::string pronounI(std::string_view text) {
    return run(text, pronounIIn);
}
std::string punctuationSpacing(std::string_view text) {
    return run(text, punctuationSpacingIn);
}
std::string capitalize(std::string_view text) {
    return run(text, capitalizeIn);
}

} // namespace Polish
