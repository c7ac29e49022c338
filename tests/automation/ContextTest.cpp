/*
 * Checks how the front application is tracked: its name, icon, kind and trust, and the delayed
 * sample that follows a switch to a browser. Activations are sent through fake apps, and time
 * moves only when the manual scheduler is advanced. The callbacks read the fixture's fields when
 * they are called, so a test can change trust or agents midway. Activations are sent after start
 * has run.
 */
#include "automation/Context.h"

#include "automation/BrowserScripts.h"
#include "base/ManualScheduler.h"
#include "platform/fake/FakeApps.h"

#include <gtest/gtest.h>

namespace {

using platform::RunningApp;

const std::string own = "com.dorvent.tulo";

// Counts a signal's emissions.
struct Count {
    int n = 0;
    // The connection keeps the address of this object, so it must not be copied or moved, and must
    // live as long as the signal may still fire.
    template <typename Signal> Count(automation::Context* c, Signal s) {
        QObject::connect(c, s, [this] { ++n; });
    }
    int count() const { return n; }
};

QImage pixel(QRgb c) {
    QImage img(1, 1, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

struct ContextFixture : ::testing::Test {
    base::ManualScheduler scheduler;
    platform::FakeApps apps;
    bool trust = true;
    bool agents = true;
    int samples = 0;
    std::string ownID = own;
    std::unique_ptr<automation::Context> context;

    // A test calls this again when a changed value has to be there at creation, as with ownID or
    // the first reading of trust. The new Context is built before the old one is destroyed.
    void make() {
        context = std::make_unique<automation::Context>(
            automation::Context::Deps{apps,
                                      scheduler,
                                      [this] { return trust; },
                                      [this] { return agents; },
                                      [this] { ++samples; },
                                      [](const std::string& id) { return Browsers::isBrowser(id); },
                                      ownID,
                                      {}});
    }
    void SetUp() override { make(); }
};

TEST_F(ContextFixture, StartTakesTheFrontAppAndFollowsActivations) {
    apps.front = RunningApp{"org.gnome.Nautilus", "Files", pixel(0xff0000ff), platform::AppKind::other, ""};
    Count taken(context.get(), &automation::Context::taken);
    context->start();
    EXPECT_EQ(context->appName(), "Files");
    EXPECT_EQ(context->bundleID(), "org.gnome.Nautilus");
    ASSERT_TRUE(context->icon());
    EXPECT_EQ(context->iconImage().pixel(0, 0), 0xff0000ffu);
    // This application brings no icon, and the blue one from before must not stay.
    apps.activate({"org.gnome.Terminal", "Terminal", std::nullopt, platform::AppKind::terminal, ""});
    EXPECT_EQ(context->appNameText(), "Terminal");
    EXPECT_EQ(context->kind(), platform::AppKind::terminal);
    EXPECT_FALSE(context->icon());
    // One for the application found at start and one for the activation.
    EXPECT_EQ(taken.count(), 2);
}

TEST_F(ContextFixture, TheAppsOwnWindowsChangeNothing) {
    context->start();
    apps.activate({"org.gnome.Nautilus", "Files", pixel(0xff00ff00), platform::AppKind::other, ""});
    // Counting begins after the switch to Files, so whatever is counted comes from the program's
    // own window.
    Count name(context.get(), &automation::Context::appNameChanged);
    Count taken(context.get(), &automation::Context::taken);
    // Turned off so that a new reading would show: trusted must still give the old value.
    trust = false;
    apps.activate({own, "", std::nullopt, platform::AppKind::other, ""});
    EXPECT_EQ(context->appName(), "Files");
    EXPECT_EQ(context->bundleID(), "org.gnome.Nautilus");
    EXPECT_TRUE(context->icon());
    EXPECT_TRUE(context->trusted()) << "not even trust is read again";
    EXPECT_EQ(name.count(), 0);
    EXPECT_EQ(taken.count(), 0);
}

TEST_F(ContextFixture, AnAppWithoutIdentifierIsTakenWithAnEmptyOneAndNoSample) {
    context->start();
    apps.activate({"", "Frobnicator", std::nullopt, platform::AppKind::other, ""});
    EXPECT_EQ(context->appName(), "Frobnicator");
    EXPECT_EQ(context->bundleID(), "");
    // Well past the second and a half after which a browser would have been sampled.
    scheduler.advance(5);
    EXPECT_EQ(samples, 0);
}

TEST_F(ContextFixture, WithoutAnIdentifierOfItsOwnTheProgramIgnoresUnknownApps) {
    // The program's own identifier now equals the empty one of an unknown application, so
    // Frobnicator is taken for the program itself and Files stays.
    ownID = "";
    make();
    context->start();
    apps.activate({"org.gnome.Nautilus", "Files", std::nullopt, platform::AppKind::other, ""});
    apps.activate({"", "Frobnicator", std::nullopt, platform::AppKind::other, ""});
    EXPECT_EQ(context->appName(), "Files");
}

TEST_F(ContextFixture, ABrowserActivationSamplesOnceAfterOneAndAHalfSecondsEvenAfterSwitchingAway) {
    context->start();
    apps.activate({"org.mozilla.firefox", "Firefox", std::nullopt, platform::AppKind::firefox, ""});
    // Leaving the browser doesn't cancel the sample that is already waiting. It comes at 1.5
    // seconds, reached by 1.49 and 0.01, and doesn't repeat.
    apps.activate({"org.gnome.Nautilus", "Files", std::nullopt, platform::AppKind::other, ""});
    scheduler.advance(1.49);
    EXPECT_EQ(samples, 0);
    scheduler.advance(0.01);
    EXPECT_EQ(samples, 1);
    scheduler.advance(10);
    EXPECT_EQ(samples, 1);
}

TEST_F(ContextFixture, TwoBrowserActivationsGiveTwoSamples) {
    context->start();
    apps.activate({"com.google.Chrome", "Chrome", std::nullopt, platform::AppKind::chromium, ""});
    // The first sample is due at 1.5 seconds and the second, started at 1, at 2.5. The clock then
    // stops at 1.5 and 2.5, so the second activation neither replaces nor delays the first.
    scheduler.advance(1);
    apps.activate({"org.chromium.Chromium", "Chromium", std::nullopt, platform::AppKind::chromium, ""});
    scheduler.advance(0.5);
    EXPECT_EQ(samples, 1);
    scheduler.advance(1);
    EXPECT_EQ(samples, 2);
}

TEST_F(ContextFixture, WithTheAiRowOffNothingIsSampled) {
    agents = false;
    context->start();
    apps.activate({"org.mozilla.firefox", "Firefox", std::nullopt, platform::AppKind::firefox, ""});
    scheduler.advance(5);
    EXPECT_EQ(samples, 0);
}

TEST_F(ContextFixture, TrustIsReadAtCreationEachActivationAndOnRefreshOnly) {
    trust = false;
    // SetUp has already made a Context with trust on, so a new one is needed to see the value read
    // at creation.
    make();
    EXPECT_FALSE(context->trusted());
    context->start();
    Count changed(context.get(), &automation::Context::trustedChanged);
    trust = true;
    scheduler.advance(60);
    EXPECT_FALSE(context->trusted()) << "nothing polls";
    apps.activate({"org.gnome.Nautilus", "Files", std::nullopt, platform::AppKind::other, ""});
    EXPECT_TRUE(context->trusted());
    trust = false;
    context->refreshTrust();
    EXPECT_FALSE(context->trusted());
    // One change came from the activation, false to true, and one from refreshTrust, true to
    // false.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ContextFixture, ASecondStartRegistersNoSecondObserver) {
    context->start();
    context->start();
    // Only the first call sets a handler.
    EXPECT_EQ(apps.handlersSet, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no timer runs while idle";
}

} // namespace
