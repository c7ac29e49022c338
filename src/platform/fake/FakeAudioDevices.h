#pragma once
// A sound server in memory: tests set the listing, and writes apply at once (or are refused per
// source) and are recorded in order.
#include "platform/AudioDevices.h"

#include <algorithm>
#include <set>
#include <string>

namespace platform {

class FakeAudioDevices final : public AudioDevices {
public:
    State current;
    std::set<std::uint32_t> refuseMute, refuseVolume;
    std::vector<std::string> writes; // "mute 3 on", "volume 3 0.5 0"
    bool deferAnswers = false;       // answers wait for answerAll(), as a real server's come later
    std::vector<std::function<void()>> waiting;

    const State& state() const override { return current; }
    void setChanged(std::function<void()> changed) override { changed_ = std::move(changed); }
    void setMute(std::uint32_t index, bool mute, Done done) override {
        writes.push_back("mute " + std::to_string(index) + (mute ? " on" : " off"));
        Source* s = find(index);
        const bool ok = s && !refuseMute.count(index);
        if (ok) s->muted = mute;
        answer(std::move(done), ok);
    }
    void setVolume(std::uint32_t index, std::vector<float> volumes, Done done) override {
        std::string w = "volume " + std::to_string(index);
        for (float v : volumes)
            w += " " + shown(v);
        writes.push_back(w);
        Source* s = find(index);
        const bool ok = s && !refuseVolume.count(index) && volumes.size() == s->channels.size();
        if (ok)
            for (std::size_t i = 0; i < volumes.size(); ++i)
                s->channels[i].volume = volumes[i];
        if (done) done(ok);
    }

    void answerAll() {
        auto list = std::move(waiting);
        waiting.clear();
        for (auto& a : list)
            a();
    }
    // Changes the listing and tells the listener, as the server's events do.
    void publish() {
        current.ready = true;
        if (changed_) changed_();
    }
    Source* find(std::uint32_t index) {
        auto it = std::find_if(current.sources.begin(), current.sources.end(),
                               [&](const Source& s) { return s.index == index; });
        return it == current.sources.end() ? nullptr : &*it;
    }
    static std::string shown(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

private:
    void answer(Done done, bool ok) {
        if (!done) return;
        if (deferAnswers)
            waiting.push_back([done = std::move(done), ok] { done(ok); });
        else
            done(ok);
    }
    std::function<void()> changed_;
};

} // namespace platform
