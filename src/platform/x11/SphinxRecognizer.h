#pragma once
// Speech recognition with pocketsphinx and its US English model, on a worker thread of its own.
// The decoder (about a second to load) is made on the worker when the first audio comes and then
// kept; audio waits in the worker's queue meanwhile, so appending never blocks. One utterance at
// a time: partial results as the hypothesis grows, the final one when the speaker falls silent,
// an empty final after 5 s without speech, and the final at the end of the audio.
#include "platform/SpeechRecognizer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class SphinxRecognizer final : public SpeechRecognizer {
public:
    struct Model {
        std::string hmm;  // the acoustic model's folder
        std::string lm;   // the language model, unless a grammar is given
        std::string dict; // the pronunciations
        std::string jsgf; // a JSGF grammar in place of the language model (tests use one)
        // The model Debian's pocketsphinx-en-us installs.
        static Model installed();
        bool present() const;
    };
    static constexpr double silenceEnds = 5.0; // seconds without speech that end an utterance

    explicit SphinxRecognizer(Model model = Model::installed());
    ~SphinxRecognizer() override;
    SphinxRecognizer(const SphinxRecognizer&) = delete;
    SphinxRecognizer& operator=(const SphinxRecognizer&) = delete;

    bool available() const override { return model_.present(); }
    std::shared_ptr<SpeechRequest> start(const std::vector<std::string>& hints, Results results) override;

    struct Request;

private:
    enum class Op { audio, end, cancel };
    struct Item {
        std::shared_ptr<Request> request;
        Op op;
        std::vector<short> samples;
    };
    void enqueue(Item item);
    void run();

    Model model_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    bool quit_ = false;
    std::thread worker_;
};

} // namespace platform
