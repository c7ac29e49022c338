// Firefox's session file is written by another program: the bytes go through the mozLz4 frame
// and the tab reader, and also straight to the reader as JSON. Checks the reader's promises:
// titles within their cap, only addressed tabs listed, a front tab only when its title agrees.
#include "automation/FirefoxSession.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(const FirefoxSession::Session& s) {
    for (const auto& w : s.windows)
        for (const auto& t : w.tabs)
            if (t.title.size() > FirefoxSession::maxTitleBytes) std::abort();
    for (const TabRecord& r : FirefoxSession::tabs(s, "org.mozilla.firefox"))
        if (r.url.rfind("http", 0) != 0 && r.url.rfind("file", 0) != 0) std::abort();
    const std::string title = "One — Mozilla Firefox";
    if (auto front = FirefoxSession::frontTab(s, {title}, "org.mozilla.firefox"))
        if (front->title.empty() || title.rfind(front->title, 0) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto text = FirefoxSession::decompress(bytes)) {
        if (text->size() > FirefoxSession::maxTextBytes) std::abort();
        if (auto s = FirefoxSession::parse(*text)) check(*s);
    }
    if (auto s = FirefoxSession::parse(bytes)) check(*s);
    return 0;
}
