/*
 * Reads the settings from a JSON tree and writes them back. Reading starts from a default record
 * and overwrites just the members that read, then finishReading() brings the values into their
 * allowed ranges. The nested lists, recipes and pins, are built aside and moved in when complete,
 * so a bad one leaves the defaults whole. Writing follows the order of the assignments in
 * toJson().
 */
#include "shell/TuloConfig.h"

#include "base/Text.h"

#include <algorithm>

namespace {

using base::json::Json;

constexpr std::size_t recipeLimit = 8;
constexpr std::size_t wordLimit = 200;
constexpr std::int64_t focusMin = 1;
constexpr std::int64_t focusMax = 240;

// A list is taken whole or not at all: one element that does not read rejects the member.
std::optional<std::vector<Recipe>> readRecipes(const Json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<Recipe> out;
    out.reserve(v.size());
    for (const auto& e : v) {
        auto r = Recipe::fromJson(e);
        if (!r) return std::nullopt;
        out.push_back(std::move(*r));
    }
    return out;
}

// All or nothing across apps as well: one bad shortcut, or one app whose value is not an array,
// drops the pins of every app. An app with an empty list is kept.
std::optional<std::map<std::string, std::vector<Shortcut>, std::less<>>> readPins(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    std::map<std::string, std::vector<Shortcut>, std::less<>> out;
    for (const auto& [app, list] : v.items()) {
        if (!list.is_array()) return std::nullopt;
        std::vector<Shortcut> shortcuts;
        shortcuts.reserve(list.size());
        for (const auto& e : list) {
            auto s = Shortcut::fromJson(e);
            if (!s) return std::nullopt;
            shortcuts.push_back(std::move(*s));
        }
        out[app] = std::move(shortcuts);
    }
    return out;
}

// The old default in any letter case, by full Unicode upper-casing (the ligature "ﬀ" counts as
// "FF"); plain ASCII, the usual case, is compared without ICU.
bool isRetiredAccent(const std::string& accent) {
    // Must stay in upper case, since both comparisons below raise only the accent's letters.
    constexpr std::string_view retired = "#C6B6FF";
    if (std::all_of(accent.begin(), accent.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // The lengths are compared first because std::equal reads as many characters of the second
        // text as the first one has.
        return accent.size() == retired.size() &&
               std::equal(accent.begin(), accent.end(), retired.begin(),
                          [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
    }
    return base::text::upper(accent) == retired;
}

// In place: the record is read at start-up and every string copy shows.
void tidyWords(std::vector<std::string>& words) {
    // The next slot to fill, never ahead of the word being looked at. From " a ", a lone tab and
    // "b", the first two slots end up as "a" and "b". Blank words do not count towards the limit.
    std::size_t kept = 0;
    for (auto& w : words) {
        if (kept == wordLimit) break;
        // Spaces and tabs only: a line break is a deliberate part of an entry.
        std::size_t end = w.size();
        while (end > 0 && (w[end - 1] == ' ' || w[end - 1] == '\t'))
            --end;
        // Past this point the word holds some other character, which is what stops the loop below
        // without a bounds check.
        if (end == 0) continue;
        std::size_t begin = 0;
        while (w[begin] == ' ' || w[begin] == '\t')
            ++begin;
        // The tail goes first: end is counted from the old start and would be wrong once the front
        // is cut.
        if (end < w.size()) w.erase(end);
        if (begin > 0) w.erase(0, begin);
        // A word already in its slot is left alone, as moving a string onto itself may lose its
        // text.
        if (&w != &words[kept]) words[kept] = std::move(w);
        ++kept;
    }
    words.resize(kept);
}

} // namespace

const std::vector<Recipe>& TuloConfig::defaultRecipes() {
    static const std::vector<Recipe> recipes{
        {"study",
         "Study",
         "graduationcap.fill",
         {{"workspace", "University"}, {"hideOthers", ""}, {"focus", "50"}}},
        {"build", "Build", "hammer.fill", {{"workspace", "Build"}, {"awake", "2"}}},
        {"meeting", "Meeting", "person.2.fill", {{"app", "Calendar"}, {"app", "Notes"}, {"mute", "on"}}},
        {"deep", "Deep work", "scope", {{"hideOthers", ""}, {"focus", "25"}, {"awake", "1"}}},
    };
    return recipes;
}

std::optional<TuloConfig> TuloConfig::fromJson(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    namespace js = base::json;
    TuloConfig c;
    js::read(v, "accent", c.accent);
    js::read(v, "buddy", c.buddy);
    js::read(v, "hoverOpens", c.hoverOpens);
    js::read(v, "decode", c.decode);
    js::read(v, "suggestions", c.suggestions);
    js::read(v, "arrivals", c.arrivals);
    js::read(v, "focusMinutes", c.focusMinutes);
    js::read(v, "blocklist", c.blocklist);
    js::read(v, "edgeGlow", c.edgeGlow);
    js::read(v, "hideOthersOnRestore", c.hideOthersOnRestore);
    // An empty array does read and replaces the built-in recipes with none; only a list that fails
    // leaves them in place.
    if (const Json* m = js::member(v, "recipes")) {
        if (auto r = readRecipes(*m)) c.recipes = std::move(*r);
    }
    if (const Json* m = js::member(v, "pins")) {
        if (auto p = readPins(*m)) c.pins = std::move(*p);
    }
    js::read(v, "placement", c.placement);
    js::read(v, "dictation", c.dictation);
    js::read(v, "words", c.words);
    js::read(v, "aiPolish", c.aiPolish);
    js::read(v, "agents", c.agents);
    js::read(v, "cloudDictation", c.cloudDictation);
    js::read(v, "intelligent", c.intelligent);
    js::read(v, "music", c.music);
    js::read(v, "lyrics", c.lyrics);
    js::read(v, "liveAudio", c.liveAudio);
    js::read(v, "halo", c.halo);

    // Has to come after the last read, since it works on the final values, defaults included.
    c.finishReading();
    return c;
}

void TuloConfig::finishReading() {
    // The former default accent moves to the current one.
    if (isRetiredAccent(accent)) accent = "#F2F2F7";
    // A stored 0 becomes 1 and 500 becomes 240. Of too many recipes, the first eight stay.
    focusMinutes = std::clamp(focusMinutes, focusMin, focusMax);
    if (recipes.size() > recipeLimit) recipes.resize(recipeLimit);
    tidyWords(words);
}

Json TuloConfig::toJson() const {
    Json j = Json::object();
    j["accent"] = accent;
    j["buddy"] = buddy;
    j["hoverOpens"] = hoverOpens;
    j["decode"] = decode;
    j["suggestions"] = suggestions;
    j["arrivals"] = arrivals;
    j["focusMinutes"] = focusMinutes;
    j["blocklist"] = blocklist;
    j["edgeGlow"] = edgeGlow;
    j["hideOthersOnRestore"] = hideOthersOnRestore;
    // Made an array explicitly: with no recipes a plain Json would be written as null, which does
    // not read as a list, and the defaults would come back at the next reading.
    Json list = Json::array();
    for (const auto& r : recipes)
        list.push_back(r.toJson());
    j["recipes"] = std::move(list);
    // Straight into the object: the map's names are unique, and ordered_json would look each
    // one up from the start (a pasted code can carry tens of thousands).
    Json pinMap = Json::object();
    auto& apps = pinMap.get_ref<Json::object_t&>();
    apps.reserve(pins.size());
    for (const auto& [app, shortcuts] : pins) {
        // Same here, with more at stake: a null for one app without shortcuts would make
        // readPins() reject the pins of all apps.
        Json s = Json::array();
        for (const auto& sc : shortcuts)
            s.push_back(sc.toJson());
        apps.emplace_back(app, std::move(s));
    }
    j["pins"] = std::move(pinMap);
    j["placement"] = placement;
    j["dictation"] = dictation;
    j["words"] = words;
    j["aiPolish"] = aiPolish;
    j["agents"] = agents;
    j["halo"] = halo;
    j["cloudDictation"] = cloudDictation;
    j["intelligent"] = intelligent;
    j["music"] = music;
    j["lyrics"] = lyrics;
    j["liveAudio"] = liveAudio;
    return j;
}
