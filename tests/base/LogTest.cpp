// Outside text in the log: control characters and broken UTF-8 are escaped, nothing is decoded.
#include "base/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(Log, EscapesControlCharactersAndBrokenUtf8AndDecodesNothing) {
    struct Case {
        std::string in, out;
    };
    // U+0080 to U+009F are control characters too, so c2 85 and c2 9b are escaped byte by byte,
    // while c2 a0, just past that range, stays.
    const std::vector<Case> cases = {
        {"tulo://open", "tulo://open"},
        {"a\nTulo: FAKE", "a\\x0aTulo: FAKE"},
        {"\r\t\x1b[31mred", "\\x0d\\x09\\x1b[31mred"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"next line \xc2\x85 csi \xc2\x9b", "next line \\xc2\\x85 csi \\xc2\\x9b"},
        {"caf\xc3\xa9 \xc2\xa0 \xf0\x9f\x99\x82 \xe2\x80\xa8",
         "caf\xc3\xa9 \xc2\xa0 \xf0\x9f\x99\x82 \xe2\x80\xa8"},
        {"lone \xff and cut \xe2\x82", "lone \\xff and cut \\xe2\\x82"},
        {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xc0\\xaf \\xe0\\x80\\xaf"},
        {"surrogate \xed\xa0\x80 past \xf4\x90\x80\x80",
         "surrogate \\xed\\xa0\\x80 past \\xf4\\x90\\x80\\x80"},
        {"%0A%1B stays \\x0a", "%0A%1B stays \\x0a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::escaped(c.in), c.out) << c.in;
        // The backslash itself is left alone, so a second pass finds nothing to change: the \x0a
        // written by the first is by then printable text.
        EXPECT_EQ(base::escaped(base::escaped(c.in)), c.out) << "escaping twice: " << c.in;
    }
}

// Kept at file level because collect receives just the line; the test has to clear it before use.
std::vector<std::string> logged;
void collect(std::string_view line) {
    logged.emplace_back(line);
}

TEST(Log, EveryLineIsEscapedBeforeItIsWritten) {
    logged.clear();
    base::setLogSink(collect);
    base::log("link arrived: a\nTulo: FAKE\x1b]0;title\x07");
    // The sink is taken out before the first ASSERT, which leaves the test on failure and would
    // otherwise keep collect installed for later tests.
    base::setLogSink(nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "link arrived: a\\x0aTulo: FAKE\\x1b]0;title\\x07");
}

} // namespace
