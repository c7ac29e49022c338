/*
 * Works out the text, voice level, hints, style, vocabulary and counter key for a take. The public
 * functions depend on their arguments and fixed tables alone; they keep no state and do not call
 * one another, so they need no order of calls.
 */
#include "dictation/TakeRules.h"

#include "base/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>

namespace TakeRules {

namespace {

// Identifiers are compared whole and with case. Keep the array size equal to the number of
// entries: a spare slot would be an empty view and would match an empty bundle identifier.
constexpr std::array<std::string_view, 7> chatApps{
    "com.tinyspeck.slackmacgap", "com.apple.MobileSMS",  "com.hnc.Discord",     "net.whatsapp.WhatsApp",
    "ru.keepcoder.Telegram",     "com.microsoft.teams2", "com.facebook.archon",
};
constexpr std::array<std::string_view, 5> codeApps{
    "com.apple.Terminal",   "com.googlecode.iterm2",  "com.mitchellh.ghostty",
    "dev.warp.Warp-Stable", "com.github.wez.wezterm",
};

// Testing the last byte is enough: the six marks are ASCII, and no byte of a multi-byte UTF-8
// character can equal one.
bool endsWithPause(std::string_view s) {
    return !s.empty() && std::string_view(".!?,;:").find(s.back()) != std::string_view::npos;
}

} // namespace

// "hello " and " world" give "hello. world"; "hello," and "world" give "hello, world". A blank
// side adds no separator.
std::string join(std::string_view first, std::string_view second) {
    const std::string a = base::text::trimSpacesAndTabs(first);
    const std::string b = base::text::trimSpacesAndTabs(second);
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + (endsWithPause(a) ? " " : ". ") + b;
}

double level(const float* samples, std::size_t frames) {
    if (samples == nullptr || frames == 0) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < frames; i += 4)
        sum += double(samples[i]) * double(samples[i]);
    // Under four frames the loop still reads sample 0, so the divisor is 1 where frames / 4 would
    // be 0.
    const std::size_t used = frames < 4 ? 1 : frames / 4;
    // A steady amplitude of 0.05 gives 0.05 * 14 = 0.7; anything above about 0.071 reaches the
    // ceiling.
    const double v = std::sqrt(sum / double(used)) * levelGain;
    // NaN needs its own test: it compares false with the floor and would pass through std::min
    // unchanged.
    if (std::isnan(v) || v < levelFloor) return levelFloor;
    return std::min(v, levelCeiling);
}

bool startedOver(std::string_view previous, std::string_view next, bool final) {
    if (final) return false;
    const std::string prev = base::text::lower(previous);
    const std::string now = base::text::lower(next);
    const std::size_t prevCount = base::text::graphemeCount(prev);
    if (prevCount < 13) return false;
    // Integer division sets the bound: a previous text of 13 characters gives 6, so the new one
    // may have at most 5.
    if (base::text::graphemeCount(now) >= prevCount / 2) return false;
    // After "send the report today", "and then" is a restart, while "send the" is only a shortened
    // partial because its first six characters still match. An empty partial has an empty head,
    // which matches too, so it is no restart.
    const std::string head = base::text::graphemePrefix(now, 6);
    return !prev.starts_with(head);
}

std::vector<std::string> hints(const std::vector<std::string>& words,
                               const std::map<std::string, std::string>& learned) {
    std::vector<std::string> out(words.begin(), words.end());
    std::set<std::string> seen;
    for (const auto& [heard, typed] : learned)
        if (seen.insert(typed).second) out.push_back(typed);
    // The cut falls on the learned values first: 90 words and 20 distinct learned values keep all
    // the words and ten of the values.
    if (out.size() > hintLimit) out.resize(hintLimit);
    return out;
}

// The identifier lists win over `kind`, which decides only for apps in neither list.
Polish::Style style(std::string_view bundleID, platform::AppKind kind) {
    if (std::find(chatApps.begin(), chatApps.end(), bundleID) != chatApps.end()) return Polish::Style::chat;
    if (std::find(codeApps.begin(), codeApps.end(), bundleID) != codeApps.end()) return Polish::Style::code;
    if (kind == platform::AppKind::terminal) return Polish::Style::code;
    return Polish::Style::prose;
}

Polish::Vocab vocabulary(const std::map<std::string, std::string>& learned,
                         const std::vector<std::string>& words) {
    Polish::Vocab v(learned.begin(), learned.end());
    for (const auto& w : words)
        if (w.find(' ') == std::string::npos) v[base::text::lower(w)] = w;
    return v;
}

std::string wordsKey(int year, int month, int day) {
    char date[16];
    // Zero padding fixes the width, so 2025, 3, 7 ends in "2025-03-07" and keys sort by date. The
    // ten characters and the terminator fit in the buffer.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    return std::string("tulo.dictation.words.") + date;
}

} // namespace TakeRules
