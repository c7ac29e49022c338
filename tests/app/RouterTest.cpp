// Links: how an address is read from its raw text, and what each route does on the hub and the
// neighbours. A setup or a crew from outside asks first; the rest act at once.
#include "app/Router.h"

#include "app/AppDelegate.h"
#include "island/HubFixture.h"
#include "shell/Recipe.h"
#include "shell/TuloConfig.h"
#include "shell/Workspace.h"

#include <string>
#include <vector>

using testing_support::HubFixture;

namespace {

// Follows a link from raw text to effect: Link::read splits off scheme, route and query values,
// and Router::open picks what to do by the route. A readable setup or a plausible crew code raises
// an alert whose buttons carry out or drop the change, while recipes and desks act directly. A
// link with our scheme but no route known here goes on to the watch client as raw text. Alerts are
// spaced by Hub::alertPause, so the tests advance the virtual clock between them. The last test
// sends links through AppDelegate instead of a bare Router.
TEST(LinkTest, SchemeIsComparedLowerCasedAndTheRouteAsWritten) {
    struct Case {
        const char* raw;
        bool ours;
        const char* route;
    };
    // Slashes around the route are dropped and inner ones kept, as in "task/start"; user, port,
    // query and fragment fall away. Escapes in the route stay as written, so "a%2Fb" cannot turn
    // into a route of two parts.
    const Case cases[] = {
        {"", false, ""},
        {"open", false, ""},
        {"http://open", false, ""},
        {"tulox://open", false, ""},
        {":open", false, ""},
        {"tulo:", true, ""},
        {"tulo://", true, ""},
        {"TULO://open", true, "open"},
        {"tulo://Open", true, "Open"},
        {"tulo:setup?c=abc", true, "setup"},
        {"tulo://setup/?c=abc", true, "setup"},
        {"tulo:///setup//", true, "setup"},
        {"tulo://task/start?id=1", true, "task/start"},
        {"tulo://open#frag", true, "open"},
        {"tulo://me@open:99/", true, "open"},
        {"tulo://a%2Fb", true, "a%2Fb"},
    };
    for (const Case& c : cases) {
        const Link link = Link::read(c.raw);
        EXPECT_EQ(link.ours, c.ours) << c.raw;
        EXPECT_EQ(link.route, c.route) << c.raw;
    }
}

TEST(LinkTest, TheFirstItemOfTheExactNameGivesTheValue) {
    struct Case {
        const char* raw;
        const char* name;
        std::optional<std::string> value;
    };
    // The first item with the name decides even when it has no value, so "c&c=later" gives
    // nothing, while "c=" gives an empty text. Only the first equals sign splits, and a plus stays
    // a plus. Escapes are decoded after splitting, which is how %26 yields "&x" without starting a
    // new item. A broken escape, or bytes that are not UTF-8 such as a lone %C3, give no value.
    const Case cases[] = {
        {"tulo://recipe?name=one&name=two", "name", "one"},
        {"tulo://recipe?Name=one&name=two", "name", "two"},
        {"tulo://recipe?name=Caf%C3%A9", "name", "Caf\xC3\xA9"},
        {"tulo://setup?c=a+b", "c", "a+b"},
        {"tulo://setup?c=ab=cd", "c", "ab=cd"},
        {"tulo://setup?c=", "c", ""},
        {"tulo://setup?c", "c", std::nullopt},
        {"tulo://setup?c&c=later", "c", std::nullopt},
        {"tulo://setup?x=1", "c", std::nullopt},
        {"tulo://setup", "c", std::nullopt},
        {"tulo://setup?c=%ZZ", "c", std::nullopt},
        {"tulo://setup?c=%4", "c", std::nullopt},
        {"tulo://setup?c=%C3", "c", std::nullopt},
        {"tulo://setup?c=%26x#c=no", "c", "&x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Link::read(c.raw).value(c.name), c.value) << c.raw;
}

// Records the code the crew client is handed.
struct RecordingCrew final : services::Crew {
    // Kept as optionals, just as they arrive, so a missing code would differ from an empty one.
    std::vector<std::optional<std::string>> joined;
    std::vector<std::string> codes() const override { return {}; }
    bool hasBoards() const override { return false; }
    void sync() override {}
    void tick(base::WallTime) override {}
    void create() override {}
    void rename() override {}
    void join(const std::optional<std::string>& code) override { joined.push_back(code); }
    void copyInvite(const std::string&) override {}
    void leave(const std::string&) override {}
};

// Builds a Router on the hub and the fakes, with the recording crew in place of the fake one so
// that the exact code handed over can be compared.
class RouterTest : public HubFixture {
protected:
    RecordingCrew crew;
    std::vector<std::string> deskLookups;
    // Declared last so that it goes first, before the crew and the lookup list it refers to.
    std::unique_ptr<Router> router;

    void SetUp() override {
        HubFixture::SetUp();
        router = std::make_unique<Router>(Router::Deps{hub(), fakes.watch, fakes.recipes, crew, fakes.desks,
                                                       [this](const std::string& name) {
                                                           // Every name asked for is recorded, found or not, so
                                                           // a test can tell a failed lookup from one that was
                                                           // not made.
                                                           deskLookups.push_back(name);
                                                           std::optional<Workspace> w;
                                                           if (name == "University") {
                                                               w.emplace();
                                                               w->id = "d1";
                                                               w->name = name;
                                                           }
                                                           return w;
                                                       }});
        // Leaves out the calls made while the fixture was set up.
        fakes.log.calls.clear();
    }

    static Recipe recipe(std::string id, std::string name) {
        Recipe r;
        r.id = std::move(id);
        r.name = std::move(name);
        return r;
    }
    // A setup payload (the code without its prefix) with `n` recipes.
    static std::string payload(std::size_t n, std::string accent = "#FF0000") {
        TuloConfig c;
        c.accent = std::move(accent);
        c.recipes.clear();
        for (std::size_t i = 0; i < n; ++i)
            c.recipes.push_back(recipe("r" + std::to_string(i), "Recipe " + std::to_string(i)));
        // Cuts the six characters of "tulo1:", because the link carries only the part after the
        // prefix.
        return c.setupCode().substr(6);
    }
    // Presses the alert's button with that title.
    void press(const std::string& title) {
        // A failed check here ends only this helper, not the test that called it.
        ASSERT_TRUE(hub().alert());
        const auto& actions = hub().alert()->actions;
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actions[i].title == title) {
                hub().runAlertAction(static_cast<int>(i));
                // Returns straight away because the action may replace the alert, and with it the
                // list this loop walks.
                return;
            }
        FAIL() << "no button " << title;
    }
};

TEST_F(RouterTest, OpenOpensTheIslandAndEveryOtherRouteGoesToTheJobChannelAsWritten) {
    router->open("TULO://open");
    EXPECT_EQ(hub().phase(), Phase::open);
    hub().collapse();

    // "Open" and the empty route are not the open route, so they pass through as well. The text
    // has to arrive untouched, with escapes not decoded and angle brackets not altered.
    const std::vector<std::string> toWatch = {
        "tulo://Open",
        "tulo://",
        "tulo://task/start?id=7&name=make",
        "tulo://notify?title=%3Cb%3Ebold%3C/b%3E&body=<i>x</i>",
    };
    for (const std::string& raw : toWatch)
        router->open(raw);
    EXPECT_EQ(hub().phase(), Phase::compact);
    std::vector<std::string> expected;
    for (const std::string& raw : toWatch)
        expected.push_back("watch.handle " + raw);
    EXPECT_EQ(fakes.log.calls, expected);

    // A foreign scheme and a text without one are dropped entirely; not even the watch client
    // hears of them.
    router->open("http://open");
    router->open("open");
    EXPECT_EQ(fakes.log.calls, expected);
    EXPECT_EQ(hub().phase(), Phase::compact);
}

TEST_F(RouterTest, ASetupThatDoesNotReadChangesNothingAndSaysNothing) {
    const TuloConfig before = hub().config();
    // No item, an item without a value, and two payloads that cannot be read as a setup.
    for (const char* raw : {"tulo://setup", "tulo://setup?c", "tulo://setup?c=!!!", "tulo://setup?c=WzFd"}) {
        router->open(raw);
        EXPECT_FALSE(hub().alert()) << raw;
    }
    EXPECT_EQ(hub().config().toJson(), before.toJson());
}

TEST_F(RouterTest, ASetupAsksFirstAndOnlyApplyReplacesTheSettings) {
    const std::string before = hub().config().toJson().dump();
    router->open("tulo:setup?c=" + payload(3));
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "New setup from Tulo Studio");
    EXPECT_EQ(hub().alert()->detail, "3 recipes. Apply it?");
    EXPECT_EQ(hub().alert()->duration, 15.0);
    ASSERT_TRUE(hub().alert()->swatch);
    // The swatch shows the accent of the offered setup, here the default of payload(), before
    // anything is applied.
    EXPECT_EQ(*hub().alert()->swatch, Color::hex("#FF0000"));
    // Asking alone must not touch the settings.
    EXPECT_EQ(hub().config().toJson().dump(), before);

    press("Not now");
    // Steps past the pause so that a follow-up alert, if one were waiting, would show by now.
    clock.advance(Hub::alertPause);
    EXPECT_FALSE(hub().alert());
    EXPECT_EQ(hub().config().toJson().dump(), before);

    // Three recipes first and then one: the second round ends with one, not four, so a setup
    // replaces the list instead of adding to it.
    for (std::size_t n : {std::size_t{3}, std::size_t{1}}) {
        router->open("tulo://setup/?c=" + payload(n));
        press("Apply");
        EXPECT_EQ(hub().config().recipes.size(), n);
        EXPECT_EQ(hub().mood(), Mood::happy);
        // The confirmation waits for the pause after the question has closed, so it is not up
        // before this.
        clock.advance(Hub::alertPause);
        ASSERT_TRUE(hub().alert());
        EXPECT_EQ(hub().alert()->title, "Setup applied");
        EXPECT_EQ(hub().alert()->detail, std::to_string(n) + " recipes. Tap the notch to see it.");
        hub().dismissAlert();
        clock.advance(Hub::alertPause);
    }
}

TEST_F(RouterTest, ARecipeMatchesItsNameInAnyCaseOrItsIdentifierExactly) {
    hub().update([](TuloConfig& c) {
        c.recipes = {recipe("Deep", "Morning"), recipe("x", "Caf\xC3\xA9 break"), recipe("deep", "Other")};
    });
    struct Case {
        const char* raw;
        std::vector<std::string> ran;
    };
    // Upper and lower case are levelled on the name's side, so MORNING finds "Morning". A name
    // that fits nothing, or no name at all, runs nothing and raises no error.
    const Case cases[] = {
        {"tulo://recipe?name=MORNING", {"Morning"}},
        {"tulo://recipe?name=caf%C3%A9%20BREAK", {"Caf\xC3\xA9 break"}},
        // the wanted text is lower-cased first, so "Deep" never matches an identifier
        {"tulo://recipe?name=Deep", {"Other"}},
        {"tulo://recipe?name=Other&name=Morning", {"Other"}},
        {"tulo://recipe?name=nothing", {}},
        {"tulo://recipe", {}},
    };
    for (const Case& c : cases) {
        fakes.recipes.ran.clear();
        router->open(c.raw);
        EXPECT_EQ(fakes.recipes.ran, c.ran) << c.raw;
    }
}

TEST_F(RouterTest, ACrewAsksFirstAndJoinPassesTheCodeUnchanged) {
    router->open("tulo://crew");
    // Without a code there is nothing to join, so neither the alert nor the client is involved.
    EXPECT_FALSE(hub().alert());
    EXPECT_TRUE(crew.joined.empty());

    router->open("tulo://crew?code=ab-c1%2023");
    ASSERT_TRUE(hub().alert());
    // The title shows the code tidied up: "ab-c1 23" loses its dash and space and is upper-cased
    // to ABC123.
    EXPECT_EQ(hub().alert()->title, "Join crew ABC123?");
    EXPECT_EQ(hub().alert()->detail, "Only names, buddies and work minutes are shared.");
    EXPECT_TRUE(crew.joined.empty());
    press("Not now");
    EXPECT_TRUE(crew.joined.empty());
    clock.advance(Hub::alertPause);

    router->open("tulo://crew?code=ab-c1%2023");
    press("Join");
    ASSERT_EQ(crew.joined.size(), 1u);
    // The client gets the decoded text, not the tidied form from the title; %20 has become a space
    // and the dash is still there.
    EXPECT_EQ(crew.joined[0], "ab-c1 23");
    clock.advance(Hub::alertPause);

    // a code that cannot be one goes straight to the client, which refuses it and says why
    router->open("tulo://crew?code=abc");
    EXPECT_FALSE(hub().alert());
    // The second entry is there without any button pressed, so this code was passed on by open()
    // itself.
    ASSERT_EQ(crew.joined.size(), 2u);
    EXPECT_EQ(crew.joined[1], "abc");
}

TEST_F(RouterTest, ADeskResumesByNameAtOnce) {
    router->open("tulo://desk?name=University");
    router->open("tulo://desk?name=Nowhere");
    router->open("tulo://desk");
    // A link without a name is still looked up, with an empty text. Of the three lookups only
    // University finds a desk, hence the single restore.
    EXPECT_EQ(deskLookups, (std::vector<std::string>{"University", "Nowhere", ""}));
    EXPECT_EQ(fakes.log.calls, std::vector<std::string>{"desks.restore"});
}

TEST_F(RouterTest, TheDelegateRoutesRawLinksInTheOrderGiven) {
    // The delegate is built on the fixture's own neighbours, so its calls land in the fakes' log
    // and not in the recording crew.
    AppDelegate delegate(AppDelegate::Parts{hub(), engine, fakes.neighbours, clock, defaults});
    delegate.applicationDidFinishLaunching(false);
    // Launching may log calls of its own, which would spoil the exact comparison at the end.
    fakes.log.calls.clear();
    delegate.openLink(QStringLiteral("tulo://Open"));
    // The capital O makes this a link for the watch client, so the island has to stay closed until
    // the next one.
    EXPECT_EQ(hub().phase(), Phase::compact);
    delegate.openLink(QStringLiteral("tulo://open"));
    EXPECT_EQ(hub().phase(), Phase::open);
    EXPECT_EQ(fakes.log.calls, std::vector<std::string>{"watch.handle tulo://Open"});
}

} // namespace
