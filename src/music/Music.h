#pragma once
// Now playing: the track the desktop's player shows, its artwork and colour, its synced lyrics
// with the clock of the current line, transport, the "music" live item and the heights of the
// music bars. Fed by the player's newest state once a second (`poll`), never by polling the
// player itself. Main thread only, but for the meter's levels.
#include "base/Scheduler.h"
#include "island/services/MusicServices.h"
#include "music/Lyrics.h"
#include "music/Meter.h"
#include "platform/Haptics.h"
#include "platform/NowPlaying.h"
#include "shell/TuloConfig.h"
#include "shell/style/Color.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace music {

class Music : public QObject, public services::Music {
    Q_OBJECT
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY trackChanged)
    Q_PROPERTY(QString title READ titleText NOTIFY trackChanged)
    Q_PROPERTY(QString artist READ artistText NOTIFY trackChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(QColor artColor READ artQColor NOTIFY artChanged)
    Q_PROPERTY(bool hasArt READ hasArt NOTIFY artChanged)
    Q_PROPERTY(int line READ lineIndex NOTIFY lineChanged)
    Q_PROPERTY(QString lyricText READ lyricQText NOTIFY lineChanged)
    Q_PROPERTY(bool showsLyricStrip READ showsLyricStrip NOTIFY lineChanged)

public:
    struct Track {
        std::string title;
        std::string artist;
        std::string album;
        double duration = 0;
        std::string artURL;
        std::string app;
        std::string key() const { return artist + "|" + title; }
        bool operator==(const Track&) const = default;
    };

    // The players' bus names: Spotify's (also with an ".instanceN" suffix) comes first; every
    // other player takes the second row.
    static constexpr const char* spotify = "org.mpris.MediaPlayer2.spotify";
    static bool isSpotify(const std::string& app);

    using Image = std::optional<QImage>;
    struct Deps {
        base::Scheduler& scheduler;
        platform::NowPlaying& players;
        platform::AudioMonitor& audio;
        platform::Haptics& haptics;
        std::function<TuloConfig()> config;
        // Artwork from an https or file address, decoded off the main thread; none on failure.
        std::function<void(const std::string& url, std::function<void(Image)> done)> fetchArt;
        // The player's icon from its desktop entry; none when it has none.
        std::function<Image(const std::string& desktopEntry)> appIcon;
        // The lookup of the track's lyrics; `playerLyrics` is the second row's own text.
        std::function<void(const Track&, bool secondRow, std::optional<std::string> playerLyrics,
                           std::function<void(std::vector<LyricLine>)> done)>
            findLyrics;
    };

    explicit Music(Deps deps);
    ~Music() override;

    static Music* shared();
    static void setShared(Music* music);

    const std::optional<Track>& track() const { return track_; }
    bool playing() const { return playing_; }
    const Image& art() const { return art_; }
    Color artColor() const { return artColor_; }
    const std::vector<LyricLine>& lyrics() const { return lyrics_; }
    std::optional<std::size_t> line() const { return line_; }
    Meter& meter() { return meter_; }
    const Meter& meter() const { return meter_; }
    bool lyricClockRunning() const { return lyricTimer_.active(); }
    bool isPolling() const { return polling_; }

    double elapsed() const;
    std::optional<std::string> lyricText() const;
    std::vector<double> bars(base::WallTime at, int count) const;

    // services::Music
    bool hasTrack() const override { return track_.has_value(); }
    bool showsLyricStrip() const override;
    void poll() override;
    std::optional<LiveItem> live() const override;

    Q_INVOKABLE void playPause();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void openPlayer();

    // The artwork's colour, boosted: more saturated and at least 85 % bright; white for none.
    static Color average(const QImage& image);

    // QML readers.
    QString titleText() const;
    QString artistText() const;
    QColor artQColor() const;
    bool hasArt() const { return art_.has_value(); }
    int lineIndex() const { return line_ ? int(*line_) : -1; }
    QString lyricQText() const;

signals:
    void trackChanged();
    void playingChanged();
    void artChanged();
    void lyricsChanged();
    void lineChanged();

private:
    void read(std::optional<platform::PlayerState> state);
    void clear();
    void send(platform::MediaCommand command);
    void fetchArt(const Track& track);
    void fetchLyrics(const Track& track, std::optional<std::string> playerLyrics);
    void updateLine();
    void startLyricClock();
    void stopLyricClock();

    Deps deps_;
    std::optional<Track> track_;
    bool playing_ = false;
    Image art_;
    Color artColor_ = Color::white();
    std::vector<LyricLine> lyrics_;
    std::optional<std::size_t> line_;
    Meter meter_;
    double position_ = 0;
    double positionAt_ = 0; // monotonic seconds
    bool polling_ = false;
    base::Timer lyricTimer_;
    std::map<std::string, std::vector<LyricLine>> lyricCache_;
    std::string artFor_;
    std::string desktopEntry_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The synthetic pulse of the bars when no live levels run, at `t` seconds since 2001-01-01 UTC.
std::vector<double> syntheticBars(double t, int count);
// Bars from the meter's six levels: band i × n / count for bar i.
std::vector<double> liveBars(const Bands::Levels& levels, int count);
// The boost of an average colour: saturation × 1.3 + 0.15 (at most 1), brightness at least 0.85.
Color boosted(double red, double green, double blue);

} // namespace music
