#pragma once
// Which pasted words the user has since replaced by hand: the pasted text is aligned with the
// field's words, and a close match yields the (said, typed) pairs. Pure, any thread.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Polish {

std::vector<std::pair<std::string, std::string>> corrections(std::string_view inserted, std::string_view now);

} // namespace Polish
