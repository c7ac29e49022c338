/*
 * Checks how copied text is read as a moment in time: Unix timestamps, clock readings, zone words,
 * and the last two combined as in "3pm PT". The current time and the user's zone are passed in as
 * arguments, so the results don't depend on the machine's clock or settings. Clock and zone
 * parsing are tested alone first, then through zonedTime, which needs both to succeed. Where an
 * answer is expected from the timestamp or zoned-time reader, the whole Decoded value is compared,
 * so a field filled by mistake fails as well.
 */
#include "DecoderCases.h"
#include "capture/ClipDecoder.h"

#include <gtest/gtest.h>

using decoder_cases::describe;
using decoder_cases::utc;

// Ten digits are read as seconds and thirteen as milliseconds, and the title is given in the
// user's zone.
TEST(Timestamps, Answers) {
    struct Case {
        const char* text;
        const char* zone;
        const char* title;
    };
    // Leading zeros count as digits: 0978307201 has ten and lies one second after the start of
    // 2001. 2208988799 is the last second of 2039. The extra 999 milliseconds change nothing, as
    // titles stop at the minute.
    const Case cases[] = {
        {"1700000000", "UTC", "Tue 14 Nov 2023, 10:13 PM"},
        {"1700000000000", "UTC", "Tue 14 Nov 2023, 10:13 PM"},
        {"1700000000999", "UTC", "Tue 14 Nov 2023, 10:13 PM"},
        {"0978307201", "UTC", "Mon 1 Jan 2001, 12:00 AM"},
        {"0978307200001", "UTC", "Mon 1 Jan 2001, 12:00 AM"},
        {"2208988799", "UTC", "Sat 31 Dec 2039, 11:59 PM"},
        {"1700000000", "America/Los_Angeles", "Tue 14 Nov 2023, 2:13 PM"},
        {"1688212800", "America/Los_Angeles", "Sat 1 Jul 2023, 5:00 AM"}, // daylight time
        {"1700000000", "Asia/Tokyo", "Wed 15 Nov 2023, 7:13 AM"},
        {"1700000000", "Asia/Kolkata", "Wed 15 Nov 2023, 3:43 AM"},
    };
    for (const auto& c : cases) {
        const auto d = ClipDecoder::timestamp(c.text, c.zone);
        ASSERT_TRUE(d) << c.text;
        // What gets copied is the formatted title; the number as it was typed appears only in the
        // detail.
        const Decoded want{.kind = Decoded::Kind::timestamp,
                           .title = c.title,
                           .detail = std::string("Unix time ") + c.text,
                           .copy = c.title,
                           .hex = std::nullopt,
                           .open = std::nullopt};
        EXPECT_EQ(*d, want) << c.text << " " << c.zone << ": " << describe(d);
    }
}

TEST(Timestamps, NoAnswer) {
    // The accepted range lies strictly between 978307200, the start of 2001, and 2208988800, the
    // start of 2040, both in UTC. Length alone isn't enough: "+700000000" and "170000000 " have
    // ten characters, but one of them is no digit.
    const char* texts[] = {
        "978307200",  // nine digits
        "0978307200", // the lower bound is excluded
        "0978307200000",
        "2208988800", // so is the upper one
        "2208988800000",
        "17000000000", // 11 and 12 digits
        "170000000000",
        "+700000000",
        "1700000000.0",
        "170000000 ",
        "\u0661\u0667\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660", // another script's digits
        "\uFF11\uFF17\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10",
    };
    for (const char* text : texts)
        EXPECT_FALSE(ClipDecoder::timestamp(text, "UTC"))
            << text << ": " << describe(ClipDecoder::timestamp(text, "UTC"));
}

