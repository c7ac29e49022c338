#pragma once
// On-device text recognition of a picture. Blocking: callable from any worker thread (never
// the main one); the backend serialises the work on a thread of its own.
#include <QImage>
#include <optional>
#include <string>

namespace platform {

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // The picture's text lines in reading order, joined by line feeds (empty lines left out);
    // "" when it holds no text, nullopt when recognition failed. `dpi` <= 0: unknown.
    virtual std::optional<std::string> recognize(const QImage& image, int dpi) = 0;
};

} // namespace platform
