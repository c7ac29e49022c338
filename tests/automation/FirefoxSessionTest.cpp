/*
 * Checks the path from a Firefox session file on disk to a list of open tabs. The steps are
 * finding the profile and its recovery file, undoing the mozLz4 framing, parsing the JSON, and
 * then either listing the tabs or picking the front one. Each step returns an empty result on bad
 * input, so a caller can stop at the first failure. The tests build their input with the
 * `firefox_files` helpers and share one sample session of two windows.
 */
#include "automation/FirefoxSession.h"

#include "automation/FirefoxFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

using FirefoxSession::Tab;
// This identifier goes into `tabs` and `frontTab`, and comes back as the first field of the
// resulting `TabRecord`.
const std::string ff = "org.mozilla.firefox";

TEST(MozLz4, DecompressesOnlyWellFramedBlocks) {
    const std::string json = firefox_files::twoWindows();
    // The framed file starts with eight magic bytes and a four-byte size in little-endian order,
    // then the compressed block. The byte offsets changed below rely on that layout.
    const std::string file = firefox_files::mozLz4(json);
    EXPECT_EQ(FirefoxSession::decompress(file), json);

    std::string badMagic = file;
    // The magic starts with a small `m` and is compared byte for byte, so a change of case alone
    // is enough to refuse the file.
    badMagic[0] = 'M';
    EXPECT_FALSE(FirefoxSession::decompress(badMagic));
    // Cutting five bytes off the end leaves the magic and the stated size intact, so the refusal
    // has to come from the block itself.
    EXPECT_FALSE(FirefoxSession::decompress(file.substr(0, file.size() - 5))) << "truncated";
    // Ten bytes hold the whole magic but only two of the four size bytes.
    EXPECT_FALSE(FirefoxSession::decompress(file.substr(0, 10))) << "no size";
    std::string wrongSize = file;
    // Byte 8 is the lowest byte of the size. Adding one makes the statement differ from the real
    // length, even if the byte wraps round.
    wrongSize[8] = char(wrongSize[8] + 1);
    EXPECT_FALSE(FirefoxSession::decompress(wrongSize)) << "stated size must match exactly";
    // A stated size past the cap is refused before any allocation.
    std::string huge = file;
    // With bytes 8 to 10 at 0xff and byte 11 at 0x7f, the size reads as 0x7fffffff, just under 2
    // GiB.
    huge[8] = huge[9] = huge[10] = char(0xff);
    huge[11] = char(0x7f);
    EXPECT_FALSE(FirefoxSession::decompress(huge));
}

TEST(SessionJson, KeepsEachOpenTabsCurrentEntryAndTheSelection) {
    const auto s = FirefoxSession::parse(firefox_files::twoWindows());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->windows.size(), 2u);
    EXPECT_EQ(s->windows[0].tabs,
              (std::vector<Tab>{{"https://one.example/", "One"}, {"https://two.example/page", "Two Page"}}));
    // Selections count from one, as Firefox writes them, so 2 means the second tab, "Two Page".
    // Subtract one before using the value as an index into `tabs`.
    EXPECT_EQ(s->windows[0].selected, 2);
    EXPECT_EQ(s->windows[1].tabs.size(), 2u);
    // The window selection counts from one as well, so this is `windows[0]`.
    EXPECT_EQ(s->selectedWindow, 1);

    const auto tabs = FirefoxSession::tabs(*s, ff);
    // Parsing keeps two tabs in each of the two windows. The listing drops one of those four
    // because its address is an about: page, which leaves three.
    ASSERT_EQ(tabs.size(), 3u) << "about: pages and closed windows and tabs are left out";
    EXPECT_EQ(tabs[0].url, "https://one.example/");
    EXPECT_EQ(tabs[1].url, "https://two.example/page");
    EXPECT_EQ(tabs[2], (TabRecord{ff, "file:///home/u/notes.html", "Notes"}));
}

