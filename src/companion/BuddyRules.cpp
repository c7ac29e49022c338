/*
 * Computes the buddy's behaviour from arguments alone and keeps nothing between calls; only an
 * empty zone makes the day count look up the system's. The caller feeds the result of one step()
 * into the next and must do so once a second, because the rates are per call and elapsed time is
 * not measured. The resulting energy and stretch start then drive the mood, the break request and
 * the card's texts.
 */
#include "companion/BuddyRules.h"

#include "base/Text.h"
#include "shell/Fmt.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

namespace companion::BuddyRules {

namespace {

double secondsBetween(base::WallTime from, base::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

UDate icuDate(base::WallTime t) {
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

} // namespace

Energy step(Energy e, std::optional<double> idle, bool onBreak, base::WallTime at) {
    if (!idle) return e; // the desktop cannot tell: the second holds, break or not
    // The break is tested first, so it refills the energy even while the user types. From 0.5,
    // sixty seconds of a break lead to 0.65, sixty seconds away to 0.6.
    if (onBreak || *idle > awayIdle) {
        e.streakStart.reset();
        e.energy = std::min(1.0, e.energy + (onBreak ? breakFillPerSecond : fillPerSecond));
    } else if (*idle < workingIdle) {
        // Set by the first working second only. A pause of 90 to 300 idle seconds leaves it alone,
        // so the pause counts towards the stretch.
        if (!e.streakStart) e.streakStart = at;
        e.energy = std::max(0.0, e.energy - drainPerSecond);
    }
    // Between a pause and the away time the second holds.
    e.energy = std::clamp(e.energy, 0.0, 1.0);
    return e;
}

double worked(std::optional<base::WallTime> streakStart, base::WallTime now) {
    return streakStart ? secondsBetween(*streakStart, now) : 0;
}

std::string feeling(double energy, bool onBreak) {
    if (onBreak) return "Resting with you";
    if (energy < 0.15) return "Can barely keep his eyes open";
    if (energy < lowEnergy) return "Getting sleepy";
    if (energy < 0.7) return "Doing fine";
    return "Wide awake";
}

std::optional<Mood> restingMood(double energy) {
    if (energy < lowEnergy) return Mood::tired;
    return std::nullopt;
}

// Without an earlier request the first may come at once; after one, exactly 2400 seconds are still
// too few.
bool nagDue(const NagInputs& in) {
    return in.adopted && in.buddySetting && in.energy < nagBelow && !in.focusRunning && !in.camera &&
           in.compact && !in.alertShown && (!in.lastNag || secondsBetween(*in.lastNag, in.now) > nagEvery);
}

std::string nagTitle(std::string_view name) {
    return std::string(name) + " is getting sleepy";
}

std::string nagDetail(std::optional<base::WallTime> streakStart, base::WallTime now) {
    const double w = worked(streakStart, now);
    if (streakStart && w > longStreak)
        return "You've been at it " + Fmt::span(w) + " straight. Five minutes, together?";
    return "Five minutes away from the screen would help you both.";
}

int daysTogether(std::optional<base::WallTime> adopted, base::WallTime now, const std::string& zone) {
    if (!adopted) return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> tz(
        zone.empty() ? icu::TimeZone::createDefault()
                     : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    // The calendar takes ownership of the zone, also when creation fails, hence release().
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(tz.release(), status));
    if (U_FAILURE(status) || !cal) return 1;
    cal->setTime(icuDate(*adopted), status);
    // Whole days in the zone's calendar: a day of 23 or 25 hours around a clock change is one day.
    const int32_t days = cal->fieldDifference(icuDate(now), UCAL_DATE, status);
    if (U_FAILURE(status)) return 1;
    return std::max(1, days + 1);
}

std::string nameFrom(std::string_view typed, Avatar avatar) {
    const std::string trimmed = base::text::trim(typed, base::text::Space::whitespaceAndNewlines);
    if (trimmed.empty()) return Avatars::defaultName(avatar);
    return base::text::graphemePrefix(trimmed, nameLimit);
}

std::optional<std::string> fieldAfterSwitch(std::string_view field, Avatar previous, Avatar next) {
    const std::string trimmed = base::text::trim(field, base::text::Space::whitespaceAndNewlines);
    if (trimmed.empty() || trimmed == Avatars::defaultName(previous)) return Avatars::defaultName(next);
    return std::nullopt;
}

int energyPercent(double energy) {
    return static_cast<int>(std::lround(energy * 100));
}

double barFill(double energy, double width) {
    // At a width of 120, energy 0.5 fills 60 points; 0.02 would fill 2.4 and is raised to 6, as is
    // an empty bar.
    return std::max(barHeight, energy * width);
}

std::string daysLine(int days, std::optional<base::WallTime> streakStart, base::WallTime now) {
    std::string line = "Day " + std::to_string(days) + " together";
    if (streakStart) line += " · you've worked " + Fmt::span(worked(streakStart, now)) + " straight";
    return line;
}

BreakButton breakButton(bool focusRunning, bool isBreak, double energy) {
    // Any running timer disables the button, but only a break renames it. The emphasis follows the
    // energy alone.
    return BreakButton{focusRunning && isBreak ? "Resting" : "Take 5", !focusRunning, energy < lowEnergy};
}

} // namespace companion::BuddyRules
