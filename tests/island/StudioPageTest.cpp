// The settings page's own script, run in a script engine: it starts from the record the app puts
// in the page's address and makes the setup code the app reads back.
#include "base/Defaults.h"
#include "base/Json.h"
#include "island/HubFixture.h"
#include "island/Studio.h"
#include "shell/TuloConfig.h"
#include "support/TestEnv.h"

#include <QJSEngine>
#include <QJSValue>
#include <gtest/gtest.h>

namespace {

using base::json::Json;

// Takes raw text and not a TuloConfig, so the tests can hand the page records that the app itself
// would not write, such as broken JSON or invalid UTF-8.
std::string fragmentFor(const std::string& json) {
    return std::string("#") + Studio::fragmentKey + TuloConfig::base64url(json);
}

// A record far from the defaults in every kind of member, with text beyond ASCII and markup in names.
TuloConfig userRecord() {
    TuloConfig c;
    c.accent = "#12AB34";
    c.buddy = false;
    c.focusMinutes = 90;
    c.blocklist = {"Mail"};
    c.edgeGlow = false;
    // The first recipe has an unusual step kind, "Focus" with a capital, and the second has no
    // steps. The sign in the second name lies outside the basic plane: two UTF-16 units in the
    // script but four bytes in UTF-8, so the page's own encoding has to join the pair.
    c.recipes = {{"morning",
                  "Café ☕ <b>morning</b>",
                  "sun.max",
                  {{"app", "Mail"}, {"url", "news.example"}, {"Focus", "9"}}},
                 {"empty", "𝄞 nothing", "music.note", {}}};
    c.pins = {{"com.google.Chrome", {{"New tab", "cmd+t"}, {"<img src=x onerror=alert(1)>", "cmd+shift+n"}}},
              {"org.gnome.Terminal", {{"Split", "ctrl+shift+e"}}}};
    c.placement = "below";
    // The line break inside a word has to be escaped in the JSON and come back as a real break.
    c.words = {"Tulo", "naïve", "日本語", "line\nbreak"};
    c.cloudDictation = true;
    c.halo = "ice";
    return c;
}

// Cuts the model script out of the page and runs it in a bare QJSEngine, with no document or
// window, so the script has to load without them. Tests then call the model through run(), with
// fragments made by fragmentOf() or fragmentFor(). The engine and the model are set up anew for
// each test but shared by the run() calls within it.
class StudioPageTest : public ::testing::Test {
protected:
    base::MemoryDefaults defaults;
    QJSEngine js;
    QJSValue model;
    testing_support::ScratchDir dir;
    // Initialised from dir, so dir must stay declared above it.
    std::string page = dir.file("studio.html");

    void SetUp() override {
        const std::string html = testing_support::readAll(TULO_STUDIO_PAGE);
        // Studio::url() skips pages that do not exist, so fragmentOf() needs a real file at this
        // path.
        testing_support::writeAll(page, html);
        const std::string open = "<script id=\"studio-model\">";
        // The opening tag must match to the letter, and the script ends at the first closing tag
        // after it. That closing tag therefore must not occur inside the script, not even within a
        // string.
        auto begin = html.find(open);
        ASSERT_NE(begin, std::string::npos);
        begin += open.size();
        const auto end = html.find("</script>", begin);
        ASSERT_NE(end, std::string::npos);
        const QJSValue done =
            js.evaluate(QString::fromStdString(html.substr(begin, end - begin)), "studio.html");
        // A script error comes back as a value and does not throw, so it has to be asked for.
        ASSERT_FALSE(done.isError()) << done.toString().toStdString();
        // The model must be a property of the global object. A top-level const or let in the
        // script would not be found this way.
        model = js.globalObject().property("StudioModel");
        ASSERT_TRUE(model.isObject());
    }

    // Runs `body` as a function of the model `M` and `fragment` (what the page finds in its address).
    std::string run(const std::string& body, const std::string& fragment) {
        // The outer parentheses make this a function expression, whose value evaluate() hands
        // back. The body has to return its result itself.
        const QJSValue fn = js.evaluate(QString::fromStdString("(function (M, fragment) {" + body + "})"));
        const QJSValue result = fn.call({model, QString::fromStdString(fragment)});
        EXPECT_FALSE(result.isError()) << result.toString().toStdString();
        // Everything comes back as text: a boolean as "true" or "false", while lists and objects
        // need JSON.stringify in the body to keep their structure.
        return result.toString().toStdString();
    }