TEST(SessionJson, RefusesBrokenAndDeepInputAndCapsTitles) {
    EXPECT_FALSE(FirefoxSession::parse("{\"windows\":[{\"tabs\":["));
    EXPECT_FALSE(FirefoxSession::parse(""));
    // The brackets are never closed, so the text is invalid in any case. What matters is that
    // `parse` returns a refusal instead of running out of stack on 100,000 levels.
    std::string deep(100000, '[');
    EXPECT_FALSE(FirefoxSession::parse("{\"x\":" + deep));
    const std::string longTitle(2000, 'x');
    // The title is spliced between two raw strings. Its entry is the only one in the tab, and
    // `index` 1 selects it because entries count from one too.
    const auto s = FirefoxSession::parse(R"({"windows":[{"tabs":[{"entries":[{"url":"https://a/","title":")" +
                                         longTitle + R"("}],"index":1}]}]})");
    ASSERT_TRUE(s);
    // Each `x` is a single byte, so the 2000-byte title is cut to exactly the cap. The tab itself
    // is kept.
    EXPECT_EQ(s->windows[0].tabs[0].title.size(), FirefoxSession::maxTitleBytes);
    // An index outside the entries gives a tab without an address, which lists nothing.
    const auto odd =
        FirefoxSession::parse(R"({"windows":[{"tabs":[{"entries":[{"url":"https://a/"}],"index":7}]}]})");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(FirefoxSession::tabs(*odd, ff).empty());
}

// One call of `frontTab`: the window titles it is given and the address it should find. A `url` of
// `std::nullopt` means that no tab may be returned.
struct FrontCase {
    const char* label;
    std::vector<std::string> titles;
    std::optional<std::string> url;
};

class FrontTab : public ::testing::TestWithParam<FrontCase> {};

TEST_P(FrontTab, TrustsTheFileOnlyWhereTheWindowTitleAgrees) {
    const auto s = FirefoxSession::parse(firefox_files::twoWindows());
    ASSERT_TRUE(s);
    const auto tab = FirefoxSession::frontTab(*s, GetParam().titles, ff);
    // Stops the test if only one side has a value, so both can be dereferenced below.
    ASSERT_EQ(tab.has_value(), GetParam().url.has_value());
    if (tab) {
        EXPECT_EQ(tab->url, *GetParam().url);
    }
}

// A window title is the tab's title followed by the browser's name. When the title is "One —
// Mozilla Firefox" although the file has "Two Page" selected, the tab that matches the title wins
// over the selection. A title that no tab carries gives no answer rather than the stale selected
// tab.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrontTab,
    ::testing::Values(
        FrontCase{"selected_matches", {"Two Page — Mozilla Firefox"}, "https://two.example/page"},
        FrontCase{"stale_selection_other_tab_matches", {"One — Mozilla Firefox"}, "https://one.example/"},
        FrontCase{"file_tab_in_other_window", {"Notes — Mozilla Firefox"}, "file:///home/u/notes.html"},
        FrontCase{"nothing_matches", {"Brand New — Mozilla Firefox"}, std::nullopt},
        FrontCase{"no_window", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Profiles, InstallDefaultWinsElseTheDefaultProfile) {
    // The `Default` of an install section beats the profile marked `Default=1`, so `a.default` is
    // not listed. The relative path `b.esr` is joined to the root `/r`.
    EXPECT_EQ(
        FirefoxSession::profiles("[Profile0]\nPath=a.default\nDefault=1\n[Install1]\nDefault=b.esr\n", "/r"),
        (std::vector<std::string>{"/r/b.esr"}));
    // Without an install section the profile marked as default is used. `IsRelative=0` keeps its
    // path as written, without the root in front.
    EXPECT_EQ(FirefoxSession::profiles(
                  "[Profile0]\nPath=x\n[Profile1]\nPath=/abs/y\nIsRelative=0\nDefault=1\n", "/r"),
              (std::vector<std::string>{"/abs/y"}));
    EXPECT_TRUE(FirefoxSession::profiles("[General]\nStartWithLastProfile=1\n", "/r").empty());
}

TEST(SessionFile, ReadsTheNewestRecoveryFileTheTestWrote) {
    testing_support::ScratchDir home;
    // A fresh home has no Firefox folder yet, and that gives no path.
    EXPECT_FALSE(FirefoxSession::sessionFile(home.path()));
    const std::string profile = firefox_files::profile(home.path());
    const std::string path = profile + "/sessionstore-backups/recovery.jsonlz4";
    firefox_files::write(path, firefox_files::mozLz4(firefox_files::twoWindows()));
    ASSERT_EQ(FirefoxSession::sessionFile(home.path()), path);
    const auto s = FirefoxSession::read(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(FirefoxSession::tabs(*s, ff).size(), 3u);

    firefox_files::write(path, "mozLz40\0garbage");
    EXPECT_FALSE(FirefoxSession::read(path));
    EXPECT_FALSE(FirefoxSession::read(home.file("missing")));
    EXPECT_FALSE(FirefoxSession::read(home.path())) << "a folder is not a session file";
}

} // namespace
