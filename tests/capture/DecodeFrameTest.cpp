#include "capture/ClipDecoder.h"

#include <gtest/gtest.h>

TEST(Decoded, KindRawValues) {
    for (const char* name :
         {"math", "unit", "color", "time", "timestamp", "link", "json", "text", "setup", "tracking"}) {
        const auto kind = Decoded::kindNamed(name);
        ASSERT_TRUE(kind) << name;
        EXPECT_EQ(Decoded::rawValue(*kind), name);
    }
    EXPECT_FALSE(Decoded::kindNamed("Math"));
    EXPECT_FALSE(Decoded::kindNamed(""));
}
