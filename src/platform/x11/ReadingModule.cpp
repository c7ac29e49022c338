#include "platform/x11/ReadingModule.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <dlfcn.h>

namespace platform {

ReadingModule::ReadingModule(std::vector<std::string> paths) : paths_(std::move(paths)) {}

// The objects go; the module stays mapped (Tesseract's OpenMP runtime does not survive an unload).
ReadingModule::~ReadingModule() = default;

std::vector<std::string> ReadingModule::defaultPaths() {
    std::vector<std::string> paths;
    if (QCoreApplication::instance())
        paths.push_back(QCoreApplication::applicationDirPath().toStdString() + "/" TULO_READING_MODULE_NAME);
    paths.emplace_back(TULO_READING_MODULE_PATH);
    return paths;
}

bool ReadingModule::loaded() const {
    const std::lock_guard lock(mutex_);
    return handle_ != nullptr;
}

void ReadingModule::load() {
    if (tried_) return;
    tried_ = true;
    std::string errors;
    for (const auto& path : paths_) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) break;
        errors += std::string(" ") + dlerror();
    }
    if (!handle_) {
        base::log("text recognition and PDF reading are not available:" + errors);
        return;
    }
    auto makeRecognizer = reinterpret_cast<MakeTextRecognizer>(dlsym(handle_, makeTextRecognizerSymbol));
    auto makePdfReader = reinterpret_cast<MakePdfReader>(dlsym(handle_, makePdfReaderSymbol));
    if (makeRecognizer) recognizer_.reset(makeRecognizer());
    if (makePdfReader) pdfReader_.reset(makePdfReader());
    if (!recognizer_ || !pdfReader_) base::log("the reading module lacks its entry points");
}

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
