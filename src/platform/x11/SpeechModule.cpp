/*
 * Makes the speech recogniser from a module loaded on demand and forwards dictation's calls to it.
 * LoadedSpeechRecognizer goes through SpeechModule::recognizer on each call; the first one looks
 * up the factory and stores its object, which SpeechModule keeps owning.
 */
#include "platform/x11/SpeechModule.h"

namespace platform {

SpeechModule::SpeechModule(std::vector<std::string> paths) : module_(std::move(paths), "the speech module") {}

// The recogniser goes (its worker ends); the module stays mapped.
SpeechModule::~SpeechModule() = default;

std::vector<std::string> SpeechModule::defaultPaths() {
    return LoadedModule::defaultPaths(TULO_SPEECH_MODULE_NAME, TULO_SPEECH_MODULE_PATH);
}

bool SpeechModule::loaded() const {
    return module_.loaded();
}

SpeechRecognizer* SpeechModule::recognizer() {
    const std::lock_guard lock(mutex_);
    if (!made_) {
        // Set before the lookup, so a failed load is remembered and later calls return nullptr
        // without trying again.
        made_ = true;
        if (auto make = reinterpret_cast<MakeSpeechRecognizer>(module_.symbol(makeSpeechRecognizerSymbol)))
            recognizer_.reset(make());
    }
    return recognizer_.get();
}

bool LoadedSpeechRecognizer::available() const {
    const SpeechRecognizer* real = module_.recognizer();
    return real && real->available();
}

std::shared_ptr<SpeechRequest> LoadedSpeechRecognizer::start(const std::vector<std::string>& hints,
                                                             Results results) {
    SpeechRecognizer* real = module_.recognizer();
    return real ? real->start(hints, std::move(results)) : nullptr;
}

} // namespace platform
