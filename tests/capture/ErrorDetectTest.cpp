/*
 * Checks how ClipDecoder::looksLikeError tells error output from ordinary text, and the line
 * matchers in errorlines. A table of named cases covers length limits, markers, phrases, line
 * rules and stack frames, and two loops go through the markers and phrases one by one. The last
 * part holds the hand-written matchers against ICU regular expressions, first on chosen edge cases
 * and then on random lines, and the two must agree on each line.
 */
#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/ErrorLines.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <unicode/regex.h>

namespace {

// The name becomes the last part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
struct ErrorCase {
    const char* name;
    std::string text;
    bool error;
};

// Prints the name in place of the text, which can run to more than 20,000 characters. It must stay
// in the namespace of ErrorCase for gtest to find it.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// The table's tests run as Cases/LooksLikeError, so the plain tests named LooksLikeError further
// down form a separate suite, and gtest does not see two fixtures in one.
class LooksLikeError : public testing::TestWithParam<ErrorCase> {};

TEST_P(LooksLikeError, Answers) {
    EXPECT_EQ(ClipDecoder::looksLikeError(GetParam().text), GetParam().error);
}

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// The leading spaces matter: a frame of this form counts only when indented.
const std::string frame = "    at foo (app.js:10:5)";
const std::string fileFrame = "File \"/srv/app/main.py\", line 12, in <module>";

// Trimming explains the frame counts: it strips the indentation of the first line, so two indented
// frames alone count as one and fail, while three count as two and pass. A message in front keeps
// the indentation of both frames. The two forms count together. In the long case a line with its
// break is 46 characters, so 20001 / 46 + 1 = 435 lines, which is 20,009 characters after
// trimming: past the limit although full of frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, LooksLikeError,
    testing::Values(
        // length limits count the trimmed text
        ErrorCase{"NineteenCharacters", "error: bad thing!!!", false},
        ErrorCase{"NineteenTrimmed", "  \n error: bad thing!!! \n", false},
        ErrorCase{"TwentyCharacters", "error: bad things!!!", true},
        ErrorCase{"TwentyByCharactersNotBytes", "error: ééééééé", false},
        ErrorCase{"StackTraceTooLong", repeat(fileFrame + "\n", 20001 / (fileFrame.size() + 1) + 1), false},
        // markers are case-sensitive
        ErrorCase{"FatalMarker", "fatal: not a git repository", true},
        ErrorCase{"NpmMarker", "npm ERR! code ENOENT", true},
        ErrorCase{"NpmLowerCase", "npm err! code enoent", false},
        ErrorCase{"UncaughtLowerCase", "uncaught exception at line 4", false},
        ErrorCase{"UncaughtNeedsItsSpace", "Uncaught\texception at line 4", false},
        ErrorCase{"Traceback", "Traceback (most recent call last):\n  oops", true},
        // phrases are matched on the lower-cased text
        ErrorCase{"TypeErrorPhrase", "TypeError: cannot read properties of undefined", true},
        ErrorCase{"PhraseInCapitals", "ZSH: COMMAND NOT FOUND: frobnicate", true},
        // per-line rules
        ErrorCase{"LineStartsWithError", "Error: something bad happened", true},
        ErrorCase{"IndentedErrorLine", "Build output follows\n\t  ERROR: disk quota", true},
        ErrorCase{"ColonErrorColon", "the linker said: error: nope, twice", true},
        ErrorCase{"Diagnostic", "main.c:12:5: error: expected ';' after expression", true},
        ErrorCase{"DiagnosticWithoutColonAfter", "src/main.c:12:5: error expected thing", true},
        ErrorCase{"DiagnosticUpperCase", "SRC/MAIN.C:12:5: ERROR EXPECTED THING", true},
        ErrorCase{"DiagnosticLineOnly", "src/main.c:12: error expected thing", false},
        ErrorCase{"DiagnosticNoPath", ":12:5: error expected thing here", false},
        ErrorCase{"DiagnosticNotAtStart", "see src/main.c:12:5: error expected", false},
        ErrorCase{"MentionsError", "this sentence mentions the word error", false},
        // stack frames: two lines, either form
        ErrorCase{"TwoFileFrames", fileFrame + "\n" + fileFrame, true},
        ErrorCase{"OneFileFrame", "Something went wrong\n" + fileFrame, false},
        ErrorCase{"MessageAndTwoIndentedFrames", "Something went wrong\n" + frame + "\n" + frame, true},
        ErrorCase{"TwoIndentedFramesAlone", frame + "\n" + frame, false},
        ErrorCase{"ThreeIndentedFramesAlone", frame + "\n" + frame + "\n" + frame, true},
        ErrorCase{"FramesWithoutIndentation", "at foo (app.js:10:5)\nat bar (app.js:11:5)\nat baz (a.js:1)",
                  false},
        ErrorCase{"FrameWithoutColumn", "Something went wrong\n  at foo (app.js:10)\n  at bar (app.js:11)",
                  true},
        ErrorCase{"OneOfEachForm", "Something went wrong\n" + frame + "\r\n" + fileFrame, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LooksLikeError, EveryMarkerAndPhrase) {
    // The words around each marker alone come to 24 characters, so the lower limit of 20 cannot be
    // what decides.
    for (const char* marker : {"Traceback (most recent call last)", "npm ERR!", "Segmentation fault",
                               "Uncaught ", "panic:", "fatal error:", "fatal:", "Exception in thread",
                               "UnhandledPromiseRejection", "error[E"}) {
        EXPECT_TRUE(ClipDecoder::looksLikeError(std::string("some words before ") + marker + " after"))
            << marker;
    }
    // Written in mixed case on purpose, since phrases are compared after lower-casing, unlike the
    // markers above.
    for (const char* phrase :
         {"TypeError", "SyntaxError", "ReferenceError", "ValueError", "KeyError", "AttributeError",
          "NullPointerException", "IndexError", "ImportError", "ModuleNotFoundError",
          "No such file or directory", "Command not found", "Permission denied", "Cannot find module",
          "Undefined reference", "Build FAILED"}) {
        EXPECT_TRUE(ClipDecoder::looksLikeError(std::string("some words before ") + phrase + " after"))
            << phrase;
    }
}

TEST(LooksLikeError, LengthBoundary) {
    const std::string trace = fileFrame + "\n" + fileFrame + "\n";
    // Two frames take 92 characters and 19,908 x's fill up to 20,000. Ending in x instead of a
    // line break leaves nothing to trim, so the one character added below really makes 20,001.
    std::string exact = trace + std::string(20000 - trace.size(), 'x');
    EXPECT_TRUE(ClipDecoder::looksLikeError(exact));
    EXPECT_FALSE(ClipDecoder::looksLikeError(exact + "x"));
}

// The hand-written line rules must mean exactly what the regular expressions say.
class LineRules : public testing::Test {
protected:
    // Uses find and not a full match: ^ ties the pattern to the start, but other text may follow.
    // In ICU \d takes digits of other scripts and \s takes Unicode spaces, so the hand-written
    // rules must do so too.
    static bool icuFinds(const char* pattern, std::u32string_view line) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> p(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
        EXPECT_TRUE(U_SUCCESS(status));
        // The matcher refers to this string without copying it, so it must be a named variable
        // that outlives m and not a temporary.
        const icu::UnicodeString text = icu::UnicodeString::fromUTF8(base::text::fromUtf32(line));
        std::unique_ptr<icu::RegexMatcher> m(p->matcher(text, status));
        const bool found = m->find(status);
        EXPECT_TRUE(U_SUCCESS(status));
        return found;
    }

    // Each line goes through all three rules, so a line written for one also checks that the other
    // two agree with their patterns. The UTF-8 copy is for failure messages.
    static void expectSame(std::u32string_view line) {
        const std::string shown = base::text::fromUtf32(line);
        EXPECT_EQ(ClipDecoder::errorlines::isDiagnostic(line), icuFinds(R"(^\S+:\d+:\d+: error)", line))
            << shown;
        EXPECT_EQ(ClipDecoder::errorlines::isIndentedFrame(line),
                  icuFinds(R"(^\s+at \S+.*\(.*:\d+(:\d+)?\))", line))
            << shown;
        EXPECT_EQ(ClipDecoder::errorlines::isFileFrame(line), icuFinds(R"(^\s*File ".*", line \d+)", line))
            << shown;
    }
};

// These lines sit where greedy matching and backtracking decide. In a:1:2:3: error the path part
// can take a:1 and leave 2 and 3 as line and column. In "  at (a:1)" the bracket is used up as the
// required non-space character and no second one follows, so it fails, while "  at ((a:1)"
// matches.
TEST_F(LineRules, ChosenLines) {
    for (const char32_t* line : {
             U"main.c:12:5: error: x",
             U"a:b:1:2: error",
             U"a:1:2:3: error",
             U"::1:2: error",
             U":1:2: error",
             U"a:1:2:error",
             U"a:1:2:  error",
             U"a:١٢:٣: error",
             U"a:1:2:\u00a0error",
             U"a\u2003b:1:2: error",
             U"  at f (a.js:1:2)",
             U"  at f (a.js:1:2",
             U"\tat f(a:1)",
             U"  at (a:1)",
             U"  at ((a:1)",
             U"  at f (:1)",
             U"  at f (a:)",
             U"  at f (a:1:)",
             U"  at  f (a:1)",
             U"\u3000at f (a:٣)",
             U"\u0085at f (a:1)",
             U"  at f (x) (a:1) tail",
             U"at f (a:1)",
             U" at f )(a:1)",
             U"File \"a\", line 1",
             U"  File \"a\", line x",
             U"File \"\", line 1",
             U"File \"a\", line 1\", line 2",
             U"File \"a\", line ",
             U"\tFile \"a\"\", line ٣",
             U"File a\", line 1",
             U"file \"a\", line 1",
         })
        expectSame(line);
}

TEST_F(LineRules, RandomLinesAgree) {
    // The pieces are fragments of the three patterns, so joining them at random comes close to a
    // match far more often than random characters would.
    const std::u32string pieces[] = {U" ",   U"\t", U"\u00a0",  U"a",         U"t",       U"at ", U"at f (",
                                     U":1)", U" (", U"File \"", U"\", line ", U": error", U"(",   U")",
                                     U":",   U"1",  U"٣",       U"x",         U"\"",      U",",   U"e"};
    // The fixed seed makes a failing line come up again on the next run with the same standard
    // library.
    std::mt19937 random(8);
    // Both ends of the range are included, hence the minus one.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    // Zero is allowed, so empty lines are tried as well.
    std::uniform_int_distribution<int> length(0, 12);
    for (int i = 0; i < 4000; ++i) {
        std::u32string line;
        // The length is drawn once, at the start of the loop, and then counted down.
        for (int n = length(random); n > 0; --n)
            line += pieces[piece(random)];
        expectSame(line);
    }
}

} // namespace
