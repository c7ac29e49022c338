/*
 * Checks the lyric helpers one by one, with plain values in and out and no network. Together they
 * cover a search from end to end: titles and artists are trimmed for the query, addresses are
 * built, replies are read into candidates, and the best one is picked. Its text then becomes timed
 * lines, either parsed from stamps or spread over the song, and a playing position is mapped to a
 * line.
 */
#include "music/Lyrics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Lines = std::vector<LyricLine>;

TEST(Lyrics, ParseReadsStampsTagsAndOrder) {
    struct Case {
        const char* text;
        Lines expected;
    };
    // Tags are read only while they follow one another from the start of a line, and each stamp
    // yields its own copy of the text. In the fourth case a space ends that run, so the second
    // stamp stays in the words. Lines without a stamp are dropped, and lines with equal times keep
    // their order in the text. A negative minute counts as such: -1:30 is -60 + 30 = -30.
    const Case cases[] = {
        {"", {}},
        {"[ar:Someone]\n[ti:Song]\n[offset:+200]", {}},
        {"[00:10.00][00:40.00]Chorus", {{10, "Chorus"}, {40, "Chorus"}}},
        {"[00:10.00] [00:40.00]Chorus", {{10, "[00:40.00]Chorus"}}},
        {"[00:12.00", {}},
        {"[00:12.00 words", {}},
        {"[ti:Song]", {}},
        {"[00:05.00]", {{5, ""}}},
        {"[ti:Song][00:05.00]  words  ", {{5, "words"}}},
        {"\t[00:01.00]a\r\n[00:02.00]b\u2028[00:03.00]c\u0085[00:04.00]d",
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}},
        {"[00:30.00]late\n[00:10.00]first\n[00:10.00]second", {{10, "first"}, {10, "second"}, {30, "late"}}},
        {"[00:12.00]a <00:12.50>word", {{12, "a <00:12.50>word"}}},
        {"plain line\n[00:01.00]timed", {{1, "timed"}}},
        {"[-1:30]before", {{-30, "before"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lyrics::parse(c.text), c.expected) << c.text;
}

TEST(Lyrics, StampScansStrictly) {
    struct Case {
        const char* tag;
        std::optional<double> seconds;
    };
    // A stamp needs exactly two parts around colons, with empty parts skipped, so "00::12" passes
    // and "01:02:03" does not. Both parts are signed decimals and may have an exponent: "1e1:0" is
    // 10 * 60 = 600, and "+1:-1" is 60 - 1 = 59. Spaces, commas, hex, infinity and NaN are
    // refused.
    const Case cases[] = {
        {"00:12.34", 12.34},
        {"1:02.5", 62.5},
        {"00:12", 12},
        {"00::12", 12},
        {":00:12:", 12},
        {"1e1:0", 600},
        {"+1:-1", 59},
        {"00:.5", 0.5},
        {"00:5.", 5},
        {"01:02:03", std::nullopt},
        {"12.5", std::nullopt},
        {"ar:Someone", std::nullopt},
        {" 00:12", std::nullopt},
        {"00:12 ", std::nullopt},
        {"00:12,34", std::nullopt},
        {"inf:00", std::nullopt},
        {"00:nan", std::nullopt},
        {"0x1:00", std::nullopt},
        {"00:1e", std::nullopt},
        {"", std::nullopt},
        {"00:.", std::nullopt},
        {"00:+", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = Lyrics::stamp(c.tag);
        // This must stop the test on a mismatch, because the comparison below reads the expected
        // value whenever a result exists.
        ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.tag;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.seconds) << c.tag;
        }
    }
}

TEST(Lyrics, IndexFindsTheLastLineAtOrBeforeThePosition) {
    const Lines lines{{1, "a"}, {5, "b"}, {5, "c"}, {5, "d"}, {9, "e"}};
    struct Case {
        double at;
        std::optional<std::size_t> index;
    };
    // Among lines that share a time the last one wins, so position 5 gives index 3 and not 1. A
    // position before the first line has no index, and neither has NaN.
    const Case cases[] = {{0.5, std::nullopt}, {1, 0}, {3, 0},   {5, 3},
                          {8.99, 3},           {9, 4}, {500, 4}, {std::nan(""), std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(Lyrics::index(lines, c.at), c.index) << c.at;
    EXPECT_EQ(Lyrics::index({}, 3), std::nullopt);
    EXPECT_EQ(Lyrics::index({{2, "only"}}, 2), 0u);
}

TEST(Lyrics, CleanDropsVersionWords) {
    struct Case {
        const char* title;
        const char* cleaned;
    };
    // A " - " tail goes only for some wordings, so "Part 2" stays, while " | " cuts whatever
    // follows. An empty pair of brackets is dropped, but an unclosed bracket stays. "(Live)" comes
    // back whole instead of leaving an empty title.
    const Case cases[] = {
        {"Yesterday (Remastered 2009)", "Yesterday"},
        {"Song [Official Video]", "Song"},
        {"Song - Live at the Arena", "Song"},
        {"Song \u2013 Radio Edit", "Song"},
        {"Song - Part 2", "Song - Part 2"},
        {"Song | Anything", "Song"},
        {"Song - Studio Take", "Song"},
        {"Song - Season 2", "Song"},
        {"Song (Love) (Live)", "Song (Love) (Live)"},
        {"Song ()", "Song"},
        {"Ghost (Lost Mix)", "Ghost"},
        {"(Live)", "(Live)"},
        {"Song (feat. X) [Lyric Video] - Remix", "Song"},
        {"Song (Live", "Song (Live"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lyrics::clean(c.title), c.cleaned) << c.title;
}

TEST(Lyrics, MainArtistCutsAtTheFirstSeparator) {
    struct Case {
        const char* artist;
        const char* main;
    };
    // The match is case-sensitive, so "Feat." does not cut. A separator with nothing before it
    // leaves the name whole, and the slash in "AC/DC" is no separator.
    const Case cases[] = {{"Simon & Garfunkel", "Simon"},
                          {"A, B & C", "A"},
                          {"A feat. B", "A"},
                          {"A Feat. B", "A Feat. B"},
                          {"A;B", "A"},
                          {", B", ", B"},
                          {"A x B", "A"},
                          {"AC/DC", "AC/DC"}};
    for (const Case& c : cases)
        EXPECT_EQ(Lyrics::mainArtist(c.artist), c.main) << c.artist;
}

TEST(Lyrics, SpreadSharesOutPlainLinesOverTheSong) {
    const Lines three = Lyrics::spread("one\n\n  two \r\nthree\n", 100);
    ASSERT_EQ(three.size(), 3u);
    // Lines start at 8% of the song and share the time up to 94% equally: (94 - 8) / 3 is 28.67
    // seconds per line. Blank lines take no share.
    const double times[] = {8, 36.666666, 65.333333};
    const char* texts[] = {"one", "two", "three"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(three[i].time, times[i], 1e-5);
        EXPECT_EQ(three[i].text, texts[i]);
    }
    const Lines long_ = Lyrics::spread("a\nb", 300);
    ASSERT_EQ(long_.size(), 2u);
    EXPECT_DOUBLE_EQ(long_[0].time, 15);
    // For 300 seconds, 8% would be 24, but the start is capped at 15. The end is 94%, or 282, so
    // the second line comes at 148.5.
    EXPECT_DOUBLE_EQ(long_[1].time, 15 + (282.0 - 15) / 2);
    EXPECT_TRUE(Lyrics::spread("a\nb", 20).empty());
    EXPECT_FALSE(Lyrics::spread("a", 20.01).empty());
    EXPECT_TRUE(Lyrics::spread(" \n\t\n", 200).empty());
}

TEST(Lyrics, AddressesCarryEveryValueUnchanged) {
    const std::string base = "https://lyrics.test";
    // A plus sign must be escaped, since a bare one in a query is commonly decoded as a space. The
    // length 200.5 rounds up to 201; lengths of zero or less are left out, as is an empty album.
    // An empty artist keeps its key in a lookup but loses it in a search.
    EXPECT_EQ(
        Lyrics::lookupURL(base, "AC+DC & Friends = 100%", "A#B", "Alb um", 200.5),
        "https://lyrics.test/api/get?track_name=AC%2BDC%20%26%20Friends%20%3D%20100%25&artist_name=A%23B"
        "&album_name=Alb%20um&duration=201");
    EXPECT_EQ(Lyrics::lookupURL(base, "T", "", "", 0),
              "https://lyrics.test/api/get?track_name=T&artist_name=");
    EXPECT_EQ(Lyrics::lookupURL(base, "T", "A", "", -3),
              "https://lyrics.test/api/get?track_name=T&artist_name=A");
    EXPECT_EQ(Lyrics::lookupURL(base, "T", "A", "", 199.4),
              "https://lyrics.test/api/get?track_name=T&artist_name=A&duration=199");
    EXPECT_EQ(Lyrics::searchURL(base, "T", ""), "https://lyrics.test/api/search?track_name=T");
    EXPECT_EQ(Lyrics::searchURL(base, "T", "Ä"),
              "https://lyrics.test/api/search?track_name=T&artist_name=%C3%84");
    EXPECT_EQ(Lyrics::searchURL(base, "T A"), "https://lyrics.test/api/search?q=T%20A");
    EXPECT_EQ(Lyrics::searchURL("", "T A"), std::nullopt);
}

TEST(Lyrics, CandidatesReadObjectsAndArraysOfObjects) {
    using nlohmann::ordered_json;
    const auto one = ordered_json::parse(
        R"({"trackName":"T","artistName":"A","duration":201,"syncedLyrics":null,"plainLyrics":"p","x":1})");
    // A null text reads as empty and unknown keys are ignored. In the list below, a duration given
    // as a string counts as 0, which means unknown.
    EXPECT_EQ(Lyrics::candidates(one), (std::vector<LyricCandidate>{{"T", "A", 201, "", "p"}}));
    const auto list =
        ordered_json::parse(R"([{"duration":"200","syncedLyrics":"[00:01]a"},{"duration":1.5}])");
    EXPECT_EQ(Lyrics::candidates(list),
              (std::vector<LyricCandidate>{{"", "", 0, "[00:01]a", ""}, {"", "", 1.5, "", ""}}));
    // One element that is not an object discards the whole list, including the valid entry before
    // it.
    EXPECT_TRUE(Lyrics::candidates(ordered_json::parse(R"([{"trackName":"T"}, 3])")).empty());
    EXPECT_TRUE(Lyrics::candidates(ordered_json::parse(R"("text")")).empty());
    EXPECT_TRUE(Lyrics::candidates(ordered_json::parse(R"(null)")).empty());
}

TEST(Lyrics, BestPrefersSyncedTextWithinSixSecondsNearestFirst) {
    const auto c = [](const char* title, double duration, const char* synced, const char* plain) {
        return LyricCandidate{title, "", duration, synced, plain};
    };
    struct Case {
        const char* what;
        std::vector<LyricCandidate> candidates;
        double duration;
        std::optional<std::string> chosen; // by title
    };
    // The window includes its edge: for a track of 200, a length of 206 is in and 206.01 is out.
    // Synced text is preferred before distance is compared, so 204 with stamps beats an exact
    // plain match. A track length of 0 switches the window off and keeps the reply's order.
    const Case cases[] = {
        {"all too far", {c("a", 193.9, "s", ""), c("b", 206.01, "s", "")}, 200, std::nullopt},
        {"six seconds is in", {c("far", 206.01, "s", ""), c("edge", 206, "s", "")}, 200, "edge"},
        {"no duration counts as distance 0", {c("near", 201, "s", ""), c("zero", 0, "s", "")}, 200, "zero"},
        {"nearest first", {c("five", 205, "s", ""), c("one", 199, "s", "")}, 200, "one"},
        {"ties keep reply order", {c("first", 202, "s", ""), c("second", 198, "s", "")}, 200, "first"},
        {"synced beats nearer plain", {c("plain", 200, "", "p"), c("synced", 204, "s", "")}, 200, "synced"},
        {"plain when no synced", {c("empty", 200, "", ""), c("plain", 203, "", "p")}, 200, "plain"},
        {"no duration keeps all in order", {c("far", 999, "s", ""), c("near", 200, "s", "")}, 0, "far"},
        {"nothing to show", {c("empty", 200, "", "")}, 200, std::nullopt},
        {"none", {}, 200, std::nullopt},
    };
    for (const Case& k : cases) {
        const auto got = Lyrics::best(k.candidates, k.duration);
        EXPECT_EQ(got ? std::optional<std::string>(got->title) : std::nullopt, k.chosen) << k.what;
    }
}
