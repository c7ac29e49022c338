#include "shell/Clipboard.h"

#include "platform/x11/QtPasteboard.h"

namespace Clipboard {
namespace {
std::int64_t own = -1;
bool expecting = false;
platform::Pasteboard* current = nullptr;
} // namespace

platform::Pasteboard& pasteboard() {
    if (current == nullptr) current = new platform::QtPasteboard; // lives as long as the app
    return *current;
}

void usePasteboard(platform::Pasteboard* pasteboard) {
    current = pasteboard;
    // Counts of another clipboard mean nothing here.
    own = -1;
    expecting = false;
}

void copy(const std::string& text) {
    pasteboard().writeText(text);
    markOwnWrite();
}

std::int64_t ownChange() {
    return own;
}

void markOwnWrite() {
    own = pasteboard().changeCount();
}

void expectOwnChange(bool open) {
    expecting = open;
}

bool expectingOwnChange() {
    return expecting;
}

} // namespace Clipboard
