#include "dictation/PolishVocab.h"

#include "base/IcuText.h"
#include "base/Text.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unicode/regex.h>
#include <vector>

namespace Polish::vocab {
namespace {

using icu::UnicodeString;

using base::icutext::toUnicode;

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

// All keys of a vocabulary in one alternation, longest first, so one pass over the text never
// matches inside a value it has just written. Which key matched is told by trying the keys'
// own patterns at the match, in the same order (capture groups for hundreds of keys would make
// every attempt copy them all).
struct VocabPattern {
    std::shared_ptr<const icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    std::vector<std::shared_ptr<const icu::RegexPattern>> keys;  // "\b" + key + "\b", in order
    std::vector<std::unique_ptr<icu::RegexMatcher>> keyMatchers; // made when first needed
    std::vector<UnicodeString> replacements;                     // the values, escaped
    std::u16string firstUnits;                                   // of each folded key
};

// The first code unit of the case folding of the character at `i`.
char16_t foldedFirstUnit(const UnicodeString& text, int32_t i) {
    const char16_t c = text.charAt(i);
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    UnicodeString f(text.char32At(i));
    f.foldCase(U_FOLD_CASE_DEFAULT);
    return f.isEmpty() ? c : f.charAt(0);
}

bool isAsciiWord(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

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
        const UnicodeString key = toUnicode(*entries[i].key);
        const UnicodeString literal = literalPattern(key);
        if (i > 0) p += u'|';
        p += literal;
        vp.keys.push_back(patterns::compile(UnicodeString(u"\\b") + literal + u"\\b"));
        vp.replacements.push_back(literalReplacement(toUnicode(*entries[i].value)));
        vp.firstUnits += foldedFirstUnit(key, 0);
    }
    p += u")\\b";
    vp.pattern = patterns::compile(p);
    vp.keyMatchers.resize(vp.keys.size());
    if (vp.pattern) {
        UErrorCode status = U_ZERO_ERROR;
        vp.matcher.reset(vp.pattern->matcher(status));
        if (U_FAILURE(status)) vp.matcher.reset();
    }
    return vp;
}

// The same vocabulary comes twice per take (the tidy, then again after the model) and stays
// the same from take to take, so its patterns are kept per thread.
VocabPattern& cachedVocabPattern(const Vocab& vocab) {
    struct Cache {
        Vocab vocab;
        VocabPattern pattern;
        bool filled = false;
    };
    thread_local Cache cache;
    if (!cache.filled || cache.vocab != vocab) {
        cache.pattern = vocabPattern(vocab);
        cache.vocab = vocab;
        cache.filled = true;
    }
    return cache.pattern;
}

// The index of the first key that matches at `start`, or none.
std::optional<std::size_t> matchedKey(VocabPattern& vp, const UnicodeString& text, int32_t start) {
    const char16_t first = foldedFirstUnit(text, start);
    for (std::size_t i = 0; i < vp.keys.size(); ++i) {
        if (vp.firstUnits[i] != first || !vp.keys[i]) continue;
        UErrorCode status = U_ZERO_ERROR;
        auto& m = vp.keyMatchers[i];
        if (!m) {
            m.reset(vp.keys[i]->matcher(status));
            if (U_FAILURE(status)) {
                m.reset();
                continue;
            }
        }
        m->reset(text);
        if (m->lookingAt(start, status) && U_SUCCESS(status)) return i;
    }
    return std::nullopt;
}

} // namespace

void applyIn(UnicodeString& text, const Vocab& vocab, patterns::Search search) {
    using patterns::Search;
    if (vocab.empty() || text.isEmpty()) return;
    VocabPattern& vp = cachedVocabPattern(vocab);
    if (!vp.matcher) return;
    icu::RegexMatcher& m = *vp.matcher;
    m.reset(text);
    UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    bool any = false;
    if (search == Search::everywhere) {
        while (m.find(status) && U_SUCCESS(status)) {
            const auto key = matchedKey(vp, text, static_cast<int32_t>(m.start64(status)));
            if (!key) return;
            m.appendReplacement(out, vp.replacements[*key], status);
            any = true;
        }
        if (U_FAILURE(status) || !any) return;
        m.appendTail(out);
        text = std::move(out);
        return;
    }
    // A key can only begin where its folded first character stands and a word boundary can be
    // (never between two ASCII word characters).
    int32_t done = 0;
    const int32_t n = text.length();
    for (int32_t p = 0; p < n;) {
        const bool candidate = vp.firstUnits.find(foldedFirstUnit(text, p)) != std::u16string::npos &&
                               !(p > 0 && isAsciiWord(text.charAt(p - 1)) && isAsciiWord(text.charAt(p)));
        if (candidate && m.lookingAt(p, status) && U_SUCCESS(status)) {
            const auto start = static_cast<int32_t>(m.start64(status));
            const auto end = static_cast<int32_t>(m.end64(status));
            const auto key = matchedKey(vp, text, start);
            if (U_FAILURE(status) || !key || end <= start) return;
            out.append(text, done, start - done);
            patterns::appendExpanded(vp.replacements[*key], m, text, out);
            done = end;
            any = true;
            p = end;
            continue;
        }
        if (U_FAILURE(status)) return;
        p = text.moveIndex32(p, 1);
    }
    if (!any) return;
    out.append(text, done, n - done);
    text = std::move(out);
}

} // namespace Polish::vocab
