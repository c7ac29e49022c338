// The real microphone and recogniser backends, and a take through the whole pipeline, on a
// private PulseAudio server whose default source is fed by a tone or by nothing.
#include "dictation/DictationFixture.h"
#include "dictation/TakeRules.h"
#include "platform/x11/PulseCapture.h"
#include "platform/x11/SphinxRecognizer.h"
#include "support/PulseRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace testing_support {
namespace {

// Buffers as the capture thread delivers them.
struct Heard {
    std::mutex lock;
    std::size_t buffers = 0, odd = 0;
    double loudest = 0;
    platform::AudioCapture::Buffers sink() {
        return [this](const float* s, std::size_t n) {
            std::lock_guard g(lock);
            ++buffers;
            if (n != platform::AudioCapture::framesPerBuffer) ++odd;
            loudest = std::max(loudest, TakeRules::level(s, n));
        };
    }
};

TEST(PulseCapture, TheDefaultMicrophoneIsHeardAndAMonitorIsNone) {
    PulseRig rig;
    ASSERT_TRUE(rig.ok()) << rig.error();
    platform::PulseCapture capture;
    Heard heard;
    // The null sink's monitor is the only source: the system's sound, no microphone.
    rig.pactl({"set-default-source", std::string(PulseRig::kSink) + ".monitor"});
    EXPECT_EQ(capture.start(heard.sink()).status, platform::AudioCapture::Status::noMicrophone);
    EXPECT_FALSE(capture.running());

    ASSERT_GE(rig.addFedSource("mic"), 0);
    rig.pactl({"set-default-source", "mic"});
    const auto opened = capture.start(heard.sink());
    ASSERT_EQ(opened.status, platform::AudioCapture::Status::ok) << opened.error;
    EXPECT_TRUE(capture.running());
    rig.playTone(440, 3, PulseRig::feedSink("mic"));
    EXPECT_TRUE(PulseRig::waitUntil([&] {
        std::lock_guard g(heard.lock);
        return heard.loudest > 0.5;
    }));
    capture.stop();
    EXPECT_FALSE(capture.running());
    std::size_t after = 0;
    {
        std::lock_guard g(heard.lock);
        after = heard.buffers;
        EXPECT_EQ(heard.odd, 0u);
    }
    PulseRig::waitUntil([] { return false; }, 200);
    std::lock_guard g(heard.lock);
    EXPECT_EQ(heard.buffers, after); // nothing after stop()
}

TEST(PulseCapture, WithoutAServerTheReasonIsGiven) {
    ScratchDir dir;
    ScopedEnv server("PULSE_SERVER", "unix:" + dir.file("none"));
    platform::PulseCapture capture;
    const auto opened = capture.start([](const float*, std::size_t) {});
    EXPECT_EQ(opened.status, platform::AudioCapture::Status::failed);
    EXPECT_FALSE(opened.error.empty());
    EXPECT_FALSE(capture.running());
}

// The recogniser's own rules for ending utterances, without speech: silence ends one empty
// after five seconds, the end of the audio gives the final, a cancelled one says nothing.
TEST(SphinxRecognizer, UtterancesEndOnSilenceOrTheEndOfAudio) {
    platform::SphinxRecognizer speech;
    ASSERT_TRUE(speech.available());
    EXPECT_FALSE(platform::SphinxRecognizer({"/nonexistent", "", "", ""}).available());
    struct Got {
        std::mutex lock;
        std::vector<platform::SpeechResult> results;
        std::size_t size() {
            std::lock_guard g(lock);
            return results.size();
        }
    };
    auto wait = [](Got& got, std::size_t n, int ms) {
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < ms)
            QThread::msleep(10);
        return got.size() >= n;
    };
    auto collect = [](Got& got) {
        return [&got](const platform::SpeechResult& r) {
            std::lock_guard g(got.lock);
            got.results.push_back(r);
        };
    };
    const std::vector<float> second(16000, 0.0f);

    Got silent;
    auto a = speech.start({}, collect(silent));
    for (int i = 0; i < 4; ++i)
        a->append(second.data(), second.size());
    EXPECT_FALSE(wait(silent, 1, 3000)); // four seconds of silence: still open (decoder loaded meanwhile)
    a->append(second.data(), second.size());
    a->append(second.data(), 1600);
    ASSERT_TRUE(wait(silent, 1, 5000));
    EXPECT_TRUE(silent.results[0].final);
    EXPECT_FALSE(silent.results[0].text);

    Got ended;
    auto b = speech.start({}, collect(ended));
    b->append(second.data(), 8000);
    b->endAudio();
    ASSERT_TRUE(wait(ended, 1, 3000));
    EXPECT_TRUE(ended.results[0].final);

    Got cancelled;
    auto c = speech.start({}, collect(cancelled));
    c->append(second.data(), second.size());
    c->cancel();
    c->endAudio();
    EXPECT_FALSE(wait(cancelled, 1, 500));
}

class RealTakeTest : public DictationFixture {};

// A take of a tone through the real capture, recording and recogniser: the levels follow the
// sound, the recording is a private CAF while the take runs, and after the take nothing is left.
TEST_F(RealTakeTest, AToneTakeRunsThroughThePipeline) {
    PulseRig rig;
    ASSERT_TRUE(rig.ok()) << rig.error();
    ASSERT_GE(rig.addFedSource("mic"), 0);
    rig.pactl({"set-default-source", "mic"});
    platform::PulseCapture capture;
    platform::SphinxRecognizer recognizer;
    Dictation real(Dictation::Deps{clock,
                                   defaults,
                                   hub(),
                                   [] { return false; },
                                   fakes.keys,
                                   sounds,
                                   capture,
                                   recognizer,
                                   [](std::function<void()> work) {
                                       QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
                                   },
                                   {},
                                   {},
                                   {},
                                   {},
                                   [this] { return front; },
                                   [](const Dictation::Target&) { return true; },
                                   {},
                                   {},
                                   [] { return true; },
                                   {},
                                   {},
                                   {},
                                   recordings.path(),
                                   {}});
    real.toggleHandsFree();
    ASSERT_EQ(real.state(), State::listening) << shownTitle();
    rig.playTone(440, 2, PulseRig::feedSink("mic"));
    EXPECT_TRUE(PulseRig::waitUntil([&] { return real.voiceLevel() > 0.5; }));
    const auto files = recordingsLeft();
    ASSERT_EQ(files.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(recordings.file(files[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readAll(recordings.file(files[0])).substr(0, 4), "caff");
    real.finish();
    EXPECT_FALSE(capture.running());
    EXPECT_TRUE(PulseRig::waitUntil([&] { return real.state() == State::idle; }, 3000));
    clock.advance(Dictation::finalGrace); // a recogniser that never answered
    EXPECT_EQ(real.state(), State::idle);
    EXPECT_TRUE(recordingsLeft().empty());
}

} // namespace
} // namespace testing_support