    // Goes through Studio::url() like the app does and returns the part from the '#' on, the sign
    // included, or an empty string if the address has none.
    std::string fragmentOf(const TuloConfig& c) {
        const std::string address = Studio::url(c, defaults, {page});
        const auto hash = address.find('#');
        return hash == std::string::npos ? std::string() : address.substr(hash);
    }
};

TEST_F(StudioPageTest, TheUsersRecordSurvivesThePageUnchanged) {
    const TuloConfig original = userRecord();
    const std::string fragment = fragmentOf(original);

    const auto code = TuloConfig::fromSetupCode(run("return M.code(M.start(fragment).record);", fragment));
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, original);

    const std::string link = run("return M.link(M.start(fragment).record);", fragment);
    const std::string linkPrefix = "tulo://setup?c=";
    ASSERT_EQ(link.substr(0, linkPrefix.size()), linkPrefix);
    // What follows the prefix is the bare payload, without the prefix of a setup code, hence
    // fromPayload() here and fromSetupCode() above.
    const auto linked = TuloConfig::fromPayload(link.substr(linkPrefix.size()));
    ASSERT_TRUE(linked);
    EXPECT_EQ(*linked, original);

    // What the page shows is the user's, not the defaults.
    EXPECT_EQ(run("return M.start(fragment).handedOver;", fragment), "true");
    EXPECT_EQ(base::json::parse(run("return JSON.stringify(M.recipes(M.start(fragment).record));", fragment)),
              original.toJson()["recipes"]);
    // The record keeps pins as a map from app to shortcuts, but the page works on a list of
    // entries with "app" and "shortcuts". Both sides are parsed before comparing, so spacing does
    // not matter, while the order of the entries does.
    EXPECT_EQ(base::json::parse(run("return JSON.stringify(M.pins(M.start(fragment).record));", fragment)),
              base::json::parse(
                  R"([{"app":"com.google.Chrome","shortcuts":[{"label":"New tab","keys":"cmd+t"},)"
                  R"({"label":"<img src=x onerror=alert(1)>","keys":"cmd+shift+n"}]},)"
                  R"({"app":"org.gnome.Terminal","shortcuts":[{"label":"Split","keys":"ctrl+shift+e"}]}])"));
    EXPECT_EQ(run("const r = M.start(fragment).record; return [M.flag(r, 'buddy'), M.focusMinutes(r), "
                  "M.text(r, 'placement')].join();",
                  fragment),
              "false,90,below");
}

TEST_F(StudioPageTest, ChangesMadeOnThePageArriveAndTheRestStays) {
    const TuloConfig original = userRecord();
    // The pushed pins try three edges of setPins(): an app name with spaces around it is trimmed,
    // one of spaces only is dropped with its shortcuts, and a second entry for an app already
    // listed adds to that app's shortcuts. pins[1] is the terminal, second in the page's list.
    const std::string code = run(R"(
        const r = M.start(fragment).record;
        M.set(r, "buddy", true);
        M.set(r, "lyrics", false);
        M.set(r, "accent", "#ABCDEF");
        const recipes = M.recipes(r);
        recipes.push({ id: M.newRecipeId(recipes), name: "Write", symbol: "pencil",
                       steps: [{ kind: "app", value: "Zed" }, { kind: "focus", value: "30" }] });
        M.setRecipes(r, recipes);
        const pins = M.pins(r);
        pins[1].shortcuts.push({ label: "Close", keys: "ctrl+shift+w" });
        pins.push({ app: " com.example.Notes ", shortcuts: [{ label: "Bold", keys: "cmd+b" }] });
        pins.push({ app: "  ", shortcuts: [{ label: "Lost", keys: "cmd+l" }] });
        pins.push({ app: "com.google.Chrome", shortcuts: [{ label: "Reload", keys: "cmd+r" }] });
        M.setPins(r, pins);
        return M.code(r);)",
                                 fragmentOf(original));

    TuloConfig expected = original;
    expected.buddy = true;
    expected.lyrics = false;
    expected.accent = "#ABCDEF";
    // With two recipes present, whose ids are "morning" and "empty", newRecipeId() is expected to
    // give "recipe3".
    expected.recipes.push_back({"recipe3", "Write", "pencil", {{"app", "Zed"}, {"focus", "30"}}});
    expected.pins["org.gnome.Terminal"].push_back({"Close", "ctrl+shift+w"});
    expected.pins["com.example.Notes"] = {{"Bold", "cmd+b"}};
    // The new shortcut goes behind the two that were there; the later entry does not replace them.
    expected.pins["com.google.Chrome"].push_back({"Reload", "cmd+r"});
    const auto read = TuloConfig::fromSetupCode(code);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, expected);

    // Removing every recipe and pin is a change of its own, not a return to the defaults.
    const auto cleared = TuloConfig::fromSetupCode(
        run("const r = M.start(fragment).record; M.setRecipes(r, []); M.setPins(r, []); return M.code(r);",
            fragmentOf(original)));
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->recipes.empty());
    EXPECT_TRUE(cleared->pins.empty());
    EXPECT_EQ(cleared->words, original.words);
}

