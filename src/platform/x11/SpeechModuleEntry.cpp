// The speech module's entry point (see SpeechModule.h).
#include "platform/x11/SpeechModule.h"
#include "platform/x11/SphinxRecognizer.h"

extern "C" __attribute__((visibility("default"))) platform::SpeechRecognizer* tulo_make_speech_recognizer() {
    return new platform::SphinxRecognizer;
}
