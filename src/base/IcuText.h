#pragma once
// The bridge to ICU's own string type, for code that runs ICU's regular expressions or break
// iterators directly. Everything else uses base/Text.h.
#include <string>
#include <string_view>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace base::icutext {

// Ill-formed UTF-8 becomes U+FFFD.
icu::UnicodeString toUnicode(std::string_view s);
std::string toUtf8(const icu::UnicodeString& u);

// One character (grapheme cluster) break iterator per thread, in the root locale; making one
// costs far more than using it. Null only when ICU's break data is missing.
icu::BreakIterator* characterBreaks();

} // namespace base::icutext
