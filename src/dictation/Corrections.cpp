/*
 * Finds the words a user changed in pasted text by sliding a window of the same word count over
 * the field and comparing word by word, ignoring case. The window with the fewest differences wins
 * if it is close enough, and its differing words become the pairs. For "meet anna at noon" in the
 * field "ok meet Hanna at noon", the first window differs in four places and is refused; the
 * second gives (anna, Hanna).
 */
#include "dictation/Corrections.h"

#include "base/Text.h"
#include "dictation/Polish.h"

namespace Polish {

std::vector<std::pair<std::string, std::string>> corrections(std::string_view inserted,
                                                             std::string_view now) {
    const std::vector<std::string> said = words(inserted);
    const std::vector<std::string> field = words(now);
    const std::size_t n = said.size();
    // A field with fewer words than were pasted has no full window to compare.
    if (n < 3 || field.size() < n) return {};
    std::vector<std::string> saidLow, fieldLow;
    for (const auto& w : said)
        saidLow.push_back(base::text::lower(w));
    for (const auto& w : field)
        fieldLow.push_back(base::text::lower(w));

    std::vector<std::pair<std::string, std::string>> best;
    bool found = false;
    for (std::size_t start = 0; start + n <= field.size(); ++start) {
        std::vector<std::pair<std::string, std::string>> pairs;
        // Four differences already rule a window out, so the comparison stops there.
        for (std::size_t k = 0; k < n && pairs.size() < 4; ++k)
            if (saidLow[k] != fieldLow[start + k]) pairs.emplace_back(said[k], field[start + k]);
        // The pasted text still stands unchanged: nothing was corrected.
        if (pairs.empty()) return {};
        // A matching first or last word ties the window to the pasted text.
        const bool anchored = fieldLow[start] == saidLow[0] || fieldLow[start + n - 1] == saidLow[n - 1];
        // One change in three words (0.33) passes, two in five (0.4) do not, and beyond nine words
        // the cap of three decides.
        const bool candidate = pairs.size() <= 3 && double(pairs.size()) / double(n) <= 0.34 && anchored;
        // Strictly fewer, so the earlier of two equal windows stays.
        if (candidate && (!found || pairs.size() < best.size())) {
            best = std::move(pairs);
            found = true;
        }
    }
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [s, t] : best) {
        const std::string sl = base::text::lower(s), tl = base::text::lower(t);
        // Skips pairs where one word begins the other, such as "note" and "notes", which is also
        // how a half-typed word looks, and replacements of a single character.
        if (sl.rfind(tl, 0) == 0 || tl.rfind(sl, 0) == 0 || base::text::graphemeCount(t) == 1) continue;
        out.emplace_back(std::move(s), std::move(t));
    }
    return out;
}

} // namespace Polish
