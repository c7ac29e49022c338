/*
 * Turns a double into display text: grouped en-US digits for ordinary sizes, six significant
 * digits, with an exponent where needed, for huge, tiny and non-finite values. format() picks the
 * path by magnitude, and shortest() stands in when either conversion fails. No path depends on the
 * process locale.
 */
#include "capture/ClipDecoder.h"

#include <array>
#include <charconv>
#include <cmath>
#include <unicode/numberformatter.h>

namespace ClipDecoder {
namespace {

namespace number = icu::number;

// Formatters are immutable and thread-safe once built; build them once.
const number::LocalizedNumberFormatter* enUs(int maxFraction) {
    static const auto make = [](int digits) {
        return number::NumberFormatter::withLocale(icu::Locale("en", "US"))
            .precision(number::Precision::maxFraction(digits))
            .roundingMode(UNUM_ROUND_HALFEVEN)
            .grouping(UNUM_GROUPING_AUTO);
    };
    static const number::LocalizedNumberFormatter four = make(4);
    static const number::LocalizedNumberFormatter six = make(6);
    return maxFraction == 4 ? &four : &six;
}

// The fewest digits that read back as the same double; empty only if the buffer were too small.
std::string shortest(double x) {
    std::array<char, 64> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x);
    if (ec != std::errc()) return {};
    return std::string(buf.data(), end);
}

// printf's "%.6g", without the process locale.
std::string sixSignificant(double x) {
    std::array<char, 64> buf{};
    const auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::general, 6);
    if (ec != std::errc()) return shortest(x);
    return std::string(buf.data(), end);
}

} // namespace

std::string format(double x) {
    if (x == 0) return "0"; // also -0, which is no negative number
    const double a = std::fabs(x);
    // 1e15 gives "1e+15" and 1e-7 gives "1e-07".
    if (!std::isfinite(x) || a >= 1e15 || a < 1e-6) return sixSignificant(x);

    UErrorCode status = U_ZERO_ERROR;
    // Below 1 six decimals are kept, from 1 up four: 0.1234567 gives "0.123457", 1234.56789 gives
    // "1,234.5679".
    const auto formatted = enUs(a < 1 ? 6 : 4)->formatDouble(x, status);
    std::string out;
    if (U_SUCCESS(status)) out = formatted.toString(status).toUTF8String(out);
    // toString can fail after formatDouble succeeded, so the status is tested again.
    if (U_FAILURE(status) || out.empty()) return shortest(x);
    return out;
}

} // namespace ClipDecoder
