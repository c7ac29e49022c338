#pragma once
// The settings web page: where it is and opening it in the user's browser.
#include <functional>
#include <string>
#include <vector>

class Hub;
namespace base {
class Defaults;
}

namespace Studio {

inline constexpr const char* overrideKey = "tulo.studioURL";
inline constexpr const char* pageName = "studio.html";
inline constexpr const char* builtInURL = "https://tulo.dorvent.com/studio";

// The override when it is a well-formed web or file address, else the first shipped page that
// exists among `shippedPages`, else the built-in address.
std::string url(const base::Defaults& defaults, const std::vector<std::string>& shippedPages);
// Where the page ships: beside the program, or in the installed share folder.
std::vector<std::string> shippedPages();
// Collapses the island, then opens the page.
void open(Hub& hub, const base::Defaults& defaults, const std::function<void(const std::string&)>& openURL);

} // namespace Studio
