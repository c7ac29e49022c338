// The settings record: forgiving reader, its tidy rules, the ordered writer, the strict
// recipe and shortcut records inside it, and the defaults value that keeps it.
#include "shell/TuloConfig.h"

#include "shell/ConfigStore.h"

#include <gtest/gtest.h>

using base::json::Json;

namespace {

// Reads through both readers, the JSON tree and the one-pass text reader, which must agree.
TuloConfig read(const std::string& json) {
    const auto parsed = base::json::parse(json);
    EXPECT_TRUE(parsed) << json;
    // A failed parse is replaced by a null value, which fromJson refuses. The helper therefore
    // records failures and carries on without dereferencing an empty optional.
    const auto config = TuloConfig::fromJson(parsed.value_or(Json()));
    EXPECT_TRUE(config) << json;
    // The optionals themselves are compared, so the text reader must agree both on whether the
    // input reads and on the resulting record.
    EXPECT_EQ(TuloConfig::fromJsonText(json), config) << json;
    return config.value_or(TuloConfig{});
}

// The id carries the index, so recipeJson(3) has the id "r3" while its other members stay the
// same. Tests can then tell which recipes survived and in what order.
std::string recipeJson(int i) {
    return R"({"id":"r)" + std::to_string(i) +
           R"(","name":"R","symbol":"star","steps":[{"kind":"app","value":"Notes"}]})";
}

// The exact order in which the writer must emit its members, checked by the writer and store
// tests. It is not alphabetical, so a new member has to be added here at the position where it is
// written.
const std::vector<std::string> memberOrder = {
    "accent",   "buddy",        "hoverOpens", "decode",         "suggestions",
    "arrivals", "focusMinutes", "blocklist",  "edgeGlow",       "hideOthersOnRestore",
    "recipes",  "pins",         "placement",  "dictation",      "words",
    "aiPolish", "agents",       "halo",       "cloudDictation", "intelligent",
    "music",    "lyrics",       "liveAudio"};

// The names come out in the iteration order of the object, which makes the result usable for order
// checks as well as for presence.
std::vector<std::string> keys(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items())
        out.push_back(k);
    return out;
}

} // namespace

TEST(TuloConfig, EmptyObjectIsTheFullDefaultRecord) {
    const TuloConfig c = read("{}");
    // This comparison alone would hold for whatever defaults the record has; the literal values
    // below are what pin them down.
    EXPECT_EQ(c, TuloConfig{});
    EXPECT_EQ(c.accent, "#F2F2F7");
    EXPECT_EQ(c.focusMinutes, 25);
    EXPECT_EQ(c.blocklist, (std::vector<std::string>{"Messages", "Slack", "Discord", "WhatsApp", "TV"}));
    ASSERT_EQ(c.recipes.size(), 4u);
    EXPECT_EQ(c.recipes, TuloConfig::defaultRecipes());
    EXPECT_TRUE(c.pins.empty());
    EXPECT_TRUE(c.words.empty());
    EXPECT_EQ(c.placement, "auto");
    EXPECT_EQ(c.halo, "prism");
    EXPECT_FALSE(c.cloudDictation);
    EXPECT_FALSE(c.intelligent);
    EXPECT_FALSE(c.liveAudio);
    EXPECT_TRUE(c.buddy && c.hoverOpens && c.decode && c.suggestions && c.arrivals && c.edgeGlow &&
                c.hideOthersOnRestore && c.dictation && c.aiPolish && c.agents && c.music && c.lyrics);
}

TEST(TuloConfig, OnlyObjectsRead) {
    for (const char* text : {"[]", "[{}]", "3", "\"x\"", "null", "true"}) {
        // The parse result is dereferenced without a check, so a text added to this list must be
        // valid JSON. "[{}]" shows that an object inside an array is not unwrapped.
        EXPECT_FALSE(TuloConfig::fromJson(*base::json::parse(text))) << text;
    }
}

