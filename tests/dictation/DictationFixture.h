#pragma once
// The dictation controller on a hub of fakes, a scripted microphone and recogniser, an in-memory
// clipboard and virtual time. Work the capture and recognition threads hand to the main thread
// waits in `posted` until the test runs it.
#include "dictation/Dictation.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeAudioCapture.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSpeechRecognizer.h"
#include "shell/Clipboard.h"
#include "support/TestEnv.h"

#include <dirent.h>
#include <memory>
#include <vector>

namespace testing_support {

class DictationFixture : public HubFixture {
protected:
    using Dictation = dictation::Dictation;
    using State = Dictation::State;

    platform::FakeAudioCapture mic;
    platform::FakeSpeechRecognizer speech;
    platform::FakePasteboard board;
    ScratchDir recordings;
    std::vector<std::function<void()>> posted;
    Dictation::Access access = Dictation::Access::authorized;
    std::function<void(bool)> asked; // the pending permission prompt
    int settingsOpened = 0;
    std::optional<Dictation::Target> front =
        Dictation::Target{7, "org.gnome.TextEditor", platform::AppKind::other};
    std::uint32_t frontWindow = 7; // what is in front now
    std::vector<std::uint32_t> activated;
    bool trusted = true;
    bool secure = false;
    std::vector<std::string> fixesWatched;
    // The model tidy: held when set, so a test can finish it later.
    bool holdPolish = false;
    std::vector<std::function<void()>> polishing;
    std::unique_ptr<Dictation> d;

    void SetUp() override {
        HubFixture::SetUp();
        Clipboard::usePasteboard(&board);
        make();
    }
    void TearDown() override {
        d.reset();
        Clipboard::usePasteboard(nullptr);
    }

    void make() {
        d.reset();
        d = std::make_unique<Dictation>(Dictation::Deps{
            clock,
            defaults,
            hub(),
            [this] { return fakes.onAir.mutedValue; },
            fakes.keys,
            sounds,
            mic,
            speech,
            [this](std::function<void()> f) { posted.push_back(std::move(f)); },
            [](Dictation::KeyHandlers) {},
            [this] { return access; },
            [this](std::function<void(bool)> done) { asked = std::move(done); },
            [this] { ++settingsOpened; },
            [this] { return front; },
            [this](const Dictation::Target& t) { return t.window == frontWindow; },
            [this](const Dictation::Target& t) { activated.push_back(t.window); },
            [this] { return front ? front->kind : platform::AppKind::other; },
            [this] { return trusted; },
            [this](std::function<void(bool)> done) { done(secure); },
            [this](const std::string& text, Polish::Style, std::function<void(std::string)> done) {
                if (!holdPolish) return done(text);
                polishing.push_back([done, text] { done(text); });
            },
            [this](const std::string& text) { fixesWatched.push_back(text); },
            recordings.path(),
            {}});
        d->start();
    }

    // Runs what the other threads handed over, and what that hands over in turn.
    void runPosted() {
        while (!posted.empty()) {
            auto now = std::move(posted);
            posted.clear();
            for (auto& f : now)
                f();
        }
    }
    void press() { d->flags(Dictation::fnCode, true); }
    void release() { d->flags(Dictation::fnCode, false); }
    void hold(double seconds) {
        press();
        clock.advance(seconds);
        release();
    }
    // Held past the start of a take and still down.
    void startHolding() {
        press();
        clock.advance(0.2);
    }
    platform::FakeSpeechRecognizer::Request& request() { return speech.last(); }
    // The recogniser answers for the newest request, handed to the main thread at once.
    void hear(std::optional<std::string> text, bool final = false, bool error = false) {
        request().say(std::move(text), final, error);
        runPosted();
    }
    int pastes() const { return fakes.log.count("keys.send cmd+v"); }
    std::vector<std::string> recordingsLeft() const {
        std::vector<std::string> out;
        if (DIR* dir = ::opendir(recordings.path().c_str())) {
            while (const dirent* e = ::readdir(dir))
                if (e->d_name[0] != '.') out.emplace_back(e->d_name);
            ::closedir(dir);
        }
        return out;
    }
};

} // namespace testing_support
