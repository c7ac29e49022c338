// What the app does with links and second launches, on fakes and virtual time: a link is logged
// by its route's name alone, a relaunch opens the island, a refused link is told.
#include "app/AppDelegate.h"
#include "base/Log.h"
#include "island/HubFixture.h"

#include <QUrl>
#include <string>
#include <vector>

using testing_support::HubFixture;

namespace {

std::vector<std::string> logged;
void collect(std::string_view line) {
    logged.emplace_back(line);
}

class DelegateTest : public HubFixture {
protected:
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override {
        HubFixture::SetUp();
        delegate = std::make_unique<AppDelegate>(
            AppDelegate::Parts{hub(), engine, fakes.neighbours, clock, defaults});
        delegate->applicationDidFinishLaunching(false);
        logged.clear();
        base::setLogSink(collect);
    }
    void TearDown() override { base::setLogSink(nullptr); }
};

TEST_F(DelegateTest, ALinkIsLoggedByItsRouteNameOnly) {
    struct Case {
        const char* url;
        const char* line;
    };
    const Case cases[] = {
        {"tulo://open", "link arrived: tulo://open"},
        {"TULO://setup/?c=eyJhY2NlbnQiOiIjRkYwMDAwIn0", "link arrived: tulo://setup"},
        {"tulo://task/start?id=7&name=make", "link arrived: tulo://task/start"},
        {"tulo://desk/?name=University", "link arrived: tulo://desk"},
        // a path may carry a setup code or forged lines: neither is written, nor decoded
        {"tulo://setup/eyJhY2NlbnQiOiIjRkYwMDAwIn0", "link arrived: a route the app does not know"},
        {"tulo://a/b%0ATulo:%20FAKE", "link arrived: a route the app does not know"},
        {"tulo://open%0A", "link arrived: a route the app does not know"},
    };
    for (const Case& c : cases) {
        logged.clear();
        delegate->openURL(QUrl(QString::fromLatin1(c.url), QUrl::StrictMode));
        ASSERT_EQ(logged.size(), 1u) << c.url;
        EXPECT_EQ(logged[0], c.line) << c.url;
    }
}

TEST_F(DelegateTest, ASecondPlainLaunchOpensTheIslandAndSaysSo) {
    ASSERT_EQ(hub().phase(), Phase::compact);
    delegate->launchedAgain();
    EXPECT_EQ(hub().phase(), Phase::open);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "launched again; opening the island");
}

TEST_F(DelegateTest, ARefusedLinkIsToldInAnAlert) {
    delegate->linkTooLong();
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Link too long");
    EXPECT_EQ(hub().alert()->detail, "Tulo reads links of up to 1 MB.");
}

} // namespace
