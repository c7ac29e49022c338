#pragma once
// The browsers the app knows, and the app-scripting texts and reply reader for browsers that
// answer scripts. Pure: exact texts in, records out; any thread.
#include "shell/Workspace.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Browsers {

inline const std::string safari = "com.apple.Safari";
inline const std::vector<std::string> chromium = {"com.google.Chrome", "company.thebrowser.Browser",
                                                  "com.brave.Browser", "com.microsoft.edgemac"};
// The browsers of this desktop that come after those five.
inline const std::string firefox = "org.mozilla.firefox";
inline const std::string chromiumBrowser = "org.chromium.Chromium";

bool isBrowser(std::string_view bundleID);

std::string allTabsScript(std::string_view browser);
std::string frontTabScript(std::string_view browser);
std::string focusScript(std::string_view browser, std::string_view urlPrefix);

// The comparison form of a page address: lower-cased, trailing "/" and "#" removed.
std::string normal(std::string_view url);
// The app script that opens the pages (at least one) in one new window of the browser.
std::string openScript(const std::vector<std::string>& urls, std::string_view browser);

// One record per reply line whose address begins with "http" or "file", in order.
std::vector<TabRecord> parse(const std::optional<std::string>& output, std::string_view browser);

} // namespace Browsers
