/*
 * Gives text recognition and PDF reading through objects made by a library loaded at run time. The
 * Loaded classes ask the module for the real object on each call, and the first request makes both
 * objects under the mutex. Without the library or a factory, callers get nullopt.
 */
#include "platform/x11/ReadingModule.h"

namespace platform {

ReadingModule::ReadingModule(std::vector<std::string> paths)
    : module_(std::move(paths), "the reading module") {}

// The objects go; the module stays mapped (Tesseract's OpenMP runtime does not survive an unload).
ReadingModule::~ReadingModule() = default;

std::vector<std::string> ReadingModule::defaultPaths() {
    return LoadedModule::defaultPaths(TULO_READING_MODULE_NAME, TULO_READING_MODULE_PATH);
}

bool ReadingModule::loaded() const {
    return module_.loaded();
}

// The caller must hold mutex_. made_ is set before the attempt, so a failed one is not repeated; a
// missing symbol leaves just its own object null.
void ReadingModule::load() {
    if (made_) return;
    made_ = true;
    auto makeRecognizer = reinterpret_cast<MakeTextRecognizer>(module_.symbol(makeTextRecognizerSymbol));
    auto makePdfReader = reinterpret_cast<MakePdfReader>(module_.symbol(makePdfReaderSymbol));
    if (makeRecognizer) recognizer_.reset(makeRecognizer());
    if (makePdfReader) pdfReader_.reset(makePdfReader());
}

// The lock covers the making only, not the later use of the returned object, which the module
// keeps owning.
TextRecognizer* ReadingModule::recognizer() {
    const std::lock_guard lock(mutex_);
    load();
    return recognizer_.get();
}

PdfReader* ReadingModule::pdfReader() {
    const std::lock_guard lock(mutex_);
    load();
    return pdfReader_.get();
}

std::optional<std::string> LoadedTextRecognizer::recognize(const QImage& image, int dpi) {
    TextRecognizer* real = module_.recognizer();
    return real ? real->recognize(image, dpi) : std::nullopt;
}

std::optional<std::string> LoadedPdfReader::text(const std::string& path, std::size_t limit) {
    PdfReader* real = module_.pdfReader();
    return real ? real->text(path, limit) : std::nullopt;
}

std::optional<QImage> LoadedPdfReader::firstPage(const std::string& path, QSizeF fit) {
    PdfReader* real = module_.pdfReader();
    return real ? real->firstPage(path, fit) : std::nullopt;
}

} // namespace platform
