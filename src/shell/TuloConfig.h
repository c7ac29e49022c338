#pragma once
// Every user setting in one plain value. Read forgivingly from JSON (a missing, null or
// ill-typed member keeps its default) so that records from older or newer builds and partial
// setup codes always read; written with all members, always in the same order.
#include "shell/Recipe.h"
#include "base/Json.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TuloConfig {
    std::string accent = "#F2F2F7"; // "#RRGGBB", not validated
    bool buddy = true;
    bool hoverOpens = true;
    bool decode = true;
    bool suggestions = true;
    bool arrivals = true;
    std::int64_t focusMinutes = 25; // 1...240 after reading
    std::vector<std::string> blocklist = {"Messages", "Slack", "Discord", "WhatsApp", "TV"};
    bool edgeGlow = true;
    bool hideOthersOnRestore = true;
    std::vector<Recipe> recipes = defaultRecipes(); // at most 8 after reading
    // Pinned shortcuts by bundle identifier, each list in the user's order.
    std::map<std::string, std::vector<Shortcut>, std::less<>> pins;
    std::string placement = "auto";
    bool dictation = true;
    std::vector<std::string> words; // at most 200 after reading
    bool aiPolish = true;
    bool agents = true;
    bool cloudDictation = false;
    bool intelligent = false;
    bool music = true;
    bool lyrics = true;
    bool liveAudio = false;
    std::string halo = "prism";

    bool operator==(const TuloConfig&) const = default;

    // The four built-in recipes, built once and shared.
    static const std::vector<Recipe>& defaultRecipes();

    // Fails only when `v` is not an object; every member that does not read keeps its default.
    static std::optional<TuloConfig> fromJson(const base::json::Json& v);
    // The same from JSON text in one pass, without building a JSON tree (the stored value and
    // setup codes are read this way): nullopt when the text is not JSON or not an object.
    static std::optional<TuloConfig> fromJsonText(std::string_view text);
    // All 23 members, in the stored order (note "halo" follows "agents").
    base::json::Json toJson() const;

    // Setup codes: "tulo1:" + URL-safe Base64 of the compact JSON, without "=".
    static constexpr std::string_view codePrefix = "tulo1:";
    // Codes longer than this are refused unread.
    static constexpr std::size_t maxCodeBytes = std::size_t{1} << 20;

    std::string setupCode() const;
    static std::string base64url(std::string_view bytes);
    // Strict: white space anywhere is ignored and "=" may end the text; anything else outside
    // the alphabet gives nullopt.
    static std::optional<std::string> unbase64url(std::string_view text);
    // Any text; nullopt unless it is "tulo1:" + a readable payload (white space around allowed).
    static std::optional<TuloConfig> fromSetupCode(std::string_view text);
    // The Base64 part alone, as the "setup" link carries it.
    static std::optional<TuloConfig> fromPayload(std::string_view text);

private:
    // The rules every reader applies once the members are read (clamps, limits, the old accent).
    void finishReading();
};
