#pragma once
// Speech recognition pulls in pocketsphinx, sphinxbase and through them LAPACK, BLAS and the
// Fortran runtime: about a megabyte resident in an app that may never take dictation. The app
// loads them from a module of their own when dictation first asks whether it can listen.
#include "platform/SpeechRecognizer.h"
#include "platform/x11/LoadedModule.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// What the module exports (C linkage, looked up by name).
extern "C" {
using MakeSpeechRecognizer = SpeechRecognizer* (*)();
}
inline constexpr const char* makeSpeechRecognizerSymbol = "tulo_make_speech_recognizer";

// The module and its one recogniser, made on first use; thread-safe. A module that does not load
// gives no recogniser, and dictation then finds speech recognition unavailable.
class SpeechModule {
public:
    // `paths`: where to look, in order (the first that loads wins).
    explicit SpeechModule(std::vector<std::string> paths);
    ~SpeechModule();
    SpeechModule(const SpeechModule&) = delete;
    SpeechModule& operator=(const SpeechModule&) = delete;

    // Beside the program, then where the build put it.
    static std::vector<std::string> defaultPaths();

    bool loaded() const;
    SpeechRecognizer* recognizer(); // nullptr when the module does not load

private:
    LoadedModule module_;
    std::mutex mutex_;
    bool made_ = false;
    std::unique_ptr<SpeechRecognizer> recognizer_;
};

// The seam handed to dictation: each call opens the module if it is not open yet.
class LoadedSpeechRecognizer final : public SpeechRecognizer {
public:
    explicit LoadedSpeechRecognizer(SpeechModule& module) : module_(module) {}
    bool available() const override;
    std::shared_ptr<SpeechRequest> start(const std::vector<std::string>& hints, Results results) override;

private:
    SpeechModule& module_;
};

} // namespace platform
