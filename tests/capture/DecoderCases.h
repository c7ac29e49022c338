/*
 * Gives decoder tests a fixed current time and zone, so that answers which depend on the day do
 * not change from run to run, and turns a result into one line for failure messages.
 */
#pragma once
// Fixed moments and zones for the decoder's tables of cases.
#include "capture/ClipDecoder.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace decoder_cases {

// Hours and minutes are added as durations, so hour 24 would roll into the next day.
inline std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int hour = 0,
                                                 int minute = 0) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute};
}

// 14 November 2023, 12:00 UTC.
inline ClipDecoder::Context noonUtc() {
    return {utc(2023, 11, 14, 12), "UTC"};
}

// A "-" marks a field that is unset, which sets it apart from an empty string.
inline std::string describe(const std::optional<Decoded>& d) {
    if (!d) return "nothing";
    std::string s = std::string(Decoded::rawValue(d->kind)) + " | " + d->title + " | " + d->detail;
    s += " | copy " + d->copy.value_or("-") + " | hex " + d->hex.value_or("-") + " | open " +
         d->open.value_or("-");
    return s;
}

} // namespace decoder_cases

// Readable failures for gtest.
inline void PrintTo(const Decoded& d, std::ostream* os) {
    *os << decoder_cases::describe(d);
}
