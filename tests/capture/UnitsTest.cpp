/*
 * Pins how ClipDecoder::unit turns a written measure into its converted value. One test sends 10
 * of a unit through the decoder under each listed spelling and compares the whole Decoded; another
 * follows single values through rounding, sign, grouping and letter case; the last holds texts
 * that must give no answer. The tests share no state, so a row can be added or dropped without
 * touching the others.
 */
#include "DecoderCases.h"
#include "capture/ClipDecoder.h"

#include <gtest/gtest.h>
#include <vector>

using decoder_cases::describe;

// Every spelling of every rule, each converting 10 of the unit.
TEST(Units, EveryRuleAndName) {
    // from is the one label that every spelling in names must be normalised to in the detail,
    // whatever was typed.
    struct Rule {
        std::vector<const char*> names;
        const char* from;
        const char* title;
    };
    // Temperatures need an offset as well as a factor: 10 °F is (10 - 32) × 5 / 9 = -12.22 °C.
    const Rule rules[] = {
        {{"lb", "lbs", "pound", "pounds"}, "lb", "4.54 kg"},
        {{"kg", "kgs", "kilo", "kilos", "kilogram", "kilograms"}, "kg", "22.05 lb"},
        {{"oz", "ounce", "ounces"}, "oz", "283.5 g"},
        {{"g", "gram", "grams"}, "g", "0.35 oz"},
        {{"mi", "mile", "miles"}, "mi", "16.09 km"},
        {{"km", "kms", "kilometer", "kilometers", "kilometre", "kilometres"}, "km", "6.21 mi"},
        {{"ft", "feet", "foot"}, "ft", "3.05 m"},
        {{"m", "meter", "meters", "metre", "metres"}, "m", "32.81 ft"},
        {{"in", "inch", "inches", "\""}, "in", "25.4 cm"},
        {{"cm", "centimeter", "centimeters", "centimetre", "centimetres"}, "cm", "3.94 in"},
        {{"mm"}, "mm", "0.39 in"},
        {{"°f", "f", "fahrenheit", "ºf"}, "°F", "-12.22 °C"},
        {{"°c", "c", "celsius", "ºc"}, "°C", "50 °F"},
        {{"gal", "gallon", "gallons"}, "gal", "37.85 L"},
        {{"l", "liter", "liters", "litre", "litres"}, "L", "2.64 gal"},
        {{"ml"}, "ml", "0.34 fl oz"},
        {{"fl oz", "floz"}, "fl oz", "295.74 ml"},
        {{"mph"}, "mph", "16.09 km/h"},
        {{"km/h", "kph", "kmh"}, "km/h", "6.21 mph"},
        {{"sq ft", "sqft", "ft²", "ft2"}, "sq ft", "0.93 m²"},
        {{"m²", "m2", "sqm", "sq m"}, "m²", "107.64 sq ft"},
    };
    for (const auto& rule : rules) {
        for (const char* name : rule.names) {
            // With and without the space, since the number and the unit may touch.
            for (const std::string& text : {"10 " + std::string(name), "10" + std::string(name)}) {
                const auto d = ClipDecoder::unit(text);
                ASSERT_TRUE(d) << text;
                // Comparing the whole struct also proves that hex and open stay empty and that
                // copy carries the converted value, not the typed one.
                const Decoded want{.kind = Decoded::Kind::unit,
                                   .title = rule.title,
                                   .detail = std::string("10 ") + rule.from,
                                   .copy = rule.title,
                                   .hex = std::nullopt,
                                   .open = std::nullopt};
                EXPECT_EQ(*d, want) << text << ": " << describe(d);
            }
        }
    }
}

TEST(Units, Examples) {
    struct Case {
        const char* text;
        const char* title;
        const char* detail;
    };
    // The title is rounded to two decimals and the detail to four, with trailing zeros dropped:
    // 1.23456 kg gives "2.72 lb" from "1.2346 kg", and 0.005 mm, about 0.0002 in, shrinks to "0
    // in".
    const Case cases[] = {
        {"5 km", "3.11 mi", "5 km"},
        {"1,000 lbs", "453.59 kg", "1,000 lb"},
        {"100°F", "37.78 °C", "100 °F"},
        {"100 ºF", "37.78 °C", "100 °F"},
        {"-40 c", "-40 °F", "-40 °C"},
        {"12in", "30.48 cm", "12 in"},
        {"12\"", "30.48 cm", "12 in"},
        {"1 mm", "0.04 in", "1 mm"},
        {"60 mph", "96.56 km/h", "60 mph"},
        {"10 m2", "107.64 sq ft", "10 m²"},
        {"1.23456 kg", "2.72 lb", "1.2346 kg"},
        {"5 KM", "3.11 mi", "5 km"},
        {"5 Fl Oz", "147.87 ml", "5 fl oz"},
        {".5 kg", "1.1 lb", "0.5 kg"},
        {"5\u00a0km", "3.11 mi", "5 km"}, // a no-break space is white space too
        {"1e3 kg", nullptr, nullptr},     // "e3 kg" is no unit
        {"0.005 mm", "0 in", "0.005 mm"},
        {"1 ft", "0.3 m", "1 ft"},
    };
    for (const auto& c : cases) {
        const auto d = ClipDecoder::unit(c.text);
        // A null title marks a text that must not decode; the checks below would dereference an
        // empty optional.
        if (c.title == nullptr) {
            EXPECT_FALSE(d) << c.text << ": " << describe(d);
            continue;
        }
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->title, c.title) << c.text;
        EXPECT_EQ(d->detail, c.detail) << c.text;
        EXPECT_EQ(d->copy, c.title) << c.text;
    }
}

TEST(Units, NoAnswer) {
    // The text must be one number and one known unit from end to end, so a second unit, a doubled
    // sign or a split name spoils it.
    const char* texts[] = {"5 ft 3 in", "5 stone", "5'",    "1.2.3 kg", "km",          "",
                           ",",         "- km",    "5",     "5 ",       "5 inch\nes",  "5 k m",
                           "--5 km",    "5-5 km",  "²5 km", "5 mm in",  "5 lightyears"};
    for (const char* text : texts)
        EXPECT_FALSE(ClipDecoder::unit(text)) << text << ": " << describe(ClipDecoder::unit(text));
    // 1 followed by 400 zeros is beyond the largest double, about 1.8e308.
    EXPECT_FALSE(ClipDecoder::unit("1" + std::string(400, '0') + " kg")); // no finite value
}
