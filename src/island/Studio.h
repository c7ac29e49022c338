#pragma once
// The settings web page: where it is and opening it in the user's browser.
#include <functional>
#include <string>
#include <vector>

class Hub;
struct TuloConfig;
namespace base {
class Defaults;
}

namespace Studio {

inline constexpr const char* overrideKey = "tulo.studioURL";
inline constexpr const char* pageName = "studio.html";
inline constexpr const char* builtInURL = "https://tulo.dorvent.com/studio";
// The page reads the record it starts from in the fragment: this, then the setup code's Base64 part.
inline constexpr const char* fragmentKey = "c=";

// The override when it is a well-formed web or file address, else the first shipped page that
// exists among `shippedPages`, else the built-in address.
std::string url(const base::Defaults& defaults, const std::vector<std::string>& shippedPages);
// The same address with `config` in its fragment (replacing any fragment of the override). A
// browser never sends the fragment in a request; the page starts from it, so that the code it
// makes keeps every setting the user did not change there.
std::string url(const TuloConfig& config, const base::Defaults& defaults,
                const std::vector<std::string>& shippedPages);
// Where the page ships: beside the program, or in the installed share folder.
std::vector<std::string> shippedPages();
// Collapses the island, then opens the page on the hub's current record.
void open(Hub& hub, const base::Defaults& defaults, const std::function<void(const std::string&)>& openURL);

} // namespace Studio
