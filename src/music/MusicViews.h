#pragma once
// What the island's music ears and the Now tab's card draw from: the now-playing model, the
// buddy's character and the one frame clock of the animated views (at most 30 frames a second,
// held only while music plays and a view that moves is on screen). Start-up makes one and hands
// it to the island's slots.
#include <QObject>
#include <QString>
#include <functional>
#include <string>

class FrameClock;

namespace music {

class Music;

class MusicViews : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* music READ musicObject CONSTANT)

public:
    MusicViews(Music& music, std::function<std::string()> avatar, FrameClock& frames,
               QObject* parent = nullptr);

    Music& music() const { return music_; }
    QObject* musicObject() const;
    std::string avatar() const { return avatar_ ? avatar_() : std::string("tulo"); }
    FrameClock& frames() const { return frames_; }

    // The running app's clock for the music views.
    static FrameClock& appFrames();

private:
    Music& music_;
    std::function<std::string()> avatar_;
    FrameClock& frames_;
};

} // namespace music