TEST_F(StudioPageTest, MembersThePageDoesNotKnowOrDoesNotReadStayAsTheyCame) {
    // Mixes members of unexpected type (a number for buddy, text for focusMinutes), an unknown
    // member, a recipe without steps and a shortcut without keys. "__proto__" is a trap for
    // copying: JSON.parse makes it an ordinary member, but assigning it to a plain object by name
    // sets the prototype and the member is lost.
    const std::string given =
        R"({"buddy":1,"future":{"nested":[1,2.5,{"a":null}],"text":"ü"},"__proto__":{"x":1},)"
        R"("recipes":[{"id":"a","name":"A","symbol":"s"}],"pins":{"app":[{"label":"no keys"}]},)"
        R"("words":["  padded  "],"accent":"#c6b6ff","focusMinutes":"30"})";
    const std::string payload = run(R"(const r = M.start(fragment).record; M.set(r, "music", false);
                                       return M.payload(r);)",
                                    fragmentFor(given));
    // The payload is read as plain JSON, because a TuloConfig would show only what the app makes
    // of it and not what the page sent.
    const auto bytes = TuloConfig::unbase64url(payload);
    ASSERT_TRUE(bytes);
    const auto out = base::json::parse(*bytes);
    ASSERT_TRUE(out && out->is_object());
    const Json in = *base::json::parse(given);
    // A member that is missing from the output reads as null here. None of the given top-level
    // values is null, so a loss cannot pass as a match.
    for (const auto& [name, value] : in.items())
        EXPECT_EQ(out->value(name, Json()), value) << name;
    EXPECT_EQ(out->value("music", Json()), Json(false));

    // The page shows such members as the app reads them.
    const TuloConfig app = *TuloConfig::fromJsonText(given);
    // The expected values come from the app's own reader, so this checks that page and app agree
    // on the odd input without fixing what they make of it. Only the accent is written out, and it
    // keeps its lower case.
    EXPECT_EQ(run("const r = M.start(fragment).record; return [M.flag(r, 'buddy'), M.focusMinutes(r), "
                  "M.pins(r).length, M.text(r, 'accent')].join();",
                  fragmentFor(given)),
              std::string(app.buddy ? "true" : "false") + "," + std::to_string(app.focusMinutes) + "," +
                  std::to_string(app.pins.size()) + ",#c6b6ff");
    EXPECT_EQ(base::json::parse(
                  run("return JSON.stringify(M.recipes(M.start(fragment).record));", fragmentFor(given))),
              app.toJson()["recipes"]);
}

