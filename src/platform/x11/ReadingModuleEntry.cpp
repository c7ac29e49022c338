// The reading module's entry points (see ReadingModule.h).
#include "platform/x11/PopplerPdfReader.h"
#include "platform/x11/ReadingModule.h"
#include "platform/x11/TesseractRecognizer.h"

// C linkage keeps the symbol unmangled and equal to the string in ReadingModule.h; rename both
// together. The caller owns the returned object.
extern "C" __attribute__((visibility("default"))) platform::TextRecognizer* tulo_make_text_recognizer() {
    return new platform::TesseractRecognizer;
}

extern "C" __attribute__((visibility("default"))) platform::PdfReader* tulo_make_pdf_reader() {
    return new platform::PopplerPdfReader;
}
