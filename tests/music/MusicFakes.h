/*
 * Calls are stored together with their callbacks, and nothing completes until the test says so.
 * That lets a test place other events between a request and its answer, or answer late. Everything
 * runs on the calling thread, so the effects of an answer are visible as soon as it returns.
 */
#pragma once
// Recording doubles for the now-playing model: a player source whose answers the test hands
// over, a sound server whose starts the test completes, and the artwork and lyrics look-ups.
#include "base/ManualScheduler.h"
#include "music/Music.h"
#include "platform/fake/FakeHaptics.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace music_test {

struct FakePlayers final : platform::NowPlaying {
    std::deque<std::function<void(std::optional<platform::PlayerState>)>> reads;
    std::vector<std::pair<std::string, platform::MediaCommand>> sent;
    std::vector<std::function<void()>> sendDone;
    std::vector<std::string> raised;
    void read(std::function<void(std::optional<platform::PlayerState>)> done) override {
        reads.push_back(std::move(done));
    }
    void send(const std::string& app, platform::MediaCommand c, std::function<void()> done) override {
        sent.emplace_back(app, c);
        sendDone.push_back(std::move(done));
    }
    void raise(const std::string& app) override { raised.push_back(app); }
    // Answers the oldest read in flight.
    void answer(std::optional<platform::PlayerState> state) {
        // A failed assertion returns from this function, so the front of an empty queue is never
        // touched.
        ASSERT_FALSE(reads.empty());
        // The callback leaves the queue before it runs, so it may ask for another read without
        // disturbing the entry being answered.
        auto done = std::move(reads.front());
        reads.pop_front();
        done(std::move(state));
    }
};

struct FakeCapture final : platform::AudioMonitor::Capture {
    // Points at the counter in FakeAudio, which therefore has to outlive every capture; the tests
    // declare the audio before its user.
    int* alive;
    explicit FakeCapture(int* alive) : alive(alive) { ++*alive; }
    ~FakeCapture() override { --*alive; }
};

struct FakeAudio final : platform::AudioMonitor {
    bool server = true;
    int streams = 0; // captures not yet destroyed
    struct Start {
        Buffer buffer;
        Started started;
        Ended ended;
    };
    // Starts are never removed, so an index stays valid for a test and old callbacks can still be
    // fired after a stop.
    std::vector<Start> starts;
    bool available() const override { return server; }
    void start(Buffer b, Started s, Ended e) override {
        starts.push_back({std::move(b), std::move(s), std::move(e)});
    }
    // Ownership of the capture passes to the callback, and the count falls again once its holder
    // lets go of it.
    void succeed(std::size_t i) { starts.at(i).started(std::make_unique<FakeCapture>(&streams), {}); }
    // A failure is a null capture with a reason, and leaves the count as it was.
    void fail(std::size_t i) { starts.at(i).started(nullptr, "refused"); }
};

inline platform::PlayerState state(std::string title, std::string status = "Playing", double position = 0,
                                   std::string artist = "Artist",
                                   std::string art = "https://art.test/a.jpg") {
    platform::PlayerState s;
    s.app = "org.mpris.MediaPlayer2.spotify";
    s.identity = "Spotify";
    s.desktopEntry = "spotify";
    s.status = std::move(status);
    s.title = std::move(title);
    s.artist = std::move(artist);
    s.album = "Album";
    s.length = 200;
    s.artUrl = std::move(art);
    s.position = position;
    return s;
}

} // namespace music_test
