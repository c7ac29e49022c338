// Learning the user's corrections on fakes and virtual time: the two looks at the field after a
// paste, the learned map with its limit, and its stored form.
#include "base/Json.h"
#include "dictation/DictationFixture.h"

namespace testing_support {
namespace {

class LearnTest : public DictationFixture {
protected:
    int looks = 0;
    std::optional<std::string> field;

    void SetUp() override {
        DictationFixture::SetUp();
        wire();
    }
    void wire() {
        d->useFocusedText([this](std::function<void(std::optional<std::string>)> done) {
            ++looks;
            done(field);
        });
    }
    std::string stored() const { return defaults.data(Dictation::learnedKey).value_or("(none)"); }
};

TEST_F(LearnTest, TheLooksAt8And25SecondsLearnAFixOnce) {
    field = "Hi all. Meet John at the cafe. Bye";
    d->watchForFixes("Meet Jon at the cafe.");
    clock.advance(7.9);
    EXPECT_EQ(looks, 0);
    clock.advance(0.1);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(d->learned(), (std::map<std::string, std::string>{{"jon", "John"}}));
    EXPECT_EQ(shownTitle(), "Learned “John”");
    EXPECT_EQ(hub().alert()->detail, "Next time I'll type it your way.");
    EXPECT_EQ(stored(), R"({"jon":"John"})");
    hub().dismissAlert();
    clock.advance(17);
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(shownTitle(), "(none)"); // the same pair again says nothing
    clock.advance(60);
    EXPECT_EQ(looks, 2);
}

TEST_F(LearnTest, TwoWordsOrNoFieldLearnNothing) {
    field = "John Smith";
    d->watchForFixes("Jon Smith");
    clock.advance(30);
    EXPECT_EQ(looks, 0);
    field.reset();
    d->watchForFixes("Meet Jon at the cafe.");
    clock.advance(30);
    EXPECT_EQ(looks, 2);
    EXPECT_TRUE(d->learned().empty());
    EXPECT_EQ(stored(), "(none)");
}

TEST_F(LearnTest, TheEntryPastTheLimitEvictsTheOldestNeverTheNewOne) {
    base::json::Json map = base::json::Json::object();
    for (std::size_t i = 0; i < Dictation::learnedLimit; ++i)
        map["k" + std::to_string(i)] = "V" + std::to_string(i);
    defaults.setData(Dictation::learnedKey, map.dump());
    make();
    wire();
    ASSERT_EQ(d->learned().size(), Dictation::learnedLimit);
    d->learn("Aron", "Aaron"); // sorts before every other key
    EXPECT_EQ(d->learned().size(), Dictation::learnedLimit);
    EXPECT_EQ(d->learned().count("aron"), 1u);
    EXPECT_EQ(d->learned().count("k0"), 0u);
    EXPECT_EQ(shownTitle(), "Learned “Aaron”");
    // Stored in learning order: the oldest left first, the newest last.
    const auto back = base::json::parse(stored());
    ASSERT_TRUE(back && back->is_object());
    EXPECT_EQ(back->begin().key(), "k1");
    std::string last;
    for (auto it = back->begin(); it != back->end(); ++it)
        last = it.key();
    EXPECT_EQ(last, "aron");
    // A changed value keeps its place.
    d->learn("k1", "Other");
    EXPECT_EQ(base::json::parse(stored())->begin().key(), "k1");
    d->forget("aron");
    EXPECT_EQ(d->learned().count("aron"), 0u);
    EXPECT_EQ(base::json::parse(stored())->size(), Dictation::learnedLimit - 1);
}

TEST_F(LearnTest, AStoredValueThatIsNotAnObjectOfTextsReadsAsEmpty) {
    for (const std::string bad : {R"(["jon","John"])", R"({"jon":"John","n":3})", "not json", R"("text")"}) {
        defaults.setData(Dictation::learnedKey, bad);
        make();
        EXPECT_TRUE(d->learned().empty()) << bad;
    }
}

} // namespace
} // namespace testing_support