// Cases that read normally expect buddy to be false because its default is true, so false proves
// that the member was really taken. Where 1 comes last, the ill-typed duplicate still replaces the
// earlier false, and the member returns to its default of true.
TEST(TuloConfig, TextReaderKeepsTheJsonGrammar) {
    struct Case {
        std::string text;
        std::optional<bool> buddy; // nullopt: the text does not read
    } cases[] = {
        {R"({"buddy":false})", false},
        {" \t\r\n{ \"buddy\" : false } \n", false},
        {"\xEF\xBB\xBF{\"buddy\":false}", false}, // a byte-order mark is skipped
        {R"({"buddy":false,"buddy":1})", true},   // the last member wins
        {R"({"buddy":1,"buddy":false})", false},
        {R"({"b\u0075ddy":false})", false}, // escaped names match
        {R"({"buddy":false,"x":[1.5e3,-0,{"a":[null,true,"\ud83d\ude00"]}]})", false},
        {R"({"buddy":false,"x":1e400})", std::nullopt}, // too big for a double
        {R"({"buddy":false,"x":1e-400})", false},
        {"{\"buddy\":false,\"x\":" + std::string(400, '9') + "}", std::nullopt},
        {R"({"buddy":false,"x":01})", std::nullopt},
        {R"({"buddy":false,"x":1.})", std::nullopt},
        {R"({"buddy":false,"x":"\ud800"})", std::nullopt}, // lone surrogates
        {R"({"buddy":false,"x":"\udc00"})", std::nullopt},
        {R"({"buddy":false,"x":"\U0041"})", std::nullopt},
        {"{\"buddy\":false,\"x\":\"\xC0\xAF\"}", std::nullopt},     // overlong UTF-8
        {"{\"buddy\":false,\"x\":\"\xED\xA0\x80\"}", std::nullopt}, // a surrogate in UTF-8
        {"{\"buddy\":false,\"x\":\"a\tb\"}", std::nullopt},         // raw control character
        {R"({"buddy":false,})", std::nullopt},
        {R"({"buddy":false} {})", std::nullopt},
        {R"({"buddy":false)", std::nullopt},
        {R"({"buddy":False})", std::nullopt},
        {"{\"buddy\":false}\f", std::nullopt},
        {" \xEF\xBB\xBF{}", std::nullopt},
        {"[]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto tree = base::json::parse(c.text);
        // A text the parser refuses and a value fromJson refuses both become nullopt here, so the
        // two routes can be compared directly.
        const auto viaTree = tree ? TuloConfig::fromJson(*tree) : std::nullopt;
        const auto viaText = TuloConfig::fromJsonText(c.text);
        EXPECT_EQ(viaText, viaTree) << c.text;
        // Agreement between the readers is not enough, as both could be wrong together; the table
        // states independently whether the text must read.
        EXPECT_EQ(viaText.has_value(), c.buddy.has_value()) << c.text;
        if (viaText && c.buddy) {
            EXPECT_EQ(viaText->buddy, *c.buddy) << c.text;
        }
    }
    // Text after the value is refused even behind a NUL byte (where the tree parser stops).
    EXPECT_FALSE(TuloConfig::fromJsonText(std::string("{}\0{}", 5)));
}

// The depth limit covers the whole document, so containers already open around a value use up part
// of it. The places cover an unknown member as well as spots inside words, recipes and pins, where
// a reader is working on a known structure.
TEST(TuloConfig, NestingPastTheCapIsUnreadableForBothReaders) {
    // Where a nested value sits, and how many containers are already open around it.
    struct Place {
        std::string before, after;
        // Counts objects and arrays alike. The recipe place has five open: the record, the recipe
        // list, one recipe, its step list and one step.
        std::size_t open;
    } places[] = {
        {R"({"buddy":false,"x":)", "}", 1},
        {R"({"buddy":false,"words":["a",)", "]}", 2},
        {R"({"buddy":false,"recipes":[{"id":"r","name":"R","symbol":"s","steps":[{"kind":"app","value":"N","x":)",
         "}]}]}", 5},
        {R"({"buddy":false,"pins":{"com.a":[{"label":"L","keys":"k","x":)", "}]}}", 4},
        {R"({"buddy":false,"pins":{"com.a":)", "}}", 2},
    };
    // Builds the given number of containers around a 0, arrays at even positions and objects at
    // odd ones. nested(3) is [{"k":[0]}].
    const auto nested = [](std::size_t levels) {
        std::string s;
        for (std::size_t i = 0; i < levels; ++i)
            s += i % 2 ? R"({"k":)" : "[";
        s += "0";
        // The closers run backwards so that they mirror the openers. Testing before the decrement
        // lets the unsigned index visit 0 and then stop.
        for (std::size_t i = levels; i-- > 0;)
            s += i % 2 ? "}" : "]";
        return s;
    };
    for (const auto& p : places) {
        // The levels that still fit below the cap. With open = 2, a nested value may be maxDepth -
        // 2 deep.
        const std::size_t room = base::json::maxDepth - p.open;
        // The first depth lands exactly on the cap and must read, and the next is one too many.
        // The last is far beyond it, where a reader has to refuse the text rather than exhaust the
        // stack.
        for (const std::size_t levels : {room, room + 1, std::size_t{200000}}) {
            const std::string text = p.before + nested(levels) + p.after;
            const auto tree = base::json::parse(text);
            const auto viaTree = tree ? TuloConfig::fromJson(*tree) : std::nullopt;
            const auto viaText = TuloConfig::fromJsonText(text);
            EXPECT_EQ(viaText, viaTree) << p.before << " " << levels;
            EXPECT_EQ(viaText.has_value(), levels == room) << p.before << " " << levels;
            if (viaText) {
                // Nesting at the cap may make the surrounding list or map ill-typed, but buddy,
                // set earlier in the same text, must still be taken.
                EXPECT_FALSE(viaText->buddy);
            }
        }
    }
}

TEST(TuloConfig, BuiltInRecipes) {
    const auto& r = TuloConfig::defaultRecipes();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], (Recipe{"study",
                            "Study",
                            "graduationcap.fill",
                            {{"workspace", "University"}, {"hideOthers", ""}, {"focus", "50"}}}));
    // Step values are text even where they hold numbers, so the "2" of awake is a string.
    EXPECT_EQ(r[1], (Recipe{"build", "Build", "hammer.fill", {{"workspace", "Build"}, {"awake", "2"}}}));
    EXPECT_EQ(
        r[2],
        (Recipe{
            "meeting", "Meeting", "person.2.fill", {{"app", "Calendar"}, {"app", "Notes"}, {"mute", "on"}}}));
    EXPECT_EQ(r[3],
              (Recipe{"deep", "Deep work", "scope", {{"hideOthers", ""}, {"focus", "25"}, {"awake", "1"}}}));
    // Callers may hold on to the reference, since repeated calls return the same object.
    EXPECT_EQ(&r, &TuloConfig::defaultRecipes()); // built once, shared
}

