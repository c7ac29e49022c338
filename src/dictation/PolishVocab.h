#pragma once
// The user's vocabulary over a take: every key, whole word and in any case, becomes its value, in
// one pass that takes the longest key at each place and never looks inside what it wrote.
#include "dictation/Polish.h"
#include "dictation/PolishPatterns.h"

#include <unicode/unistr.h>

namespace Polish::vocab {

void applyIn(icu::UnicodeString& text, const Vocab& vocab, patterns::Search search);

} // namespace Polish::vocab