// Hours run from 1 to 12 with am or pm, and from 0 to 23 without. Twelve is the special one: 12am
// is hour 0 and 12pm stays 12, while 3pm becomes 15.
TEST(ParseClock, Readings) {
    using ClipDecoder::Clock;
    struct Case {
        const char* text;
        std::optional<Clock> clock;
    };
    // The number parsing is lenient in places: a plus sign is accepted, and the empty part in
    // "3::30pm" is skipped. Three real parts, a minute outside 0 to 59, an inner space or an hour
    // too large for an integer give no answer.
    const Case cases[] = {
        {"3pm", Clock{15, 0}},
        {"3am", Clock{3, 0}},
        {"12am", Clock{0, 0}},
        {"12pm", Clock{12, 0}},
        {"9:30am", Clock{9, 30}},
        {"11:59pm", Clock{23, 59}},
        {"15:30", Clock{15, 30}},
        {"0:00", Clock{0, 0}},
        {"+3pm", Clock{15, 0}},
        {"03:05", Clock{3, 5}},
        {"3::30pm", Clock{15, 30}},
        {"15", std::nullopt}, // a 24-hour clock needs the colon
        {"13pm", std::nullopt},
        {"0am", std::nullopt},
        {"3:60pm", std::nullopt},
        {"24:00", std::nullopt},
        {"noon", std::nullopt},
        {"pm", std::nullopt},
        {"3:30:00pm", std::nullopt},
        {"3:-1pm", std::nullopt},
        {"", std::nullopt},
        {"3 pm", std::nullopt},
        {"99999999999999999999pm", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipDecoder::parseClock(c.text), c.clock) << c.text;
}

// The lookup knows a fixed set of words and matches them whole, without trimming or changing case,
// so "ny " and "Tokyo" both fail. Summer and winter abbreviations lead to the same region: est
// gives America/New_York, not a fixed offset.
TEST(ZoneFor, CitiesAndRegionAbbreviations) {
    struct Case {
        const char* word;
        const char* zone;
    };
    const Case cases[] = {
        {"tokyo", "Asia/Tokyo"},
        {"la", "America/Los_Angeles"},
        {"beijing", "Asia/Shanghai"},
        {"delhi", "Asia/Kolkata"},
        {"istanbul", "Europe/Istanbul"},
        {"pt", "America/Los_Angeles"},
        {"bst", "Europe/London"}, // London, not Bangladesh
        {"ist", "Asia/Kolkata"},
        {"cest", "Europe/Paris"},
        {"sgt", "Asia/Singapore"},
        {"est", "America/New_York"},
        {"pdt", "America/Los_Angeles"},
        {"jst", "Asia/Tokyo"},
        {"utc", "Etc/UTC"},
        {"gmt", "Etc/GMT"},
        // Words that are zone ids to ICU are not zones here.
        {"gb", nullptr},
        {"japan", nullptr},
        {"utc+1", nullptr},
        {"europe/paris", nullptr},
        {"ny ", nullptr},
        {"xyz", nullptr},
        {"", nullptr},
        {"Tokyo", nullptr}, // the word arrives lower-cased
    };
    for (const auto& c : cases) {
        const auto zone = ClipDecoder::zoneFor(c.word);
        // A null zone in the table means that no answer is expected; value_or keeps the failure
        // message printable either way.
        if (c.zone == nullptr)
            EXPECT_FALSE(zone) << c.word << " gave " << zone.value_or("");
        else
            EXPECT_EQ(zone, c.zone) << c.word;
    }
}

// The clock reading is placed on the current date in the named zone and then converted to the
// user's zone. "tomorrow" or "yesterday" is added when that lands on another date than the user's
// own today.
TEST(ZonedTime, Answers) {
    struct Case {
        const char* text;
        std::chrono::system_clock::time_point now;
        const char* zone;
        const char* title;
        const char* detail;
    };
    const auto noon = utc(2023, 11, 14, 12);
    // For 9am tokyo at 20:00 UTC on the 14th, Tokyo already has the 15th, and 9:00 there is
    // midnight UTC on the 15th: tomorrow. At 13:00 UTC Tokyo still has the 14th, and 9:00 there is
    // 4 PM on the 13th in Los Angeles: yesterday.
    const Case cases[] = {
        {"3pm PT", noon, "UTC", "11:00 PM", "3pm PT in UTC"},
        {"9am tokyo", utc(2023, 11, 14, 20), "UTC", "12:00 AM tomorrow", "9am tokyo in UTC"},
        {"9am tokyo", utc(2023, 11, 14, 13), "America/Los_Angeles", "4:00 PM yesterday", "9am tokyo in PST"},
        {"3 p.m. est", noon, "UTC", "8:00 PM", "3 p.m. est in UTC"},
        {"5pm at tokyo", noon, "UTC", "8:00 AM", "5pm at tokyo in UTC"},
        {"5pm in tokyo", noon, "UTC", "8:00 AM", "5pm in tokyo in UTC"},
        {"15:30 berlin", noon, "UTC", "2:30 PM", "15:30 berlin in UTC"},
        {"3:30 pm PT", noon, "UTC", "11:30 PM", "3:30 pm PT in UTC"},
        {"3pm  PT", noon, "UTC", "11:00 PM", "3pm  PT in UTC"}, // runs of spaces give no empty words
        {"12am london", noon, "Asia/Tokyo", "9:00 AM", "12am london in GMT+9"},
        {"9am mumbai", noon, "Asia/Kolkata", "9:00 AM", "9am mumbai in GMT+5:30"},
        {"9am PT", noon, "America/Los_Angeles", "9:00 AM", "9am PT in PST"},
        // Region abbreviations follow the region's daylight time: EST in July is New York time.
        {"3pm EST", utc(2023, 7, 1, 12), "UTC", "7:00 PM", "3pm EST in UTC"},
        {"3pm PT", utc(2023, 7, 1, 12), "America/Los_Angeles", "3:00 PM", "3pm PT in PDT"},
        // Across the date line the named zone's today can be the user's tomorrow.
        {"11pm PT", utc(2023, 11, 14, 9), "Asia/Tokyo", "4:00 PM tomorrow", "11pm PT in GMT+9"},
    };
    for (const auto& c : cases) {
        const auto d = ClipDecoder::zonedTime(c.text, c.now, c.zone);
        ASSERT_TRUE(d) << c.text;
        // The detail repeats the text just as it was typed, double spaces included, followed by
        // the short name of the user's zone at that time.
        const Decoded want{.kind = Decoded::Kind::time,
                           .title = c.title,
                           .detail = c.detail,
                           .copy = c.title,
                           .hex = std::nullopt,
                           .open = std::nullopt};
        EXPECT_EQ(*d, want) << c.text << " (" << c.zone << "): " << describe(d);
    }
}

// A wall time skipped by the spring change moves forward by the gap; a repeated one in the autumn
// means its first occurrence, still in daylight time.
TEST(ZonedTime, DaylightSavingGapAndOverlap) {
    // On 12 March 2023 the clocks in Los Angeles jump from 2:00 to 3:00, so 2:30 doesn't exist.
    // The given time, 18:00 UTC, is 11:00 there on the same day, which makes that date the one
    // used.
    const auto gap = ClipDecoder::zonedTime("2:30am PT", utc(2023, 3, 12, 18), "UTC");
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->title, "10:30 AM"); // 3:30 PDT
    // On 5 November 2023 the hour from 1:00 to 2:00 comes twice. The first 1:30 is seven hours
    // behind UTC and gives 8:30; the second would give 9:30.
    const auto overlap = ClipDecoder::zonedTime("1:30am PT", utc(2023, 11, 5, 18), "UTC");
    ASSERT_TRUE(overlap);
    EXPECT_EQ(overlap->title, "8:30 AM"); // 1:30 PDT, not 1:30 PST
}

TEST(ZonedTime, NoAnswer) {
    // In each of these either the last word names no zone or what stands before it makes no clock.
    // Only spaces separate words, so the tab in the last entry leaves a single word.
    const char* texts[] = {
        "15 berlin",
        "13pm PT",
        "3:60pm PT",
        "noon PT",
        "meeting at 3pm in london", // the clock would read meeting3pm
        "3pm tomorrow",             // the last word is no zone
        "5 km",
        "3pm",
        "PT",
        "at 3pm",
        "3 30 pm PT",
        "1 2 3 4pm PT",
        "3pm japan",
        "3pm GB",
        "3pm\tPT",
    };
    for (const char* text : texts) {
        const auto d = ClipDecoder::zonedTime(text, utc(2023, 11, 14, 12), "UTC");
        EXPECT_FALSE(d) << text << ": " << describe(d);
    }
}
