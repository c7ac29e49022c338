/*
 * Recognises speech by feeding queued audio to a pocketsphinx decoder on one worker thread. start
 * only makes a Request; its append, endAudio and cancel put items on the owner's queue, and run
 * takes them in order, opening an utterance at the first audio and reporting through the request's
 * results callback on the worker thread. lock_ guards queue_ and quit_, while the decoder and a
 * request's worker-only fields need no lock.
 */
#include "platform/x11/SphinxRecognizer.h"

#include "platform/AudioCapture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <pocketsphinx.h>

namespace platform {

struct SphinxRecognizer::Request final : SpeechRequest, std::enable_shared_from_this<Request> {
    // Not owning: append, endAudio and cancel may be called only while the recogniser lives.
    SphinxRecognizer* owner = nullptr;
    Results results;
    std::atomic<bool> cancelled{false};
    // Worker only:
    bool started = false, heard = false, done = false;
    std::size_t silent = 0;
    std::string last;

    void append(const float* samples, std::size_t frames) override {
        if (cancelled) return;
        std::vector<short> pcm(frames);
        // Clamping first keeps loud samples from overflowing a short: 2.0 becomes 32767, 0.5
        // becomes 16384.
        for (std::size_t i = 0; i < frames; ++i)
            pcm[i] = short(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        owner->enqueue({shared_from_this(), Op::audio, std::move(pcm)});
    }
    void endAudio() override { owner->enqueue({shared_from_this(), Op::end, {}}); }
    void cancel() override {
        // Set at once so that audio already queued is skipped and reports not yet begun are
        // dropped; the queued item lets the worker close the utterance even if no more audio
        // comes.
        cancelled = true;
        owner->enqueue({shared_from_this(), Op::cancel, {}});
    }
    void report(const std::string& text, bool final, bool error = false) {
        if (cancelled || !results) return;
        SpeechResult r;
        if (!text.empty()) r.text = text;
        r.final = final;
        r.error = error;
        results(r);
    }
};

namespace {

// The best hypothesis so far; empty when there is none.
std::string hypothesis(ps_decoder_t* ps) {
    std::int32_t score = 0;
    const char* h = ps_get_hyp(ps, &score);
    return h == nullptr ? std::string() : std::string(h);
}

} // namespace

SphinxRecognizer::SphinxRecognizer(Model model) : model_(std::move(model)) {}

SphinxRecognizer::~SphinxRecognizer() {
    {
        std::lock_guard g(lock_);
        // Items still queued are dropped; run leaves at quit_ without looking at them.
        quit_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::shared_ptr<SpeechRequest> SphinxRecognizer::start(const std::vector<std::string>&, Results results) {
    auto r = std::make_shared<Request>();
    r->owner = this;
    r->results = std::move(results);
    return r;
}

void SphinxRecognizer::enqueue(Item item) {
    {
        std::lock_guard g(lock_);
        queue_.push_back(std::move(item));
        // The worker and its decoder come with the first audio of the first take.
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void SphinxRecognizer::run() {
    ps_decoder_t* ps = nullptr;
    bool loaded = false;
    std::shared_ptr<Request> active;
    // In samples, as silent adds up the size of each chunk.
    const auto silenceLimit = std::size_t(silenceEnds * AudioCapture::sampleRate);

    auto endUtterance = [&](Request& r, bool report) {
        std::string text;
        if (r.started && ps != nullptr) {
            // Ending the utterance first lets the decoder finish its search, so the hypothesis
            // read next is the final one.
            ps_end_utt(ps);
            text = hypothesis(ps);
        }
        r.done = true;
        if (report) r.report(text, true);
    };

    for (;;) {
        Item item;
        {
            std::unique_lock g(lock_);
            wake_.wait(g, [this] { return quit_ || !queue_.empty(); });
            if (quit_) break;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!loaded) {
            // Set whatever comes of it: a failed load is not retried, and ps stays null for later
            // requests too.
            loaded = true;
            cmd_ln_t* config = model_.jsgf.empty()
                                   ? cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model_.hmm.c_str(), "-lm",
                                                 model_.lm.c_str(), "-dict", model_.dict.c_str(), "-logfn",
                                                 "/dev/null", nullptr)
                                   : cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model_.hmm.c_str(),
                                                 "-jsgf", model_.jsgf.c_str(), "-dict", model_.dict.c_str(),
                                                 "-logfn", "/dev/null", nullptr);
            if (config != nullptr) {
                ps = ps_init(config);
                cmd_ln_free_r(config);
            }
        }
        Request& r = *item.request;
        if (item.request != active) {
            // A new utterance: the one before ends unheard.
            if (active && !active->done) endUtterance(*active, false);
            active = item.request;
        }
        if (r.done || r.cancelled) {
            if (r.cancelled && !r.done) endUtterance(r, false);
            continue;
        }
        if (ps == nullptr) {
            // With done set, the error is reported once and the rest of this request's items are
            // skipped.
            r.done = true;
            r.report({}, false, true);
            continue;
        }
        if (item.op == Op::end) {
            endUtterance(r, true);
            continue;
        }
        if (item.op == Op::cancel) continue;
        if (!r.started) {
            ps_start_utt(ps);
            r.started = true;
        }
        ps_process_raw(ps, item.samples.data(), item.samples.size(), FALSE, FALSE);
        const bool inSpeech = ps_get_in_speech(ps) != 0;
        if (inSpeech) {
            r.heard = true;
            r.silent = 0;
        } else {
            r.silent += item.samples.size();
        }
        // Chunks that leave the text unchanged report nothing.
        if (const std::string h = hypothesis(ps); !h.empty() && h != r.last) {
            r.last = h;
            r.report(h, false);
        }
        // Once speech was heard, the first chunk outside speech ends the utterance; the silence
        // limit counts only before that.
        if ((r.heard && !inSpeech) || (!r.heard && r.silent >= silenceLimit)) endUtterance(r, true);
    }
    // Close an open utterance before the decoder is freed; no result is reported.
    if (active && !active->done && active->started && ps != nullptr) ps_end_utt(ps);
    if (ps != nullptr) ps_free(ps);
}

} // namespace platform
