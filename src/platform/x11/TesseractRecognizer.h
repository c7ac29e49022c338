#pragma once
// Text recognition on Tesseract. One thread of its own owns the engine, started and initialised
// (English, one OpenMP thread) on the first picture; callers wait for their answer.
#include "platform/TextRecognizer.h"

#include <memory>

namespace platform {

class TesseractRecognizer final : public TextRecognizer {
public:
    TesseractRecognizer();
    ~TesseractRecognizer() override;

    std::optional<std::string> recognize(const QImage& image, int dpi) override;

    // What the engine is given: 8-bit grey, composed on white, inverted when light on dark.
    static QImage prepare(const QImage& image);

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

} // namespace platform
