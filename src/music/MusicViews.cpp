#include "music/MusicViews.h"

#include "base/QtScheduler.h"
#include "island/FrameClock.h"
#include "music/Music.h"

namespace music {

MusicViews::MusicViews(Music& music, std::function<std::string()> avatar, FrameClock& frames, QObject* parent)
    : QObject(parent), music_(music), avatar_(std::move(avatar)), frames_(frames) {}

QObject* MusicViews::musicObject() const {
    return &music_;
}

FrameClock& MusicViews::appFrames() {
    // Paced apart from the logic's scheduler: frames never drive state.
    static auto* ticks = new base::QtScheduler();
    static auto* clock = new FrameClock(1.0 / 30, *ticks);
    return *clock;
}

} // namespace music
