// The rules of a take: joining utterances, voice levels, hold-key mapping, hints and vocabulary.
#include "dictation/TakeRules.h"

#include "dictation/Dictation.h"
#include "dictation/HoldKey.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Checks the rules with plain values: no audio, window or keyboard takes part. Expected values sit
// beside their inputs, in a table where there are many. For the hold key, holdKeysym() first turns
// the setting into a keysym, and map() then needs that keysym to tell the hold key from the
// others.
TEST(TakeRules, Join) {
    struct Case {
        std::string a, b, joined;
    };
    // Closing punctuation on the left, a comma and semicolon included, suppresses the added full
    // stop. A blank right side adds nothing and leaves "ok" trimmed, but a newline on the left
    // stays and still gets its full stop.
    const Case cases[] = {
        {"", "world", "world"},
        {"Hello", "world", "Hello. world"},
        {"Hello,", "world", "Hello, world"},
        {"ok ", " ", "ok"},
        {"Why?", "\tso", "Why? so"},
        {"a\n", "b", "a\n. b"},
        {"one;", "two", "one; two"},
        {"done", "", "done"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakeRules::join(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(TakeRules, Level) {
    const std::vector<float> silent(1024, 0.0f), quiet(1024, 0.01f), loud(1024, 0.5f);
    // Silence rests at 0.04, while no input at all gives 0. The figures between fit a gain of 14
    // capped at 1: 0.01 gives 0.14, 0.05 gives 0.7, and 0.5 would give 7.
    EXPECT_DOUBLE_EQ(TakeRules::level(silent.data(), silent.size()), 0.04);
    EXPECT_DOUBLE_EQ(TakeRules::level(nullptr, 1024), 0);
    EXPECT_DOUBLE_EQ(TakeRules::level(silent.data(), 0), 0);
    EXPECT_NEAR(TakeRules::level(quiet.data(), quiet.size()), 0.14, 1e-6);
    EXPECT_DOUBLE_EQ(TakeRules::level(loud.data(), loud.size()), 1);
    // Only every 4th sample counts: a spike elsewhere is not heard.
    std::vector<float> spikes(1024, 0.0f);
    for (std::size_t i = 1; i < spikes.size(); i += 4)
        spikes[i] = 1.0f;
    EXPECT_DOUBLE_EQ(TakeRules::level(spikes.data(), spikes.size()), 0.04);
    // Fewer than four frames divide by one.
    const float three[3] = {0.05f, 0.9f, 0.9f};
    EXPECT_NEAR(TakeRules::level(three, 3), 0.7, 1e-6);
    const float nan[4] = {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
    EXPECT_DOUBLE_EQ(TakeRules::level(nan, 4), 0.04);
}

TEST(TakeRules, HintsAndVocabulary) {
    std::vector<std::string> words;
    for (int i = 0; i < 99; ++i)
        words.push_back("w" + std::to_string(i));
    // The 99 words leave one place under the limit of 100. The map runs in key order, so "a" fills
    // it with Alpha and Gamma is left out.
    const std::map<std::string, std::string> learned{{"a", "Alpha"}, {"b", "Alpha"}, {"c", "Gamma"}};
    const auto h = TakeRules::hints(words, learned);
    ASSERT_EQ(h.size(), 100u);
    EXPECT_EQ(h.back(), "Alpha");

    // Keys are lower case, and a listed word replaces the learned "kube". Of two spellings with
    // one key the later stays; "New York", with its space, is left out.
    const auto v =
        TakeRules::vocabulary({{"kubernetes", "kube"}, {"x", "X"}}, {"Kubernetes", "New York", "kubernetes"});
    EXPECT_EQ(v, (Polish::Vocab{{"kubernetes", "kubernetes"}, {"x", "X"}}));
}

TEST(HoldKey, WhatTheControllerHears) {
    using dictation::Dictation;
    using E = HoldKey::Event;
    const std::uint32_t controlR = 0xffe4, controlL = 0xffe3, escape = 0xff1b, letterA = 0x61,
                        superL = 0xffeb;
    const std::uint32_t hold = HoldKey::holdKeysym(std::nullopt);
    EXPECT_EQ(hold, controlR);
    struct Case {
        std::uint32_t sym;
        bool press;
        std::optional<E> event;
    };
    // The hold key reports both press and release, since a take lasts between them. Other plain
    // keys report the press alone.
    const Case cases[] = {
        {controlR, true, E{E::Kind::flags, Dictation::fnCode, true}},
        {controlR, false, E{E::Kind::flags, Dictation::fnCode, false}},
        {escape, true, E{E::Kind::keyDown, Dictation::escapeCode, false}},
        {escape, false, std::nullopt},
        {letterA, true, E{E::Kind::keyDown, HoldKey::otherKey, false}},
        {letterA, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldKey::map(c.sym, c.press, hold), c.event) << std::hex << c.sym << " " << c.press;
    // Other modifiers are flag changes with another code, which the controller ignores.
    for (const auto sym : {controlL, superL}) {
        const auto e = HoldKey::map(sym, true, hold);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind, E::Kind::flags);
        EXPECT_NE(e->code, Dictation::fnCode);
    }
    // The setting names the key; an unknown name keeps Right Ctrl.
    EXPECT_EQ(HoldKey::holdKeysym(std::string("Alt_R")), 0xffeau);
    EXPECT_EQ(HoldKey::holdKeysym(std::string("NoSuchKey")), controlR);
    EXPECT_EQ(HoldKey::map(0xffea, true, HoldKey::holdKeysym(std::string("Alt_R")))->code, Dictation::fnCode);
}

} // namespace
