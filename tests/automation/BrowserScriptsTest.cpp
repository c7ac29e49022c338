/*
 * Pins down which identifiers count as browsers, the exact scripts sent to them, and how their
 * replies are split into tab records. The script builders and the parser are called directly, with
 * no browser and no state kept between tests.
 */
#include "automation/BrowserScripts.h"

#include <gtest/gtest.h>

namespace {

TEST(Browsers, KnowsThePartsBrowsersAndThisDesktopsTwo) {
    for (const char* id :
         {"com.apple.Safari", "com.google.Chrome", "company.thebrowser.Browser", "com.brave.Browser",
          "com.microsoft.edgemac", "org.mozilla.firefox", "org.chromium.Chromium"})
        EXPECT_TRUE(Browsers::isBrowser(id)) << id;
    // Matching is case-sensitive: com.google.chrome and org.mozilla.Firefox each differ from a
    // known identifier by the case of one letter.
    for (const char* id : {"", "com.google.chrome", "org.mozilla.Firefox", "com.apple.Music"})
        EXPECT_FALSE(Browsers::isBrowser(id)) << id;
    EXPECT_EQ(Browsers::chromium.size(), 4u);
    EXPECT_EQ(Browsers::chromium.front(), "com.google.Chrome");
}

TEST(BrowserScripts, AreTheExactTexts) {
    // The whole text is compared, so a changed line break fails too. Safari is asked for the
    // current tab and its name, Chrome for the active tab and its title.
    EXPECT_EQ(
        Browsers::frontTabScript("com.apple.Safari"),
        "tell application id \"com.apple.Safari\"\nset t to current tab of front window\nreturn (URL of t as "
        "text) & tab & (name of t as text)\nend tell");
    EXPECT_EQ(
        Browsers::frontTabScript("com.google.Chrome"),
        "tell application id \"com.google.Chrome\"\nset t to active tab of front window\nreturn (URL of t as "
        "text) & tab & (title of t as text)\nend tell");
    EXPECT_EQ(Browsers::allTabsScript("com.brave.Browser"),
              "tell application id \"com.brave.Browser\"\nset out to \"\"\nrepeat with w in "
              "windows\ntry\nrepeat with "
              "t in tabs of w\ntry\nset out to out & (URL of t as text) & tab & (title of t as text) & "
              "linefeed\nend "
              "try\nend repeat\nend try\nend repeat\nreturn out\nend tell");
    EXPECT_NE(Browsers::allTabsScript("com.apple.Safari").find("(name of t as text)"), std::string::npos);
    // Quotation marks inside the address are taken out, because one of them would end the script's
    // string early: chat."example".com is searched for as chat.example.com.
    EXPECT_EQ(Browsers::focusScript("com.google.Chrome", "https://chat.\"example\".com/"),
              "tell application id \"com.google.Chrome\"\nrepeat with w in windows\nset i to 0\nrepeat with "
              "t in tabs "
              "of w\nset i to i + 1\nif (URL of t as text) starts with \"https://chat.example.com/\" "
              "then\nset active "
              "tab index of w to i\nset index of w to 1\nactivate\nreturn \"ok\"\nend if\nend repeat\nend "
              "repeat\nreturn \"no\"\nend tell");
    EXPECT_NE(Browsers::focusScript("com.apple.Safari", "x").find("\nset current tab of w to t\n"),
              std::string::npos);
}

TEST(BrowserReply, KeepsAddressedLinesInOrder) {
    // Leading tabs are skipped, the next tab ends the address, and later ones belong to the title,
    // which gives "Title", a tab and "with tab". The file line has no tab and gets an empty title.
    // The blank line and the about and chrome addresses are dropped, so four records remain.
    const std::string out =
        "https://a.example/\tA\n\nabout:blank\tBlank\nfile:///tmp/x.html\n"
        "\t\thttp://b.example/\tTitle\twith tab\nchrome://settings\tS\nhttps://c.example/\t\n";
    const auto tabs = Browsers::parse(out, "com.google.Chrome");
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[0], (TabRecord{"com.google.Chrome", "https://a.example/", "A"}));
    EXPECT_EQ(tabs[1], (TabRecord{"com.google.Chrome", "file:///tmp/x.html", ""}));
    EXPECT_EQ(tabs[2], (TabRecord{"com.google.Chrome", "http://b.example/", "Title\twith tab"}));
    EXPECT_EQ(tabs[3], (TabRecord{"com.google.Chrome", "https://c.example/", ""}));
    // No reply and an empty reply both give an empty list.
    EXPECT_TRUE(Browsers::parse(std::nullopt, "x").empty());
    EXPECT_TRUE(Browsers::parse(std::string(), "x").empty());
}

} // namespace
