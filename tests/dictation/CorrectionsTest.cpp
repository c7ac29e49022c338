// Which pasted words the user replaced by hand, found by aligning the paste with the field.
#include "dictation/Corrections.h"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(Corrections, ThePairsOfTheClosestAnchoredWindow) {
    struct Case {
        std::string inserted, now;
        Pairs pairs;
    };
    const std::vector<Case> cases{
        {"Meet Jon at the cafe.", "Hi all. Meet John at the cafe. Bye", {{"Jon", "John"}}},
        // Still there unchanged somewhere (case aside): nothing, whatever other windows give.
        {"meet jon at the cafe", "Meet John at the cafe, then MEET JON AT THE CAFE", {}},
        {"ship it on friday", "ship it on Fri", {}},                  // a prefix of the other
        {"we need three items", "we need 3 items", {}},               // one character typed
        {"the quick brown fox jumps", "the quick red cat jumps", {}}, // 2 of 5
        {"the cat sat on the mat", "the dog sat on the rug", {{"cat", "dog"}, {"mat", "rug"}}}, // 2 of 6
        {"one two three four five six seven eight nine",
         "one too tree four five six seven ate nine",
         {{"two", "too"}, {"three", "tree"}, {"eight", "ate"}}}, // 3 of 9
        {"Meet Jon at the cafe.", "Meet John", {}},              // fewer field words
        {"Jon Smith", "John Smith", {}},                         // under three words
        // Neither end matches: not a candidate.
        {"red green blue", "pink green black", {}},
        // On equal counts the earlier window stays.
        {"alpha beta gamma", "alpha beat gamma alpha boat gamma", {{"beta", "beat"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Polish::corrections(c.inserted, c.now), c.pairs) << c.inserted << " | " << c.now;
}

} // namespace
