/*
 * Reads a copied measurement such as "150 lb" and answers with its counterpart in the other
 * system. unit() normalises the text, splits it into a leading number and a unit name, and looks
 * the name up in a fixed table of rules. The matching rule converts the value and supplies both
 * display names. Text that does not fit this shape completely gives nullopt.
 */
#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/Numeric.h"

#include <cmath>
#include <functional>
#include <vector>

namespace ClipDecoder {
namespace {

// One direction of a conversion; the way back is a rule of its own. "from" and "to" are the
// spellings shown, so "150 pounds" is described as "150 lb".
struct UnitRule {
    std::vector<std::string> names; // spellings accepted after the number, lower-case
    std::string to;
    std::function<double(double)> convert;
    std::string from;
};

// One rule per unit given; the list order is the search order. No name is in two rules.
const std::vector<UnitRule>& unitRules() {
    // Built on the first call and shared afterwards, so callers may keep references into it.
    static const std::vector<UnitRule> rules = [] {
        // Size of each unit in the metric unit its rule converts to: kilograms for the pound but
        // grams for the ounce, kilometres for the mile but metres for the foot. The reverse rules
        // divide by the same constant, which keeps both directions consistent.
        constexpr double pound = 0.45359237;
        constexpr double ounce = 28.349523125;
        constexpr double mile = 1.609344;
        constexpr double foot = 0.3048;
        constexpr double inch = 2.54;
        constexpr double gallon = 3.785411784;
        constexpr double fluidOunce = 29.5735295625;
        constexpr double squareFoot = 0.09290304;
        return std::vector<UnitRule>{
            {{"lb", "lbs", "pound", "pounds"}, "kg", [](double x) { return x * pound; }, "lb"},
            {{"kg", "kgs", "kilo", "kilos", "kilogram", "kilograms"},
             "lb",
             [](double x) { return x / pound; },
             "kg"},
            {{"oz", "ounce", "ounces"}, "g", [](double x) { return x * ounce; }, "oz"},
            {{"g", "gram", "grams"}, "oz", [](double x) { return x / ounce; }, "g"},
            {{"mi", "mile", "miles"}, "km", [](double x) { return x * mile; }, "mi"},
            {{"km", "kms", "kilometer", "kilometers", "kilometre", "kilometres"},
             "mi",
             [](double x) { return x / mile; },
             "km"},
            {{"ft", "feet", "foot"}, "m", [](double x) { return x * foot; }, "ft"},
            {{"m", "meter", "meters", "metre", "metres"}, "ft", [](double x) { return x / foot; }, "m"},
            {{"in", "inch", "inches", "\""}, "cm", [](double x) { return x * inch; }, "in"},
            {{"cm", "centimeter", "centimeters", "centimetre", "centimetres"},
             "in",
             [](double x) { return x / inch; },
             "cm"},
            {{"mm"}, "in", [](double x) { return x / 25.4; }, "mm"},
            {{"°f", "f", "fahrenheit", "ºf"}, "°C", [](double x) { return (x - 32) * 5 / 9; }, "°F"},
            {{"°c", "c", "celsius", "ºc"}, "°F", [](double x) { return x * 9 / 5 + 32; }, "°C"},
            {{"gal", "gallon", "gallons"}, "L", [](double x) { return x * gallon; }, "gal"},
            {{"l", "liter", "liters", "litre", "litres"}, "gal", [](double x) { return x / gallon; }, "L"},
            {{"ml"}, "fl oz", [](double x) { return x / fluidOunce; }, "ml"},
            {{"fl oz", "floz"}, "ml", [](double x) { return x * fluidOunce; }, "fl oz"},
            {{"mph"}, "km/h", [](double x) { return x * mile; }, "mph"},
            {{"km/h", "kph", "kmh"}, "mph", [](double x) { return x / mile; }, "km/h"},
            {{"sq ft", "sqft", "ft²", "ft2"}, "m²", [](double x) { return x * squareFoot; }, "sq ft"},
            {{"m²", "m2", "sqm", "sq m"}, "sq ft", [](double x) { return x / squareFoot; }, "m²"},
        };
    }();
    return rules;
}

} // namespace

std::optional<Decoded> unit(std::string_view text) {
    std::string lowered = base::text::lower(text);
    // Commas are taken as thousands separators: "1,200 lb" reads as 1200, and "1,5 kg" as 15.
    std::erase(lowered, ',');
    if (lowered.empty()) return std::nullopt;

    // The number at the front: numeric characters and ".", a "-" only as the first character.
    const std::u32string chars = base::text::toUtf32(lowered);
    // Ends as the number's length in code points, not bytes, so the split cannot fall inside a
    // character such as "°".
    std::size_t n = 0;
    // Stays false for "." or "-" alone. The variable does not hide the namespace: a name before
    // "::" is looked up among namespaces and types only.
    bool numeric = false;
    for (; n < chars.size(); ++n) {
        const char32_t ch = chars[n];
        if (numeric::isNumeric(ch))
            numeric = true;
        else if (ch != U'.' && !(ch == U'-' && n == 0))
            break;
    }
    if (!numeric) return std::nullopt;
    const std::string number = base::text::fromUtf32(std::u32string_view(chars).substr(0, n));
    // The scan is looser than this reader: "½ lb" and "1.2.3 kg" get this far and are refused
    // here.
    const auto value = numeric::readDecimal(number);
    if (!value || !std::isfinite(*value)) return std::nullopt;

    // Trimming makes "5kg" and "5 kg" equal. The whole rest must be a unit name, so "5 kg each"
    // matches no rule.
    const std::string name = base::text::trim(base::text::fromUtf32(std::u32string_view(chars).substr(n)),
                                              base::text::Space::whitespace);
    if (name.empty()) return std::nullopt;
    for (const UnitRule& rule : unitRules()) {
        for (const std::string& candidate : rule.names) {
            if (candidate != name) continue;
            const double converted = rule.convert(*value);
            // A finite input can still overflow: 1e308 m divided by 0.3048 is past the largest
            // double.
            if (!std::isfinite(converted)) return std::nullopt;
            // Two decimals, halves away from zero; values too large to scale need no rounding.
            const double scaled = converted * 100;
            // 150 lb is 68.0388555 kg, scaled to 6803.88555, rounded to 6804 and shown as "68.04
            // kg".
            const double rounded = std::isfinite(scaled) ? std::round(scaled) / 100 : converted;
            const std::string title = format(rounded) + " " + rule.to;
            return Decoded{.kind = Decoded::Kind::unit,
                           .title = title,
                           .detail = format(*value) + " " + rule.from,
                           .copy = title,
                           .hex = std::nullopt,
                           .open = std::nullopt};
        }
    }
    return std::nullopt;
}

} // namespace ClipDecoder
