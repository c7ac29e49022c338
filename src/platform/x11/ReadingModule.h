#pragma once
// Text recognition and PDF reading pull in Tesseract, Poppler and their many libraries (curl,
// archive, NSS, OpenMP…): about 15 MB resident in an app that mostly sits idle. The app loads
// them from a module of their own the first time a picture or a PDF is read.
#include "platform/PdfReader.h"
#include "platform/TextRecognizer.h"
#include "platform/x11/LoadedModule.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// What the module exports (C linkage, looked up by name).
extern "C" {
using MakeTextRecognizer = TextRecognizer* (*)();
using MakePdfReader = PdfReader* (*)();
}
inline constexpr const char* makeTextRecognizerSymbol = "tulo_make_text_recognizer";
inline constexpr const char* makePdfReaderSymbol = "tulo_make_pdf_reader";

// The module, opened once on first use; thread-safe. A module that does not load is logged
// once and then every call gives nothing, as a failed reading does.
class ReadingModule {
public:
    // `paths`: where to look, in order (the first that loads wins).
    explicit ReadingModule(std::vector<std::string> paths);
    ~ReadingModule();
    ReadingModule(const ReadingModule&) = delete;
    ReadingModule& operator=(const ReadingModule&) = delete;

    // Beside the program, then where the build put it.
    static std::vector<std::string> defaultPaths();

    bool loaded() const; // has the module been opened (successfully) yet?

    TextRecognizer* recognizer(); // nullptr when the module does not load
    PdfReader* pdfReader();

private:
    void load();

    LoadedModule module_;
    std::mutex mutex_;
    bool made_ = false;
    std::unique_ptr<TextRecognizer> recognizer_;
    std::unique_ptr<PdfReader> pdfReader_;
};

// The seams handed to the services: each call opens the module if it is not open yet.
class LoadedTextRecognizer final : public TextRecognizer {
public:
    explicit LoadedTextRecognizer(ReadingModule& module) : module_(module) {}
    std::optional<std::string> recognize(const QImage& image, int dpi) override;

private:
    ReadingModule& module_;
};

class LoadedPdfReader final : public PdfReader {
public:
    explicit LoadedPdfReader(ReadingModule& module) : module_(module) {}
    std::optional<std::string> text(const std::string& path, std::size_t limit) override;
    std::optional<QImage> firstPage(const std::string& path, QSizeF fit) override;

private:
    ReadingModule& module_;
};

} // namespace platform
