/*
 * Turns recipes, steps and shortcuts into JSON objects and back, and hashes them. Reading is all
 * or nothing: the members are fetched first, checked together and only then moved into the value.
 * Recipe relies on RecipeStep for its list in both directions and for its hash.
 */
#include "shell/Recipe.h"

namespace {

using base::json::Json;

// boost-style mixing, so equal records hash alike and field order matters.
void mix(std::size_t& seed, const std::string& s) {
    seed ^= std::hash<std::string>{}(s) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

Json RecipeStep::toJson() const {
    Json j = Json::object();
    j["kind"] = kind;
    j["value"] = value;
    return j;
}

std::optional<RecipeStep> RecipeStep::fromJson(const Json& v) {
    auto kind = base::json::textAt(v, "kind");
    auto value = base::json::textAt(v, "value");
    if (!kind || !value) return std::nullopt;
    return RecipeStep{std::move(*kind), std::move(*value)};
}

Json Recipe::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["name"] = name;
    j["symbol"] = symbol;
    Json list = Json::array();
    for (const auto& s : steps)
        list.push_back(s.toJson());
    j["steps"] = std::move(list);
    return j;
}

std::optional<Recipe> Recipe::fromJson(const Json& v) {
    auto id = base::json::textAt(v, "id");
    auto name = base::json::textAt(v, "name");
    auto symbol = base::json::textAt(v, "symbol");
    const Json* steps = base::json::member(v, "steps");
    // An empty array passes and gives a recipe without steps; a null `steps` must be caught before
    // is_array() is called through it.
    if (!id || !name || !symbol || !steps || !steps->is_array()) return std::nullopt;
    Recipe r{std::move(*id), std::move(*name), std::move(*symbol), {}};
    r.steps.reserve(steps->size());
    for (const auto& s : *steps) {
        auto step = RecipeStep::fromJson(s);
        // One unreadable step fails the whole recipe: with three steps and a bad second, the
        // result is nullopt, not a list of two.
        if (!step) return std::nullopt;
        r.steps.push_back(std::move(*step));
    }
    return r;
}

Json Shortcut::toJson() const {
    Json j = Json::object();
    j["label"] = label;
    j["keys"] = keys;
    return j;
}

std::optional<Shortcut> Shortcut::fromJson(const Json& v) {
    auto label = base::json::textAt(v, "label");
    auto keys = base::json::textAt(v, "keys");
    if (!label || !keys) return std::nullopt;
    return Shortcut{std::move(*label), std::move(*keys)};
}

std::size_t std::hash<RecipeStep>::operator()(const RecipeStep& s) const noexcept {
    std::size_t seed = 0;
    mix(seed, s.kind);
    mix(seed, s.value);
    return seed;
}

std::size_t std::hash<Recipe>::operator()(const Recipe& r) const noexcept {
    std::size_t seed = 0;
    mix(seed, r.id);
    mix(seed, r.name);
    mix(seed, r.symbol);
    // mix() takes text, so its formula is repeated here for a step's finished hash; the steps go
    // in list order.
    for (const auto& s : r.steps)
        seed ^= std::hash<RecipeStep>{}(s) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

// Hashed by field, not through id(): label "a|b" with keys "c" and label "a" with keys "b|c" share
// the id "a|b|c" but are not equal.
std::size_t std::hash<Shortcut>::operator()(const Shortcut& s) const noexcept {
    std::size_t seed = 0;
    mix(seed, s.label);
    mix(seed, s.keys);
    return seed;
}
