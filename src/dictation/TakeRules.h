#pragma once
// The pure rules of one take: joining utterances, the voice level of a buffer, telling when the
// recogniser started over, the recognition hints, the tidy style of the receiving app, the
// take's vocabulary and the daily word counter's key. Qt-free, any thread.
#include "dictation/Polish.h"
#include "platform/AppIdentity.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace TakeRules {

inline constexpr std::size_t levelCount = 28;
inline constexpr double levelReset = 0.05;
inline constexpr double levelGain = 14, levelFloor = 0.04, levelCeiling = 1;
inline constexpr std::size_t hintLimit = 100;
inline constexpr int emptyUtterancesThatEnd = 9;

// The finished and the running utterance as one text: both trimmed of spaces and tabs, then
// joined with " " after . ! ? , ; : and with ". " otherwise.
std::string join(std::string_view first, std::string_view second);

// The voice level of a mono buffer: root mean square of every 4th sample, times 14, kept to
// 0.04...1; 0 for an empty buffer or none.
double level(const float* samples, std::size_t frames);

// The recogniser has started over: a partial much shorter than the previous one that does not
// continue it. Characters are grapheme clusters; the comparison ignores case.
bool startedOver(std::string_view previous, std::string_view next, bool final);

// The settings' words in order, then the distinct learned values; at most 100.
std::vector<std::string> hints(const std::vector<std::string>& words,
                               const std::map<std::string, std::string>& learned);

// Chat apps, then the terminals (by identifier, and any app the identity table calls a
// terminal), else prose.
Polish::Style style(std::string_view bundleID, platform::AppKind kind = platform::AppKind::other);

// The learned corrections, then each settings word without a space under its lower case.
Polish::Vocab vocabulary(const std::map<std::string, std::string>& learned,
                         const std::vector<std::string>& words);

// "tulo.dictation.words." and a local date as yyyy-MM-dd.
std::string wordsKey(int year, int month, int day);

} // namespace TakeRules
