#include "dictation/Polish.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using Polish::Style;

namespace {

struct CleanCase {
    const char* in;
    Style style;
    Polish::Vocab vocab;
    const char* out;
};

const std::vector<CleanCase>& cleanCases() {
    static const std::vector<CleanCase> cases = {
        // fillers, homophones, the pronoun
        {"um so i think its going to rain tomorrow",
         Style::prose,
         {},
         "I think it's going to rain tomorrow."},
        {"ok so we should of left", Style::prose, {}, "We should have left."},
        {"your welcome", Style::chat, {}, "You're welcome"},
        // replacement markers
        {"send it to john no wait to mary", Style::prose, {}, "Send it to mary."},
        {"meet me tuesday. no wait, wednesday", Style::prose, {}, "Meet me wednesday."},
        {"it costs ten dollars no sorry", Style::prose, {}, ""},
        {"i was there. it costs ten dollars, no sorry", Style::prose, {}, "I was there."},
        {"no wait send it now", Style::prose, {}, "Send it now."},
        {"call bob i mean no call alice", Style::prose, {}, "Call alice."},
        // retractions
        {"I like cats. I went home. Scratch that. I stayed in.",
         Style::prose,
         {},
         "I like cats. I stayed in."},
        {"i went home. scratch that. i stayed in", Style::prose, {}, "I stayed in."},
        {"scratch that hello there", Style::prose, {}, "Hello there."},
        {"never mind", Style::prose, {}, ""},
        {"buy milk. buy eggs nevermind", Style::prose, {}, "Buy milk."},
        // spoken punctuation and layout
        {"hello comma how are you question mark", Style::chat, {}, "Hello, how are you?"},
        {"lets meet at five period", Style::prose, {}, "Lets meet at five."},
        {"npm install period", Style::code, {}, "npm install"},
        {"the period of time", Style::prose, {}, "The period of time."},
        {"new paragraph hello new line world", Style::prose, {}, "Hello\nWorld."},
        {"bullet point apples bullet point pears", Style::prose, {}, "- Apples\n- Pears."},
        {"wow exclamation mark really semicolon yes colon no full stop",
         Style::prose,
         {},
         "Wow! Really; yes: no."},
        // stutters
        {"the the meeting is is at noon", Style::prose, {}, "The meeting is is at noon."},
        {"ha ha that that was funny", Style::prose, {}, "Ha ha that that was funny."},
        {"I I think The the plan works", Style::prose, {}, "I think The plan works."},
        // numbered lists, in word and digit forms
        {"groceries number one eggs number two milk number three bread",
         Style::prose,
         {},
         "Groceries\n1. Eggs\n2. Milk\n3. Bread."},
        {"groceries number one eggs", Style::prose, {}, "Groceries number one eggs."},
        {"steps number 1 open, number 2 close", Style::prose, {}, "Steps\n1. Open\n2. Close."},
        {"number one gold number 2 silver", Style::prose, {}, "1. Gold\n2. Silver."},
        // capitals and endings
        {"call me at 5", Style::prose, {}, "Call me at 5."},
        {"5 apples please", Style::prose, {}, "5 apples please."},
        {"sounds good.", Style::chat, {}, "Sounds good"},
        {"first thing. second thing.", Style::chat, {}, "First thing. Second thing."},
        {"see you soon", Style::chat, {}, "See you soon"},
        {"done exclamation mark", Style::chat, {}, "Done!"},
        {"git commit full stop", Style::code, {}, "git commit"},
        {"is it ready question mark", Style::code, {}, "is it ready?"},
        {"ßtraße é", Style::prose, {}, "SStraße é."},
        {"\"quoted\"", Style::prose, {}, "\"Quoted\""},
        {"", Style::prose, {}, ""},
        {"   \n  ", Style::chat, {}, ""},
        // vocabulary
        {"talk to jon about the deck",
         Style::prose,
         {{"jon", "Jon"}, {"deck", "Deck Pro"}},
         "Talk to Jon about the Deck Pro."},
        {"i love new york",
         Style::prose,
         {{"new york", "New York"}, {"york", "Yorkshire"}},
         "I love New York."},
    };
    return cases;
}

TEST(Polish, CleanGivesEveryExample) {
    for (const auto& c : cleanCases())
        EXPECT_EQ(Polish::clean(c.in, c.style, c.vocab), c.out)
            << '"' << c.in << "\" as " << Polish::rawValue(c.style);
}

TEST(Polish, WordsSplitsAtEverythingButLettersNumbersApostrophesAndHyphens) {
    struct Case {
        const char* in;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {"it's a well-known fact, 42 times!", {"it's", "a", "well-known", "fact", "42", "times"}},
        {"it\u2019s", {"it", "s"}}, // a typographic apostrophe separates
        {"Grüße aus Köln, 東京 e\u0301t\u00e9 \u0661\u0662",
         {"Grüße", "aus", "Köln", "東京", "e\u0301t\u00e9", "\u0661\u0662"}},
        {"½ cup…then\tgo\nnow", {"½", "cup", "then", "go", "now"}},
        {"", {}},
        {" ,.! ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Polish::words(c.in), c.out) << c.in;
}

TEST(Polish, VocabularyTakesTheLongestKeyOnceAtEachPlace) {
    struct Case {
        const char* in;
        Polish::Vocab vocab;
        const char* out;
    };
    const Case cases[] = {
        // a phrase wins over a word inside it, and what was written is not matched again
        {"i love new york and york",
         {{"new york", "New York"}, {"york", "Yorkshire"}},
         "i love New York and Yorkshire"},
        {"ab", {{"ab", "b"}, {"b", "c"}}, "b"},
        {"new york is new", {{"new", "brand-new"}, {"new york", "New York"}}, "New York is brand-new"},
        // whole words, any case
        {"Jon, jonathan and JON", {{"jon", "Jon"}}, "Jon, jonathan and Jon"},
        // empty keys are skipped
        {"keep this", {{"", "x"}}, "keep this"},
        // equally long keys keep the map's order
        {"jon", {{"Jon", "first"}, {"jon", "second"}}, "first"},
        // keys are literal text
        {"node.js and nodexjs", {{"node.js", "Node.js"}}, "Node.js and nodexjs"},
        {"ccc c++17", {{"c++", "C++"}}, "ccc C++17"},
        {"f(x and f(", {{"f(x", "g"}}, "g and f("},
        {"us$d usd", {{"us$d", "USD"}}, "USD usd"},
        {"a\\Eb and a\\E(b", {{"a\\Eb", "ok"}, {"a\\E(b", "fine"}}, "ok and fine"},
        // (a key that starts or ends in a non-word character still needs a word beside it)
        {"x[y]z {2} a|b ^c", {{"x[y]z", "1"}, {"{2", "2"}, {"a|b", "3"}, {"^c", "4"}}, "1 {2} 3 ^c"},
        // values are typed literally
        {"price tag", {{"price", "$1"}, {"tag", "\\1\\"}}, "$1 \\1\\"},
        {"cash", {{"cash", "$0 and ${x}"}}, "$0 and ${x}"},
        {"nothing here", {}, "nothing here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Polish::applyVocab(c.in, c.vocab), c.out) << c.in;
}

TEST(Polish, VocabularyInTheWholeTidy) {
    const Polish::Vocab vocab = {{"backslash", "\\"}, {"ref", "$1"}, {"c++", "C++"}};
    EXPECT_EQ(Polish::clean("see ref for the backslash key", Style::prose, vocab), "See $1 for the \\ key.");
    EXPECT_EQ(Polish::clean("c++20 is out", Style::chat, vocab), "C++20 is out");
}

TEST(Polish, StylesHaveRawValues) {
    for (const Style s : {Style::prose, Style::chat, Style::code})
        EXPECT_EQ(Polish::styleNamed(Polish::rawValue(s)), s);
    EXPECT_EQ(Polish::rawValue(Style::chat), "chat");
    EXPECT_EQ(Polish::styleNamed("Prose"), std::nullopt);
    EXPECT_EQ(Polish::styleNamed(""), std::nullopt);
}

TEST(Polish, StepsWorkOnTheirOwn) {
    EXPECT_EQ(Polish::collapseSpaces("a    b  c "), "a b c ");
    EXPECT_EQ(Polish::pronounI("i'm sure i. i've i'd"), "I'm sure i. I've I'd");
    EXPECT_EQ(Polish::punctuationSpacing("a ,b ..c ,. \n d"), "a, b. c.\nd");
    EXPECT_EQ(Polish::capitalize("hello. 3 apples\n- pears"), "Hello. 3 apples\n- Pears");
    EXPECT_EQ(Polish::homophones("Its a lot more then alot"), "it's a lot more than a lot");
    EXPECT_EQ(Polish::homophones("their is their house"), "there is their house");
    EXPECT_EQ(Polish::stutters("So so go go to to"), "So so go go to");
    EXPECT_EQ(Polish::fillers(" well, like, you know what um I mean, it works and stuff. "),
              " you know what I mean, it works. ");
}

// The tidy tries its patterns only where a match can begin; trying every place must give the
// same text. Takes are strung together from the pieces the rules react to.
TEST(Polish, LocatedSearchAgreesWithTryingEverywhere) {
    const char* pieces[] = {
        "new paragraph",
        "next line",
        "new line",
        "bullet point",
        "next bullet",
        "question mark",
        "exclamation point",
        "full stop",
        "period",
        "comma",
        "semicolon",
        "colon",
        "scratch that",
        "never mind that",
        "cut that out",
        "no wait",
        "wait, no",
        "actually no",
        "sorry i meant",
        "no sorry",
        "i mean no",
        "you know",
        "i mean",
        "like",
        "kind of",
        "or whatever",
        "and stuff",
        "um",
        "uhm",
        "hmm",
        "so",
        "okay so",
        "well",
        "its",
        "your",
        "their",
        "there",
        "then",
        "more",
        "better",
        "of",
        "should",
        "alot",
        "wanna",
        "gonna",
        "number",
        "two",
        "2",
        "one",
        "ten",
        "i",
        "i'm",
        "the",
        "The",
        "that",
        "is",
        "it",
        "a",
        "b",
        "ab",
        "'",
        "x'y",
        "home",
        "Home",
        "SS",
        "strasse",
        "the the",
        "NO",
        "WAIT",
        "Ther\u00e9",
        "\u017fo",
        "\u212a",
        "stra\u00dfe",
        "e\u0301",
        "\u00df",
        "\U0001F600",
        ",",
        ".",
        "!",
        "?",
        ":",
        ";",
        ", ",
        ". ",
        "  ",
        "\t",
        "\n",
        "\n\n",
        " \u00a0",
        "\r\n",
    };
    std::mt19937 rng(20240601);
    const Polish::Vocab vocab = {{"home", "Home"}, {"ab", "AB"},         {"no wait", "x"}, {"b", "$1\\"},
                                 {"x'y", "\\E"},   {"stra\u00dfe", "S"}, {"ss", "$0"},     {"the the", "T"}};
    for (int take = 0; take < 3000; ++take) {
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 24);
        for (int i = 0; i < n; ++i) {
            text += pieces[rng() % std::size(pieces)];
            if (rng() % 4 != 0) text += ' ';
        }
        const auto style = static_cast<Style>(rng() % 3);
        ASSERT_EQ(Polish::clean(text, style, vocab),
                  Polish::detail::cleanTryingEverywhere(text, style, vocab))
            << '"' << text << '"';
    }
}

TEST(Polish, BadInputGivesValidText) {
    // Ill-formed UTF-8 reads as U+FFFD; control characters and metacharacters stay plain text.
    EXPECT_EQ(Polish::clean("ok \xff\xfe period", Style::prose), "Ok \xEF\xBF\xBD\xEF\xBF\xBD.");
    EXPECT_EQ(Polish::clean(std::string("a\0b", 3), Style::code), std::string("a\0b", 3));
    EXPECT_EQ(Polish::clean("$1 \\ (", Style::prose), "$1 \\ (");
}

} // namespace
