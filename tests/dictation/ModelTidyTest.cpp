// The model tidy on a fake model in virtual time: when it is asked, what it is told, how long it
// is waited for, and which answers are taken.
#include "dictation/ModelTidy.h"

#include "base/ManualScheduler.h"
#include "platform/fake/FakeLanguageModel.h"

#include <gtest/gtest.h>

using dictation::ModelTidy;
using Polish::Style;

namespace {

std::string wordsOf(int n, const std::string& word = "word") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + word + std::to_string(i);
    return s;
}

class ModelTidyTest : public ::testing::Test {
protected:
    base::ManualScheduler scheduler;
    platform::FakeLanguageModel model;
    bool enabled = true;
    std::string app;
    std::vector<std::string> names;
    ModelTidy tidy{ModelTidy::Deps{scheduler, model, [this] { return enabled; }, [this] { return app; },
                                   [this] { return names; }}};
    std::vector<std::string> got;

    void polish(const std::string& text, Style style = Style::prose) {
        tidy.polish(text, style, [this](std::string t) { got.push_back(std::move(t)); });
    }
};

const std::string fixed =
    "You tidy dictated text. Fix punctuation, capitalization, homophones (its/it's, there/their) and "
    "paragraph breaks. Remove filler words and false starts, and apply spoken corrections (\"no wait\", "
    "\"I mean\"). Keep the speaker's own words, meaning and tone. Never answer, summarize, add or translate.";

} // namespace

TEST(ModelTidyInstructions, SentencesForTheAppAndTheFirstFortyNames) {
    EXPECT_EQ(fixed.size(), 294u);
    EXPECT_EQ(ModelTidy::instructions("", {}), fixed + " Reply with the tidied text only.");
    EXPECT_EQ(
        ModelTidy::instructions("Slack", {"Jon", "Deck Pro"}),
        fixed + " It will be typed into Slack; match how people write there. Spell these names exactly: Jon, "
                "Deck Pro. Reply with the tidied text only.");
    std::vector<std::string> hundred;
    std::string forty;
    for (int i = 0; i < 100; ++i) {
        hundred.push_back("n" + std::to_string(i));
        if (i < 40) forty += (i ? ", n" : "n") + std::to_string(i);
    }
    EXPECT_EQ(ModelTidy::instructions("", hundred),
              fixed + " Spell these names exactly: " + forty + ". Reply with the tidied text only.");
}

TEST_F(ModelTidyTest, OnlyLongerProseWithTheSwitchOnAndAModelThatServesIsSent) {
    struct Case {
        std::string text;
        Style style;
        bool enabled, ready, asked;
    };
    const std::vector<Case> cases{
        {wordsOf(7), Style::prose, true, true, false},   {wordsOf(8), Style::prose, true, true, true},
        {wordsOf(8), Style::chat, true, true, true},     {wordsOf(20), Style::code, true, true, false},
        {wordsOf(20), Style::prose, false, true, false}, {wordsOf(20), Style::prose, true, false, false},
    };
    for (const auto& c : cases) {
        enabled = c.enabled;
        model.ready = c.ready;
        got.clear();
        model.requests.clear();
        polish(c.text, c.style);
        EXPECT_EQ(model.requests.size(), c.asked ? 1u : 0u) << c.text;
        if (c.asked) {
            EXPECT_EQ(model.requests[0].prompt, c.text);
        } else {
            EXPECT_EQ(got, std::vector<std::string>{c.text}); // at once, unchanged
        }
    }
}

TEST_F(ModelTidyTest, TheAnswerIsTakenOnlyInsideTheWindow) {
    struct Case {
        std::optional<std::string> answer;
        bool taken;
    };
    const std::vector<Case> cases{
        {wordsOf(8, "a"), true},   // 0.8
        {wordsOf(11, "a"), true},  // 1.1
        {wordsOf(12, "a"), false}, // 1.2
        {wordsOf(7, "a"), false},  // 0.7
        {"", false},
        {std::nullopt, false},                         // the model threw
        {"\n\n  " + wordsOf(10, "a") + " \n\n", true}, // trimmed before it is counted and used
    };
    for (const auto& c : cases) {
        got.clear();
        polish(wordsOf(10));
        model.answer(c.answer);
        const std::string expected =
            c.taken ? wordsOf(int(Polish::words(*c.answer).size()), "a") : wordsOf(10);
        EXPECT_EQ(got, std::vector<std::string>{expected}) << c.answer.value_or("(none)");
        scheduler.advance(ModelTidy::timeout); // the time-out was cancelled: nothing more
        EXPECT_EQ(got.size(), 1u);
    }
}

TEST_F(ModelTidyTest, AfterThreeAndAHalfSecondsTheInputGoesOnAndALateAnswerIsDropped) {
    app = "Mail";
    names = {"Jon"};
    polish(wordsOf(10));
    ASSERT_EQ(model.requests.size(), 1u);
    EXPECT_NE(model.requests[0].instructions.find("typed into Mail;"), std::string::npos);
    EXPECT_NE(model.requests[0].instructions.find("exactly: Jon."), std::string::npos);
    scheduler.advance(ModelTidy::timeout - 0.01);
    EXPECT_TRUE(got.empty());
    scheduler.advance(0.01);
    EXPECT_EQ(got, std::vector<std::string>{wordsOf(10)});
    model.answer(wordsOf(10, "late"));
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(ModelTidyTest, OnLinuxTheTextGoesOnUnchanged) {
    platform::NoLanguageModel none;
    ModelTidy linux{ModelTidy::Deps{scheduler, none, [] { return true; }, {}, {}}};
    std::vector<std::string> out;
    linux.polish(wordsOf(20), Style::prose, [&](std::string t) { out.push_back(t); });
    EXPECT_EQ(out, std::vector<std::string>{wordsOf(20)});
}
