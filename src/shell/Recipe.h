#pragma once
// Recipes (a named list of steps that sets up a way of working) and pinned shortcuts (a
// labelled key chord pinned to one app). Plain values carried inside the settings record.
// Their JSON is strict: every member must be present with its type, or the record fails to read.
#include "base/Json.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct RecipeStep {
    std::string kind;  // matched exactly by the runner; unknown kinds do nothing
    std::string value; // the step's argument; may be empty

    RecipeStep() = default;
    RecipeStep(std::string kind, std::string value = {}) : kind(std::move(kind)), value(std::move(value)) {}

    bool operator==(const RecipeStep&) const = default;

    base::json::Json toJson() const;
    static std::optional<RecipeStep> fromJson(const base::json::Json& v);
};

struct Recipe {
    std::string id; // not enforced unique: lookups take the first match
    std::string name;
    std::string symbol;
    std::vector<RecipeStep> steps;

    bool operator==(const Recipe&) const = default;

    base::json::Json toJson() const;
    static std::optional<Recipe> fromJson(const base::json::Json& v);
};

struct Shortcut {
    std::string label;
    std::string keys; // e.g. "cmd+shift+a"

    // label + "|" + keys
    std::string id() const { return label + "|" + keys; }

    bool operator==(const Shortcut&) const = default;

    base::json::Json toJson() const;
    static std::optional<Shortcut> fromJson(const base::json::Json& v);
};

template <> struct std::hash<RecipeStep> { std::size_t operator()(const RecipeStep& s) const noexcept; };
template <> struct std::hash<Recipe> { std::size_t operator()(const Recipe& r) const noexcept; };
template <> struct std::hash<Shortcut> { std::size_t operator()(const Shortcut& s) const noexcept; };