// A stored accent equal to #C6B6FF, ignoring letter case, is replaced by the present default.
// Other text passes through unchanged, even if it is no colour at all, because reading the record
// does not validate it.
TEST(TuloConfig, AccentRetiresOnlyTheOldDefault) {
    struct Case {
        const char* stored;
        const char* read;
    } cases[] = {
        {"#C6B6FF", "#F2F2F7"},           {"#c6b6ff", "#F2F2F7"},
        {"#c6B6fF", "#F2F2F7"},           {"#C6B6FF ", "#C6B6FF "}, // not trimmed, so not the old default
        {"#ff5a5f", "#ff5a5f"},                                     // other colours keep their letter case
        {"not a colour", "not a colour"}, {"#C6B6\xEF\xAC\x80", "#F2F2F7"}, // the ligature "ﬀ" upper-cases to
                                                                            // "FF"
    };
    for (const auto& c : cases) {
        // Building the object through Json lets the serializer quote and escape the stored text,
        // so the input is valid JSON whatever the case contains.
        EXPECT_EQ(read(Json{{"accent", c.stored}}.dump()).accent, c.read) << c.stored;
    }
}

// Whole numbers are clamped to 1 through 240, while ill-typed values leave the default of 25. The
// spelling 30.0 counts as whole. 9223372036854775807 still fits a signed 64-bit integer and is
// clamped to 240, but 18446744073709551615 does not fit and gives 25.
TEST(TuloConfig, FocusMinutesIsAWholeNumberClamped) {
    struct Case {
        const char* value;
        std::int64_t minutes;
    } cases[] = {
        {"0", 1},
        {"-5", 1},
        {"500", 240},
        {"90", 90},
        {"240", 240},
        {"1", 1},
        {"\"30\"", 25},
        {"25.5", 25},
        {"30.0", 30},
        {"null", 25},
        {"true", 25},
        {"9223372036854775807", 240},
        {"-9223372036854775808", 1},
        {"18446744073709551615", 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(std::string(R"({"focusMinutes":)") + c.value + "}").focusMinutes, c.minutes)
            << c.value;
    }
}

