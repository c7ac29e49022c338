/*
 * Builds the script texts that list, focus and open browser tabs, and turns the replies back into
 * records. The two reading scripts write a tab as address, tab character, title, and the reply
 * reader splits on that same layout, so the two sides have to change together. Safari gets its own
 * wording; any other identifier gets the Chromium wording, without a check that the browser
 * answers scripts.
 */
#include "automation/BrowserScripts.h"

#include <algorithm>

namespace Browsers {

bool isBrowser(std::string_view bundleID) {
    return bundleID == safari || std::find(chromium.begin(), chromium.end(), bundleID) != chromium.end() ||
           bundleID == firefox || bundleID == chromiumBrowser;
}

namespace {
std::string titleWord(std::string_view browser) {
    return browser == safari ? "name" : "title";
}
} // namespace

// The inner try skips a tab whose address or title can't be read, the outer one a window whose
// tabs can't be listed, so one failure doesn't lose the lines already gathered.
std::string allTabsScript(std::string_view browser) {
    return "tell application id \"" + std::string(browser) +
           "\"\nset out to \"\"\nrepeat with w in windows\ntry\nrepeat with t in tabs of w\ntry\nset out to "
           "out & "
           "(URL of t as text) & tab & (" +
           titleWord(browser) +
           " of t as text) & linefeed\nend try\nend repeat\nend try\nend repeat\nreturn out\nend tell";
}

std::string frontTabScript(std::string_view browser) {
    const std::string phrase =
        browser == safari ? "current tab of front window" : "active tab of front window";
    return "tell application id \"" + std::string(browser) + "\"\nset t to " + phrase +
           "\nreturn (URL of t as text) & tab & (" + titleWord(browser) + " of t as text)\nend tell";
}

std::string focusScript(std::string_view browser, std::string_view urlPrefix) {
    std::string prefix(urlPrefix);
    prefix.erase(std::remove(prefix.begin(), prefix.end(), '"'), prefix.end());
    // Safari is given the tab itself, the others its number. That is why the script raises i
    // before it tests the address: the first tab has to be 1.
    const std::string select =
        browser == safari ? "set current tab of w to t" : "set active tab index of w to i";
    return "tell application id \"" + std::string(browser) +
           "\"\nrepeat with w in windows\nset i to 0\nrepeat with t in tabs of w\nset i to i + 1\nif (URL of "
           "t as "
           "text) starts with \"" +
           prefix + "\" then\n" + select +
           "\nset index of w to 1\nactivate\nreturn \"ok\"\nend if\nend repeat\nend repeat\nreturn "
           "\"no\"\nend tell";
}

std::vector<TabRecord> parse(const std::optional<std::string>& output, std::string_view browser) {
    std::vector<TabRecord> out;
    if (!output) return out;
    std::string_view rest(*output);
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        // On a last line without a line feed nl is npos, and substr then takes all that remains.
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (line.empty()) continue;
        // A line with no address starts with the separator. Dropping it turns "\tInbox" into the
        // address "Inbox", which the prefix test below refuses.
        while (!line.empty() && line.front() == '\t')
            line.remove_prefix(1);
        const std::size_t tab = line.find('\t');
        const std::string_view url = line.substr(0, tab);
        // Only the first tab character separates; later ones stay in the title.
        const std::string_view title =
            tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        if (url.substr(0, 4) != "http" && url.substr(0, 4) != "file") continue;
        out.push_back(TabRecord{std::string(browser), std::string(url), std::string(title)});
    }
    return out;
}

std::string normal(std::string_view url) {
    std::string out(url);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    while (!out.empty() && (out.back() == '/' || out.back() == '#'))
        out.pop_back();
    return out;
}

std::string openScript(const std::vector<std::string>& urls, std::string_view browser) {
    auto prepared = [](const std::string& u) {
        std::string out = "\"";
        for (char c : u) {
            // Inside a script's string literal a backslash starts an escape and a quote ends the
            // text, so both go in percent-encoded: a"b becomes a%22b.
            if (c == '\\')
                out += "%5C";
            else if (c == '"')
                out += "%22";
            else
                out += c;
        }
        return out + "\"";
    };
    std::string further;
    for (std::size_t i = 1; i < urls.size(); ++i) {
        if (i > 1) further += "\n";
        further += "make new tab at end of tabs of w with properties {URL:" + prepared(urls[i]) + "}";
    }
    const std::string first = urls.empty() ? std::string("\"\"") : prepared(urls.front());
    std::string script = "tell application id \"" + std::string(browser) + "\"\n";
    // The first page fills the tab that comes with the new window, so no blank one is left beside
    // it. Both branches must leave w set to that window, because the lines for the further pages
    // add their tabs to it.
    if (browser == safari)
        script += "make new document with properties {URL:" + first + "}\nset w to front window\n";
    else
        script += "set w to make new window\nset URL of active tab of w to " + first + "\n";
    return script + further + "\nend tell\nreturn \"ok\"";
}

} // namespace Browsers
