#include "ai/IntuitionRules.h"

#include "base/Text.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <unicode/timezone.h>

namespace intuition {

bool peeks(std::string_view bundleID) {
    return std::find(peekList.begin(), peekList.end(), bundleID) != peekList.end();
}

bool Cooldowns::may(const std::string& key, int minutes, base::WallTime now) {
    const auto it = last_.find(key);
    if (it != last_.end() && now - it->second < std::chrono::minutes(minutes)) return false;
    last_[key] = now;
    return true;
}

std::size_t Switches::add(base::WallTime now) {
    times_.push_back(now);
    const auto window = std::chrono::duration<double>(switchWindow);
    while (!times_.empty() && now - times_.front() > window)
        times_.pop_front();
    return times_.size();
}

std::string habitKey(std::string_view deskId, int hour) {
    std::string key(deskId);
    key += '|';
    key += std::to_string(hour);
    return key;
}

namespace {

// Accepts exactly one flat object of integers, in one pass and without building a document,
// so a deep or huge value costs no more than reading it.
class HabitsReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    Habits habits;
    bool ok = true;

    bool null() override { return fail(); }
    bool boolean(bool) override { return fail(); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override {
        if (v > number_unsigned_t(std::numeric_limits<std::int64_t>::max())) return fail();
        return put(std::int64_t(v));
    }
    bool number_float(number_float_t, const string_t&) override { return fail(); }
    bool string(string_t&) override { return fail(); }
    bool binary(binary_t&) override { return fail(); }
    bool start_object(std::size_t) override {
        if (depth_++ != 0) return fail();
        return true;
    }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override { return fail(); }
    bool end_array() override { return fail(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return fail();
    }

private:
    int depth_ = 0;
    std::string key_;

    bool fail() {
        ok = false;
        return false;
    }
    bool put(std::int64_t v) {
        if (depth_ != 1) return fail(); // a bare number is not an object
        habits[key_] = v;
        return true;
    }
};

} // namespace

Habits readHabits(std::string_view json) {
    HabitsReader reader;
    const bool parsed = nlohmann::json::sax_parse(json.begin(), json.end(), &reader,
                                                  nlohmann::json::input_format_t::json, true, false);
    if (!parsed || !reader.ok) return {};
    return std::move(reader.habits);
}

std::string writeHabits(const Habits& habits) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, count] : habits)
        out[key] = count;
    return out.dump();
}

void countResume(Habits& habits, std::string_view deskId, int hour) {
    std::int64_t& n = habits[habitKey(deskId, hour)];
    if (n < std::numeric_limits<std::int64_t>::max()) ++n;
}

std::optional<std::size_t> guessDesk(const std::vector<Workspace>& desks, const Habits& habits, int hour) {
    if (desks.empty()) return std::nullopt;
    // One buffer for every key looked up: the guess allocates nothing per desk.
    std::string key;
    key.reserve(64);
    std::optional<std::size_t> best;
    std::int64_t bestScore = 0;
    for (std::size_t i = 0; i < desks.size(); ++i) {
        std::int64_t score = 0;
        for (int h : {hour + 23, hour, hour + 1}) {
            key.assign(desks[i].id);
            key += '|';
            const int wrapped = h % 24;
            if (wrapped >= 10) key += char('0' + wrapped / 10);
            key += char('0' + wrapped % 10);
            if (const auto it = habits.find(key);
                it != habits.end() && __builtin_add_overflow(score, it->second, &score))
                score = it->second > 0 ? std::numeric_limits<std::int64_t>::max()
                                       : std::numeric_limits<std::int64_t>::min();
        }
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best) return best;
    std::size_t latest = 0;
    for (std::size_t i = 1; i < desks.size(); ++i)
        if (desks[i].updatedAt > desks[latest].updatedAt) latest = i;
    return latest;
}

int hourIn(base::WallTime now, const std::string& zone) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> tz(
        zone.empty() ? icu::TimeZone::createDefault()
                     : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    const double ms =
        double(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    int32_t raw = 0, dst = 0;
    tz->getOffset(ms, false, raw, dst, status);
    if (U_FAILURE(status)) raw = dst = 0;
    const auto local = std::int64_t(ms) + std::int64_t(raw) + std::int64_t(dst);
    const std::int64_t msPerDay = 86'400'000;
    const std::int64_t ofDay = ((local % msPerDay) + msPerDay) % msPerDay;
    return int(ofDay / 3'600'000);
}

std::string focusDetail(std::int64_t minutes) {
    return "Want " + std::to_string(minutes) + " minutes of focus? I'll hold the distractions.";
}

std::string welcomeDetail(std::string_view desk) {
    return "Pick up " + std::string(desk) + " where you left it?";
}

std::string callDetail(std::string_view recipe, std::string_view summary) {
    return "Run " + std::string(recipe) + "? (" + std::string(summary) + ")";
}

std::string errorPrompt(std::string_view copied) {
    return "Help me fix this error. Explain the cause in a sentence, then the fix.\n\n" +
           base::text::graphemePrefix(copied, errorExcerpt);
}

bool meetingName(std::string_view name) {
    return base::text::lower(name).find("meeting") != std::string::npos;
}

} // namespace intuition