TEST(TuloConfig, OnlyTrueAndFalseAreBooleans) {
    // Numbers and strings are not converted: 1 and "false" both leave buddy at its default, true.
    // In the same way, lyrics given as 0 stays true below.
    EXPECT_TRUE(read(R"({"buddy":1})").buddy);
    EXPECT_TRUE(read(R"({"buddy":"false"})").buddy);
    EXPECT_FALSE(read(R"({"buddy":false})").buddy);
    EXPECT_FALSE(read(R"({"music":false,"lyrics":0})").music);
    EXPECT_TRUE(read(R"({"music":false,"lyrics":0})").lyrics);
    // This switch is off by default, so only a value really taken from the text can make it true.
    EXPECT_TRUE(read(R"({"cloudDictation":true})").cloudDictation);
}

// Problems are contained within the member they occur in. The wrong types for placement, blocklist
// and words cost only those three, while halo and buddy from the same object are still taken.
TEST(TuloConfig, IllTypedMemberKeepsItsDefaultAlone) {
    const TuloConfig c = read(
        R"({"placement":7,"halo":"ice","blocklist":["Mail",3],"words":"solo","buddy":false,"extra":{}})");
    EXPECT_EQ(c.placement, "auto");
    EXPECT_EQ(c.halo, "ice");
    EXPECT_EQ(c.blocklist, TuloConfig{}.blocklist); // one number rejects the whole list
    EXPECT_TRUE(c.words.empty());
    EXPECT_FALSE(c.buddy);
}

TEST(TuloConfig, RecipesAreTakenWholeAndCutToEight) {
    std::string ten = "[";
    for (int i = 0; i < 10; ++i)
        ten += (i ? "," : "") + recipeJson(i);
    ten += "]";
    // Too many recipes are not an error: the first eight by position are kept, r0 to r7, and r8
    // and r9 are dropped.
    const auto cut = read(R"({"recipes":)" + ten + "}").recipes;
    ASSERT_EQ(cut.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cut[static_cast<std::size_t>(i)].id, "r" + std::to_string(i));

    const std::string noSymbol = R"({"id":"x","name":"X","steps":[]})";
    const std::string noSteps = R"({"id":"x","name":"X","symbol":"star"})";
    const std::string noValue = R"({"id":"x","name":"X","symbol":"star","steps":[{"kind":"app"}]})";
    const std::string nullName = R"({"id":"x","name":null,"symbol":"star","steps":[]})";
    for (const std::string& bad : {noSymbol, noSteps, noValue, nullName}) {
        // Three good recipes come before the bad one. Getting the built-in recipes back shows that
        // one bad entry discards the whole list instead of being skipped.
        const std::string list =
            "[" + recipeJson(1) + "," + recipeJson(2) + "," + recipeJson(3) + "," + bad + "]";
        EXPECT_EQ(read(R"({"recipes":)" + list + "}").recipes, TuloConfig::defaultRecipes()) << bad;
    }
    // An empty array is a valid choice and stays empty, unlike null or an object, which bring the
    // defaults back.
    EXPECT_TRUE(read(R"({"recipes":[]})").recipes.empty());
    EXPECT_EQ(read(R"({"recipes":null})").recipes, TuloConfig::defaultRecipes());
    EXPECT_EQ(read(R"({"recipes":{}})").recipes, TuloConfig::defaultRecipes());
}

// Members a recipe does not know are ignored, and an empty value is accepted although a missing
// one is not. The kind keeps its capital letter, since reading neither normalizes nor checks it.
TEST(TuloConfig, RecipeContentsReadAsWritten) {
    const auto r = read(R"({"recipes":[
        {"id":"a","name":"A","symbol":"s","steps":[],"note":"ignored"},
        {"id":"a","name":"B","symbol":"s","steps":[{"kind":"Focus","value":""}]}]})")
                       .recipes;
    ASSERT_EQ(r.size(), 2u); // duplicate ids both read
    EXPECT_TRUE(r[0].steps.empty());
    EXPECT_EQ(r[1].name, "B");
    EXPECT_EQ(r[1].steps, (std::vector<RecipeStep>{{"Focus", ""}})); // unknown kinds read too
}

