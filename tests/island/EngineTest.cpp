// The engine's start-up order, its tick, settings changes and gathering of live items; the
// settings page's address.
#include "base/ManualScheduler.h"
#include "island/FakeNeighbours.h"
#include "island/HubFixture.h"
#include "island/Studio.h"
#include "support/TestEnv.h"

#include <algorithm>

using testing_support::FakeNeighbours;
using testing_support::HubFixture;
using testing_support::liveItem;

namespace {

class EngineTest : public HubFixture {
protected:
    std::vector<std::string> callsMatching(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& c : fakes.log.calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

TEST_F(EngineTest, StartsTheServicesInOrder) {
    // Clearing first means the exact comparison below covers start() alone, with nothing left over
    // from building the fixture.
    fakes.log.calls.clear();
    engine.start();
    EXPECT_EQ(fakes.log.calls,
              (std::vector<std::string>{"store.start", "context.start", "decodeWatch.start",
                                        "arrivals.refresh", "dictation.start", "intuition.start",
                                        "updates.start", "focus.updateGlow"}));
}

TEST_F(EngineTest, CrewSyncSixSecondsAfterStartOnlyWithCodes) {
    engine.start();
    clock.advance(10);
    EXPECT_EQ(fakes.log.count("crew.sync"), 0);

    fakes.crew.codesValue = {"ABC123"};
    // The second engine gets its own scheduler, so its six seconds run from its own start() while
    // timers on clock stand still. Both engines write to the same log, which holds no crew.sync so
    // far.
    base::ManualScheduler other;
    Engine second(fakes.neighbours, other);
    second.start();
    // The first step stops a millisecond short of six seconds and the second lands on the due time
    // itself, which must already count as reached.
    other.advance(5.999);
    EXPECT_EQ(fakes.log.count("crew.sync"), 0);
    other.advance(0.001);
    EXPECT_EQ(fakes.log.count("crew.sync"), 1);
}

TEST_F(EngineTest, TickOrderAndTheEveryOtherTickPoll) {
    fakes.log.calls.clear();
    clock.advance(1);
    EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"focus.tick", "awake.tick", "agents.sample",
                                                         "music.poll", "buddy.tick", "crew.tick"}));
    fakes.log.calls.clear();
    clock.advance(1);
    EXPECT_EQ(fakes.log.calls,
              (std::vector<std::string>{"focus.tick", "awake.tick", "onAir.poll", "agents.sample",
                                        "music.poll", "buddy.tick", "crew.tick"}));
    // The log was last cleared before the second tick, so the two polls counted are those of ticks
    // two and four.
    clock.advance(2);
    EXPECT_EQ(fakes.log.count("onAir.poll"), 2);
}

TEST_F(EngineTest, NoSamplingWithTheAiRowOff) {
    // The tick test above sees a sample on both of its ticks, so five ticks with the setting on
    // would have left entries here.
    hub().update([](TuloConfig& c) { c.agents = false; });
    clock.advance(5);
    EXPECT_EQ(fakes.log.count("agents.sample"), 0);
}

TEST_F(EngineTest, LivesInGatherOrderDroppingAbsentOnes) {
    EXPECT_TRUE(engine.lives().empty());
    fakes.music.item = liveItem("music", 5);
    fakes.dictation.item = liveItem("dictation", 120);
    fakes.awake.item = liveItem("awake", 10);
    const LiveList list = engine.lives();
    // A service without an item adds no entry, so three set items give exactly three. ASSERT stops
    // the test before it indexes past the end of a shorter list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "dictation");
    EXPECT_EQ(list[1].id, "awake");
    EXPECT_EQ(list[2].id, "music");
}

TEST_F(EngineTest, StudioAddressPrefersAWellFormedOverrideThenTheShippedPage) {
    testing_support::ScratchDir dir;
    const std::string page = dir.path() + "/studio.html";
    testing_support::writeAll(page, "<html></html>");
    const std::string missing = dir.path() + "/none.html";

    EXPECT_EQ(Studio::url(defaults, {missing}), Studio::builtInURL);
    // A path that does not exist is passed over and the next one is tried; only when none is left
    // does the built-in address answer, as in the line before.
    EXPECT_EQ(Studio::url(defaults, {missing, page}), "file://" + page);
    struct Case {
        const char* override;
        std::string expected;
    };
    // Only the first override is used as it stands. The others have no scheme, a scheme that is
    // not a web one, or a space in the host, and each falls through to the page. Every round
    // overwrites the previous override, so nothing needs resetting.
    for (const Case& c :
         {Case{"https://example.com/studio", "https://example.com/studio"},
          Case{"not a url at all", "file://" + page}, Case{"javascript:alert(1)", "file://" + page},
          Case{"http://exa mple.com", "file://" + page}}) {
        defaults.setText(Studio::overrideKey, c.override);
        EXPECT_EQ(Studio::url(defaults, {page}), c.expected) << c.override;
    }
}

TEST_F(EngineTest, OpeningTheStudioCollapsesTheIslandFirst) {
    hub().open(true);
    std::string opened;
    // This starts at a value the check below rejects, so the test also fails if the callback is
    // never called.
    Phase phaseWhenOpened = Phase::open;
    // The phase is read inside the callback because a check after Studio::open returns could not
    // tell whether the collapse came before or after the opening.
    Studio::open(hub(), defaults, [&](const std::string& url) {
        opened = url;
        phaseWhenOpened = hub().phase();
    });
    EXPECT_EQ(phaseWhenOpened, Phase::compact);
    EXPECT_FALSE(opened.empty());
}

} // namespace
