#pragma once
// A player's playback position between its reports: the last report plus rate × seconds since
// while playing. Some players answer 0 to every position question for a track that has been
// playing; such an answer keeps the running estimate, which starts again at 0 when the track
// changes. A seek is always taken as reported. Pure; times are monotonic seconds.
namespace platform {

struct PlayerClock {
    double position = 0;
    double at = 0;
    double rate = 1;
    bool playing = false;

    double estimate(double now) const { return playing ? position + rate * (now - at) : position; }
    void reported(double seconds, double now, bool seek) {
        if (!seek && seconds == 0 && estimate(now) > 0) return;
        position = seconds;
        at = now;
    }
    void setPlaying(bool on, double now) {
        position = estimate(now);
        at = now;
        playing = on;
    }
    void setRate(double r, double now) {
        position = estimate(now);
        at = now;
        rate = r > 0 ? r : 0;
    }
    void trackChanged(double now) {
        position = 0;
        at = now;
    }
};

} // namespace platform