TEST_F(StudioPageTest, AFragmentThatDoesNotReadStartsFromTheDefaults) {
    // Well-formed records but for their size: nesting past any record's, and more than a code may hold.
    const auto nested = [](std::size_t depth) {
        // The object around the brackets is a level of its own, so nested(63) is 64 levels deep
        // and nested(65) is 66.
        return "{\"buddy\":false,\"future\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    // 819,200 letters make a record of 819,227 bytes, or 1,092,303 characters in base64url. The
    // control at the end cuts it to 716,802 bytes, or 955,736 characters, which has to read.
    const std::string huge =
        "{\"buddy\":false,\"future\":\"" + std::string(std::size_t{800} << 10, 'x') + "\"}";
    struct Case {
        const char* what;
        std::string fragment;
    };
    // The UTF-8 cases each break a different rule: 0xFF occurs in no sequence, C0 AF is a two-byte
    // spelling of "/", ED A0 80 encodes the surrogate U+D800, and C3 needs a continuation byte
    // where "(" follows. The cases with a readable buddy set it to false, as userRecord() does to
    // differ from the defaults, so a record taken by mistake would show in the comparison too.
    for (const Case& c : {
             Case{"none", ""},
             Case{"empty", "#"},
             Case{"no payload", "#c="},
             Case{"another key", "#x=" + TuloConfig::base64url("{\"buddy\":false}")},
             Case{"outside the alphabet", "#c=eyJidWRkeSI6ZmFsc2V9*"},
             Case{"padding", "#c=e30="},
             Case{"cut short", "#c=eyJidWRkeSI6ZmFsc2V9A"},
             Case{"an array", fragmentFor("[{\"buddy\":false}]")},
             Case{"null", fragmentFor("null")},
             Case{"a number", fragmentFor("42")},
             Case{"broken JSON", fragmentFor("{\"buddy\":false")},
             Case{"not UTF-8", fragmentFor("{\"words\":[\"\xff\"],\"buddy\":false}")},
             Case{"overlong UTF-8", fragmentFor("{\"words\":[\"\xc0\xaf\"],\"buddy\":false}")},
             Case{"a surrogate in UTF-8", fragmentFor("{\"words\":[\"\xed\xa0\x80\"],\"buddy\":false}")},
             Case{"a broken UTF-8 sequence", fragmentFor("{\"words\":[\"\xc3(\"],\"buddy\":false}")},
             Case{"nested deeper than any record", fragmentFor(nested(65))},
             Case{"nested beyond the script engine", fragmentFor(nested(100000))},
             Case{"longer than any code", fragmentFor(huge)},
         }) {
        const std::string out =
            run("const s = M.start(fragment); return s.handedOver + ' ' + M.code(s.record);", c.fragment);
        EXPECT_EQ(out.substr(0, 6), "false ") << c.what;
        // "false " is six characters long and the code starts right after it. The minimum keeps
        // substr() from throwing when the output is shorter, so the failure is reported as a check
        // and not as an exception.
        const auto read = TuloConfig::fromSetupCode(out.substr(std::min<std::size_t>(out.size(), 6)));
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(*read, TuloConfig()) << c.what;
    }
    // The controls: the same records within the bounds do read.
    // Brackets inside texts (after an escaped quote) are no nesting.
    const std::string brackets = "{\"words\":[\"\\\"" + std::string(100, '[') + "\"]}";
    for (const std::string& json : {std::string("{}"), nested(63), brackets})
        EXPECT_EQ(run("return M.start(fragment).handedOver;", fragmentFor(json)), "true") << json.size();
    EXPECT_EQ(run("return M.start(fragment).handedOver;", fragmentFor(huge.substr(0, 700 << 10) + "\"}")),
              "true");
}

TEST_F(StudioPageTest, TheAddressCarriesTheCurrentRecordInItsFragment) {
    const TuloConfig c = userRecord();
    // A setup code and an address carry the same payload and differ only in what stands before it.
    const std::string tail = "#c=" + c.setupCode().substr(TuloConfig::codePrefix.size());
    const std::string missing = dir.file("none.html");
    struct Case {
        std::optional<std::string> override;
        std::vector<std::string> pages;
        std::string expected;
    };
    // The order of choice: an override with an https address wins even when a local page exists,
    // then the first page that exists, then the built-in address. An old fragment on the override
    // is replaced, not added to, and an override with the javascript scheme is passed over in
    // favour of the page.
    for (const Case& k : {Case{std::nullopt, {missing, page}, "file://" + page + tail},
                          Case{std::nullopt, {missing}, Studio::builtInURL + tail},
                          Case{"https://example.com/studio", {page}, "https://example.com/studio" + tail},
                          Case{"https://example.com/studio#old", {page}, "https://example.com/studio" + tail},
                          Case{"javascript:alert(1)", {page}, "file://" + page + tail}}) {
        // The defaults last through the whole loop, so a case without an override has to remove
        // the one before it.
        if (k.override)
            defaults.setText(Studio::overrideKey, *k.override);
        else
            defaults.remove(Studio::overrideKey);
        EXPECT_EQ(Studio::url(c, defaults, k.pages), k.expected) << k.override.value_or("(none)");
    }
}

class StudioOpenTest : public testing_support::HubFixture {};

TEST_F(StudioOpenTest, OpeningThePageHandsItTheHubsRecord) {
    const TuloConfig c = userRecord();
    hub().apply(c);
    std::string opened;
    // The address goes to the given function, which stores it, so no browser starts during the
    // test.
    Studio::open(hub(), defaults, [&](const std::string& url) { opened = url; });
    const auto hash = opened.find("#c=");
    ASSERT_NE(hash, std::string::npos);
    // Skips the three characters of "#c=" to reach the payload.
    const auto read = TuloConfig::fromPayload(opened.substr(hash + 3));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c);
}

// A plain search through the whole page, so even a mention of one of these names in a comment
// there fails. Names in a record may hold markup, as in userRecord(), and have to be shown as
// text.
TEST_F(StudioPageTest, ThePageNeverParsesTextAsMarkup) {
    const std::string html = testing_support::readAll(TULO_STUDIO_PAGE);
    for (const char* sink : {"innerHTML", "outerHTML", "insertAdjacentHTML", "document.write", "DOMParser"})
        EXPECT_EQ(html.find(sink), std::string::npos) << sink;
}

} // namespace