TEST(TuloConfig, PinsAreTakenWhole) {
    const auto good = read(R"({"pins":{"com.apple.Safari":[{"label":"Mute","keys":"cmd+shift+a"},
                                                          {"label":"Tab","keys":"cmd+t"}],
                                        "com.empty":[]}})")
                          .pins;
    ASSERT_EQ(good.size(), 2u);
    EXPECT_EQ(good.at("com.apple.Safari"),
              (std::vector<Shortcut>{{"Mute", "cmd+shift+a"}, {"Tab", "cmd+t"}}));
    // An app with no shortcuts keeps its key, so an empty list differs from an absent entry.
    EXPECT_TRUE(good.at("com.empty").empty());

    // Any bad shortcut or list empties the whole map, as no pins is the default. In the last case
    // even the valid "ok" entry is lost because of its null neighbour.
    for (const char* bad :
         {R"({"pins":{"a":[{"keys":"cmd+a"}]}})", R"({"pins":{"a":[{"label":"x","keys":1}]}})",
          R"({"pins":{"a":{"label":"x","keys":"y"}}})", R"({"pins":[]})",
          R"({"pins":{"ok":[{"label":"x","keys":"y"}],"bad":null}})"}) {
        EXPECT_TRUE(read(bad).pins.empty()) << bad;
    }
}

TEST(TuloConfig, WordsAreTrimmedOfSpacesAndTabsAndCut) {
    // In this raw string \t and \n are JSON escapes, turned into real characters only by the
    // readers. The entry "\n" survives because line breaks are not trimmed, the tab inside "a\tb"
    // stays, and duplicates are kept.
    const auto w = read(R"({"words":["  Kubernetes  ","","\t","New York","\n","a\tb\t","dup","dup"]})").words;
    EXPECT_EQ(w, (std::vector<std::string>{"Kubernetes", "New York", "\n", "a\tb", "dup", "dup"}));

    Json many = Json::array();
    for (int i = 0; i < 250; ++i)
        many.push_back(" w" + std::to_string(i));
    // The entries carry a leading space, so the expected "w0" and "w199" show trimming and the
    // limit of 200 working together.
    const auto cut = read(Json{{"words", many}}.dump()).words;
    ASSERT_EQ(cut.size(), 200u);
    EXPECT_EQ(cut.front(), "w0");
    EXPECT_EQ(cut.back(), "w199");

    // Empty entries do not count against the limit.
    Json padded = Json::array();
    for (int i = 0; i < 100; ++i)
        padded.push_back(" ");
    for (int i = 0; i < 200; ++i)
        padded.push_back("x" + std::to_string(i));
    // The input has 300 entries, 100 of them blank. Cutting before dropping the blanks would leave
    // x0 to x99 and end at "x99"; dropping them first keeps all 200 words.
    EXPECT_EQ(read(Json{{"words", padded}}.dump()).words.back(), "x199");
}

TEST(TuloConfig, WriterEmitsAllMembersInOrder) {
    // Only two members are given, and not in the written order, yet the output must hold the
    // complete list in its fixed order.
    const Json written = read(R"({"halo":"ember","buddy":false})").toJson();
    EXPECT_EQ(keys(written), memberOrder);
    EXPECT_TRUE(written["focusMinutes"].is_number_integer());
    EXPECT_EQ(written["halo"], "ember");
    EXPECT_EQ(written["recipes"][0],
              Json::parse(R"({"id":"study","name":"Study","symbol":"graduationcap.fill",
        "steps":[{"kind":"workspace","value":"University"},{"kind":"hideOthers","value":""},{"kind":"focus","value":"50"}]})"));
    // The order of nested names is checked on its own, for a recipe and for a step.
    EXPECT_EQ(keys(written["recipes"][0]), (std::vector<std::string>{"id", "name", "symbol", "steps"}));
    EXPECT_EQ(keys(written["recipes"][0]["steps"][0]), (std::vector<std::string>{"kind", "value"}));
}

