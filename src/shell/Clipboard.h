#pragma once
// The app's writes to the clipboard. The copy watcher ignores a change whose count equals
// ownChange(), so every place that writes the clipboard for the user marks its write here.
// Main thread only.
#include <cstdint>
#include <string>

namespace platform {
class Pasteboard;
}

namespace Clipboard {

// Replaces the clipboard's contents with plain text and marks the change as the app's own.
void copy(const std::string& text);

// The clipboard's change count right after the app's last own write; -1 before the first.
std::int64_t ownChange();
// For writers that use the pasteboard directly (files, images): call right after the write.
void markOwnWrite();

// While open, every change counts as the app's own: a copy the app asks another app for
// (copy-then-capture presses the copy chord) lands before its change can be marked.
void expectOwnChange(bool open);
bool expectingOwnChange();

// The clipboard in use: the desktop's unless main or a test installs another (not owned).
platform::Pasteboard& pasteboard();
void usePasteboard(platform::Pasteboard* pasteboard);

} // namespace Clipboard
