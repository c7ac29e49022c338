/*
 * Runs a copied text through a fixed order of checks and returns the first answer. The text is
 * sanitized and trimmed first; empty, overlong and card-number texts get no answer, and a setup
 * prefix is answered ahead of the card checks. The detectors for short texts run only up to the
 * short limit, then link, JSON and text statistics have their turn. Both card checks share one
 * length rule and one checksum, and no state is kept between calls.
 */
#include "capture/ClipDecoder.h"

#include "base/Text.h"
#include "capture/Numeric.h"

#include <string>
#include <vector>

namespace text = base::text;

namespace ClipDecoder {
namespace {

constexpr std::size_t longTextLimit = 20000;
constexpr std::size_t shortTextLimit = 80;
constexpr std::string_view setupPrefix = "tulo1:";

// Luhn over whole-number digit values, rightmost first.
bool luhn(const std::vector<int>& digits) {
    int sum = 0;
    int position = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++position) {
        int v = *it;
        // Every second digit from the right is doubled, and taking 9 off a two-digit result adds
        // its digits: 8 gives 16, then 7. For 1 8 the sum is 8 + 2 = 10, which passes.
        if (position % 2 == 1) {
            v *= 2;
            if (v > 9) v -= 9;
        }
        sum += v;
    }
    return sum % 10 == 0;
}

bool cardLength(std::size_t n) {
    return n >= 15 && n <= 19;
}

} // namespace

bool looksLikeCard(std::string_view input) {
    std::vector<int> digits;
    for (char32_t c : text::toUtf32(input)) {
        if (c == U' ' || c == U'-') continue;
        // Tested before the digit is added, so the list stops at 19 and the twentieth digit ends
        // the check.
        if (digits.size() == 19) return false; // too long already
        if (!numeric::isNumeric(c)) return false;
        const auto value = numeric::digitValue(c);
        if (!value) return false;
        digits.push_back(*value);
    }
    return cardLength(digits.size()) && luhn(digits);
}

bool holdsCard(std::string_view input) {
    // Groups of digits inside one run of digits, spaces and hyphens; a card is any span of whole
    // consecutive groups. The run as a whole is not enough: an expiry date or another number
    // joins the card's run and breaks its checksum.
    std::vector<std::vector<int>> groups;
    // Tries each group as the start and adds whole groups to it. Groups of 4, 4, 4, 4 and 2 digits
    // are tested at 16 and at 18 digits, so a trailing two-digit group cannot hide the card.
    auto checkRun = [&groups] {
        for (std::size_t first = 0; first < groups.size(); ++first) {
            std::vector<int> digits;
            for (std::size_t last = first; last < groups.size(); ++last) {
                digits.insert(digits.end(), groups[last].begin(), groups[last].end());
                if (digits.size() > 19) break;
                if (cardLength(digits.size()) && luhn(digits)) return true;
            }
        }
        groups.clear();
        return false;
    };
    bool inGroup = false;
    for (char32_t c : text::toUtf32(input)) {
        const auto value = numeric::digitValue(c);
        if (value) {
            if (!inGroup) groups.emplace_back();
            groups.back().push_back(*value);
            inGroup = true;
        } else if (c == U' ' || c == U'-') {
            inGroup = false;
        } else {
            inGroup = false;
            // Any other character ends the run, and checkRun empties the groups, so digits on its
            // two sides never join.
            if (checkRun()) return true;
        }
    }
    // The text may end inside a run that is still untested.
    return checkRun();
}

std::optional<Decoded> decode(std::string_view input, const Context& context) {
    const std::string clean = text::sanitizeUtf8(input);
    const std::string t = text::trim(clean, text::Space::whitespaceAndNewlines);
    if (t.empty() || text::graphemesExceed(t, longTextLimit)) return std::nullopt;

    if (t.starts_with(setupPrefix))
        return Decoded{.kind = Decoded::Kind::setup,
                       .title = "Tulo setup",
                       .detail = "Copied from Tulo Studio",
                       .copy = std::nullopt,
                       .hex = std::nullopt,
                       .open = std::nullopt};

    // Runs at any length, since many spaces or hyphens can stretch a card number past the short
    // limit.
    if (looksLikeCard(t)) return std::nullopt;

    if (!text::graphemesExceed(t, shortTextLimit)) {
        if (holdsCard(t)) return std::nullopt;
        if (auto d = tracking(t)) return d;
        if (auto d = color(t)) return d;
        if (auto d = timestamp(t, context.zone)) return d;
        if (auto d = zonedTime(t, context.now, context.zone)) return d;
        if (auto d = unit(t)) return d;
        if (auto d = math(t)) return d;
    }

    if (auto d = link(t)) return d;
    if (auto d = json(t)) return d;
    return textStats(t);
}

} // namespace ClipDecoder