// The values are chosen to pass the reader's tidy rules unchanged: 240 is the upper limit for
// focusMinutes, the accent is not the retired one, and the words have no outer blanks. A value
// that the reader alters would make this comparison fail.
TEST(TuloConfig, RoundTripGivesAnEqualRecord) {
    TuloConfig c;
    c.accent = "#5BE3A0";
    c.buddy = false;
    c.focusMinutes = 240;
    // Differs from the default list, so an empty list must be written and read back as empty
    // rather than be treated as missing.
    c.blocklist = {};
    c.recipes = {{"x", "Ünïcode ✓", "star", {{"url", "example.com"}}}};
    c.pins = {{"com.b", {{"B", "cmd+b"}}}, {"com.a", {{"A", "cmd+a"}, {"A2", "ctrl+opt+2"}}}};
    c.placement = "below";
    c.words = {"line\nbreak", "Zoë"};
    c.intelligent = true;
    c.halo = "mono";
    const auto back = TuloConfig::fromJson(*base::json::parse(base::json::dump(c.toJson())));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
    // The apps were entered with com.b first but are written in key order, so the output does not
    // depend on the order of insertion.
    EXPECT_EQ(keys(back->toJson()["pins"]), (std::vector<std::string>{"com.a", "com.b"}));

    TuloConfig other = c;
    // Changes one character deep inside the map, which shows that record equality reaches down to
    // the keys of a single shortcut.
    other.pins["com.a"][1].keys = "ctrl+opt+3";
    EXPECT_NE(other, c);
}

TEST(Shortcut, IdIsLabelBarKeys) {
    EXPECT_EQ((Shortcut{"Mute", "cmd+shift+a"}).id(), "Mute|cmd+shift+a");
    // Equal values must hash alike for use in unordered containers. The inequality below holds for
    // these two recipes but is not something a hash can promise in general.
    EXPECT_EQ(std::hash<Shortcut>{}({"a", "b"}), std::hash<Shortcut>{}({"a", "b"}));
    EXPECT_NE(std::hash<Recipe>{}(TuloConfig::defaultRecipes()[0]),
              std::hash<Recipe>{}(TuloConfig::defaultRecipes()[1]));
}

// Loading falls back to the default record without writing it, so the stored value keeps both its
// type and its contents. The text case holds JSON that would read as bytes; it is refused for
// being stored as a string.
TEST(ConfigStore, UnreadableValuesGiveDefaultsAndStayUntouched) {
    struct Case {
        const char* name;
        base::DefaultsValue value;
    } cases[] = {
        {"corrupt bytes", base::Bytes{"\xff\xfe{not json"}},
        {"array", base::Bytes{"[1,2]"}},
        {"number", base::Bytes{"42"}},
        {"empty", base::Bytes{""}},
        {"text, not data", std::string(R"({"buddy":false})")},
    };
    for (const auto& c : cases) {
        base::MemoryDefaults defaults;
        defaults.set(ConfigStore::key, c.value);
        EXPECT_EQ(ConfigStore::load(defaults), TuloConfig{}) << c.name;
        EXPECT_EQ(defaults.value(ConfigStore::key), c.value) << c.name;
    }
    base::MemoryDefaults none;
    EXPECT_EQ(ConfigStore::load(none), TuloConfig{});
    // Loading from an empty store must not create the key either.
    EXPECT_TRUE(none.all().empty());
}

TEST(ConfigStore, SavesCompactJsonAsDataAndLoadsItBack) {
    base::MemoryDefaults defaults;
    defaults.setData(ConfigStore::key, R"({"buddy":false})");
    TuloConfig c = ConfigStore::load(defaults);
    EXPECT_FALSE(c.buddy);
    // Changing one field before saving shows that save writes the record it is given, along with
    // the buddy value that was loaded.
    c.focusMinutes = 50;
    ConfigStore::save(defaults, c);
    const auto bytes = defaults.data(ConfigStore::key);
    ASSERT_TRUE(bytes);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The prefix also fixes the compact form, with no space after colons or commas.
    EXPECT_EQ(bytes->rfind(R"({"accent":"#F2F2F7","buddy":false,)", 0), 0u) << *bytes;
    EXPECT_EQ(bytes->find('\n'), std::string::npos);
    EXPECT_EQ(keys(*base::json::parse(*bytes)), memberOrder); // missing members written on save
    EXPECT_EQ(ConfigStore::load(defaults), c);
}
