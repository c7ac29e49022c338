/*
 * Resolves one word, a city or a time zone abbreviation, to an IANA zone id. `zoneFor` tries the
 * city table with the word as given, then the two abbreviation tables with its upper-case form,
 * and the first hit wins. The tables are built on first use and stay unchanged afterwards, so
 * their views of string literals remain valid. They share no key, which keeps the order of the
 * lookups from changing a result.
 */
#include "base/Text.h"
#include "capture/ClipDecoder.h"

#include <string_view>
#include <unordered_map>

namespace ClipDecoder {
namespace {

using Table = std::unordered_map<std::string_view, std::string_view>;

// Keys are lower case and compared exactly. Several cities share an id because the zone database
// has no entry of their own: Mumbai and Delhi use Asia/Kolkata, Beijing uses Asia/Shanghai.
const Table& cityZones() {
    static const Table table{
        {"tokyo", "Asia/Tokyo"},        {"london", "Europe/London"},        {"paris", "Europe/Paris"},
        {"berlin", "Europe/Berlin"},    {"toronto", "America/Toronto"},     {"nyc", "America/New_York"},
        {"ny", "America/New_York"},     {"sf", "America/Los_Angeles"},      {"la", "America/Los_Angeles"},
        {"dubai", "Asia/Dubai"},        {"vancouver", "America/Vancouver"}, {"madrid", "Europe/Madrid"},
        {"mumbai", "Asia/Kolkata"},     {"delhi", "Asia/Kolkata"},          {"karachi", "Asia/Karachi"},
        {"sydney", "Australia/Sydney"}, {"singapore", "Asia/Singapore"},    {"lagos", "Africa/Lagos"},
        {"seoul", "Asia/Seoul"},        {"shanghai", "Asia/Shanghai"},      {"beijing", "Asia/Shanghai"},
        {"chicago", "America/Chicago"}, {"lisbon", "Europe/Lisbon"},        {"istanbul", "Europe/Istanbul"},
    };
    return table;
}

// Abbreviations name regions, not offsets: "PT" is Los Angeles time in summer and winter.
const Table& regionAbbreviations() {
    // Keys here must be upper case, since `zoneFor` looks up the raised word. Winter and summer
    // names of one region share an id, as CET and CEST do, and the date then decides the offset.
    static const Table table{
        {"PT", "America/Los_Angeles"}, {"ET", "America/New_York"}, {"CT", "America/Chicago"},
        {"MT", "America/Denver"},      {"IST", "Asia/Kolkata"},    {"AEST", "Australia/Sydney"},
        {"AEDT", "Australia/Sydney"},  {"BST", "Europe/London"},   {"CET", "Europe/Paris"},
        {"CEST", "Europe/Paris"},      {"PKT", "Asia/Karachi"},    {"SGT", "Asia/Singapore"},
    };
    return table;
}

// Further common abbreviations, each mapped to the region it is used for, so that a summer
// date gets that region's summer offset. A word is never looked up as a zone id: ids such as
// "GB", "Japan" or a fixed-offset "EST" would resolve words nobody meant as zones.
const Table& moreAbbreviations() {
    // With "EST" mapped to New York, 3 pm EST on a July date is read at UTC-4 and gives 19:00 UTC,
    // not the 20:00 of a fixed UTC-5. A key repeated in this list would be ignored without an
    // error: the first entry stays.
    static const Table table{
        {"UTC", "Etc/UTC"},
        {"GMT", "Etc/GMT"},
        {"EST", "America/New_York"},
        {"EDT", "America/New_York"},
        {"CST", "America/Chicago"},
        {"CDT", "America/Chicago"},
        {"MST", "America/Denver"},
        {"MDT", "America/Denver"},
        {"PST", "America/Los_Angeles"},
        {"PDT", "America/Los_Angeles"},
        {"AKST", "America/Anchorage"},
        {"AKDT", "America/Anchorage"},
        {"HST", "Pacific/Honolulu"},
        {"AST", "America/Halifax"},
        {"ADT", "America/Halifax"},
        {"NST", "America/St_Johns"},
        {"NDT", "America/St_Johns"},
        {"BRT", "America/Sao_Paulo"},
        {"ART", "America/Argentina/Buenos_Aires"},
        {"WET", "Europe/Lisbon"},
        {"WEST", "Europe/Lisbon"},
        {"EET", "Europe/Athens"},
        {"EEST", "Europe/Athens"},
        {"MSK", "Europe/Moscow"},
        {"SAST", "Africa/Johannesburg"},
        {"WAT", "Africa/Lagos"},
        {"CAT", "Africa/Maputo"},
        {"EAT", "Africa/Nairobi"},
        {"GST", "Asia/Dubai"},
        {"NPT", "Asia/Kathmandu"},
        {"ICT", "Asia/Bangkok"},
        {"WIB", "Asia/Jakarta"},
        {"HKT", "Asia/Hong_Kong"},
        {"PHT", "Asia/Manila"},
        {"JST", "Asia/Tokyo"},
        {"KST", "Asia/Seoul"},
        {"AWST", "Australia/Perth"},
        {"ACST", "Australia/Adelaide"},
        {"ACDT", "Australia/Adelaide"},
        {"NZST", "Pacific/Auckland"},
        {"NZDT", "Pacific/Auckland"},
    };
    return table;
}

} // namespace

// Expects the word in lower case for cities: "tokyo" is found, "Tokyo" is not. Abbreviations match
// in either case.
std::optional<std::string> zoneFor(std::string_view word) {
    if (const auto it = cityZones().find(word); it != cityZones().end()) return std::string(it->second);
    // The longest abbreviation in the tables has four letters, so a longer word cannot match and
    // is not worth copying.
    if (word.empty() || word.size() > 16) return std::nullopt;
    // Kept in a named string because the lookups below take views of it.
    const std::string upper = base::text::upper(word);
    if (const auto it = regionAbbreviations().find(upper); it != regionAbbreviations().end())
        return std::string(it->second);
    if (const auto it = moreAbbreviations().find(upper); it != moreAbbreviations().end())
        return std::string(it->second);
    return std::nullopt;
}

} // namespace ClipDecoder
