#pragma once
// What dragging a kept item or a new file out of the tray carries, and the drag itself. Only
// addresses and text ever leave: a file or a picture goes as its file URL (never its bytes, so
// a large file costs nothing and the receiving app reads it itself), a link as its URL and as
// text, a text as UTF-8 text. Main thread only.
#include "shell/CaptureItem.h"

#include <QMimeData>
#include <functional>
#include <string>

class QObject;

namespace itemdrag {

// A new QMimeData the caller owns. An item whose file is gone still carries its URL; a link
// that is not an address carries nothing.
QMimeData* mime(const CaptureItem& item);
// A new file's: its URL while the file can be read, else nothing at all.
QMimeData* arrivalMime(const std::string& path);

// Starts the platform drag of `mime` (taken over) from `source`: a nested loop until the drop.
void start(QObject* source, QMimeData* mime);
// Tests see what would be dragged instead; an empty function restores the platform drag.
using Starter = std::function<void(QObject* source, QMimeData* mime)>;
void setStarter(Starter starter);

} // namespace itemdrag
