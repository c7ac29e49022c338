// The heap goes back to the system once the island has rested, on virtual time.
#include "app/HeapTrim.h"

#include "island/HubFixture.h"

namespace {

class HeapTrimTest : public testing_support::HubFixture {
protected:
    int trimmed = 0;
    void restUntilQuiet() {
        for (int i = 0; i < 200 && (hub().alert() || hub().phase() != Phase::compact); ++i)
            clock.advance(0.1);
        ASSERT_FALSE(hub().alert());
    }
};

TEST_F(HeapTrimTest, TrimsOnceForEachRestAfterTheIslandWasBusy) {
    HeapTrim heap(hub(), clock, [this] { ++trimmed; });
    clock.advance(HeapTrim::restSeconds - 0.1);
    EXPECT_EQ(trimmed, 0);
    clock.advance(0.2);
    EXPECT_EQ(trimmed, 1) << "launch counts as a rest";
    clock.advance(120);
    EXPECT_EQ(trimmed, 1) << "a long rest trims once";

    // An alert shows and goes: the rest after it trims again, counted from its end.
    hub().say("Copied");
    clock.advance(1);
    EXPECT_TRUE(hub().alert());
    restUntilQuiet();
    clock.advance(HeapTrim::restSeconds - 0.1);
    EXPECT_EQ(trimmed, 1);
    // The panel opened within the rest puts the trim off until it has closed.
    hub().open();
    clock.advance(30);
    EXPECT_EQ(trimmed, 1);
    hub().collapse();
    restUntilQuiet();
    clock.advance(HeapTrim::restSeconds + 0.1);
    EXPECT_EQ(trimmed, 2);
    EXPECT_EQ(heap.trims(), 2);
}

} // namespace
