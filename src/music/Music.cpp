/*
 * Turns the polled state of the player into the current track, lyric line, artwork and colour, and
 * works out the bar heights. Each reply goes through `read`, which compares it with what is held
 * and signals the differences; a new artist and title also start the artwork and lyrics lookups.
 * Those answer later through callbacks that check that this object still exists and which song
 * they belong to. Between replies the position is extrapolated from the monotonic clock, and a
 * repeating timer moves the lyric line along.
 */
#include "music/Music.h"

#include "base/Text.h"

#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace music {
namespace {

Music* sharedMusic = nullptr;

QString qt(const std::string& s) {
    return QString::fromStdString(s);
}

// Only a secure download or a local file: an http address is never fetched.
bool fetchable(const std::string& url) {
    // QUrl lower-cases the scheme, so "HTTPS:" would pass the first test; the prefix test on the
    // raw text also demands lower case.
    const QUrl u(qt(url), QUrl::StrictMode);
    return u.isValid() && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("file")) &&
           (url.rfind("https:", 0) == 0 || url.rfind("file:", 0) == 0);
}

} // namespace

bool Music::isSpotify(const std::string& app) {
    const std::string name = spotify;
    // The dot matters: "org.mpris.MediaPlayer2.spotify.instance7" matches, while a name that
    // merely continues, such as "org.mpris.MediaPlayer2.spotifyd", does not.
    return app == name || app.rfind(name + ".instance", 0) == 0;
}

Music::Music(Deps deps)
    : deps_(std::move(deps)), meter_(deps_.audio), positionAt_(deps_.scheduler.monotonic()) {
    lyricTimer_.bind(deps_.scheduler);
}

Music::~Music() {
    *alive_ = false;
    // An instance that has already been replaced must not unset its successor.
    if (sharedMusic == this) sharedMusic = nullptr;
}

Music* Music::shared() {
    return sharedMusic;
}

void Music::setShared(Music* music) {
    sharedMusic = music;
}

void Music::poll() {
    // One read at a time: a poll is skipped until the reply to the last one has cleared
    // `polling_`.
    if (!deps_.config().music || polling_) return;
    polling_ = true;
    std::weak_ptr<bool> alive = alive_;
    deps_.players.read([this, alive](std::optional<platform::PlayerState> state) {
        if (alive.lock()) read(std::move(state));
    });
}

void Music::read(std::optional<platform::PlayerState> state) {
    polling_ = false;
    if (!state || state->status == "Stopped") {
        clear();
        return;
    }
    Track next{state->title, state->artist, state->album, state->length, state->artUrl, state->app};
    const bool nowPlaying = state->status == "Playing";
    // Must be worked out before `track_` is replaced. The key is artist and title only, so a
    // corrected length or artwork address signals a changed track but does not load lyrics and
    // artwork again.
    const bool sameKey = track_ && track_->key() == next.key();
    if (!track_ || *track_ != next) {
        track_ = next;
        emit trackChanged();
    }
    if (playing_ != nowPlaying) {
        playing_ = nowPlaying;
        emit playingChanged();
    }
    // Position and clock time are stored together, as `elapsed` adds the time passed since this
    // pair.
    position_ = std::isfinite(state->position) ? state->position : 0;
    positionAt_ = deps_.scheduler.monotonic();
    // Set before `fetchArt`, which looks up the fallback icon by it.
    desktopEntry_ = state->desktopEntry;
    if (!sameKey) {
        // An empty result is cached as well, so a song without lyrics is not searched again on
        // each return.
        const auto cached = lyricCache_.find(next.key());
        lyrics_ = cached != lyricCache_.end() ? cached->second : std::vector<LyricLine>{};
        emit lyricsChanged();
        if (line_) {
            line_.reset();
            emit lineChanged();
        }
        fetchArt(next);
        if (cached == lyricCache_.end()) fetchLyrics(next, state->lyrics);
    }
    updateLine();
    if (playing_)
        startLyricClock();
    else
        stopLyricClock();
    meter_.want(playing_ && deps_.config().liveAudio);
}

void Music::clear() {
    polling_ = false;
    // A meter whose start raced the last reply may run with nothing shown.
    if (meter_.busy()) meter_.stop();
    // With nothing shown, repeated polls without a player end here and send no signals.
    if (!track_ && !playing_) return;
    track_.reset();
    playing_ = false;
    lyrics_.clear();
    line_.reset();
    art_.reset();
    stopLyricClock();
    // Signals go out only after all the fields above are cleared, so a slot that reads several of
    // them sees no half-cleared track.
    emit trackChanged();
    emit playingChanged();
    emit lyricsChanged();
    emit lineChanged();
    emit artChanged();
}

void Music::send(platform::MediaCommand command) {
    if (!track_) return;
    deps_.haptics.perform(platform::Haptic::generic);
    std::weak_ptr<bool> alive = alive_;
    deps_.players.send(track_->app, command, [this, alive] {
        if (!alive.lock()) return;
        // Waits a quarter of a second before polling so that the player has time to take up the
        // command. The object may go away during either wait, hence both checks.
        deps_.scheduler.after(0.25, [this, alive] {
            if (alive.lock()) poll();
        });
    });
}

void Music::playPause() {
    send(platform::MediaCommand::playPause);
}

void Music::next() {
    send(platform::MediaCommand::next);
}

void Music::previous() {
    send(platform::MediaCommand::previous);
}

void Music::openPlayer() {
    if (track_) deps_.players.raise(track_->app);
}

void Music::fetchArt(const Track& track) {
    // Remembers which song the artwork is wanted for. After a skip from A to B, a late picture for
    // A still carries A's key and is ignored.
    artFor_ = track.key();
    if (fetchable(track.artURL) && deps_.fetchArt) {
        std::weak_ptr<bool> alive = alive_;
        deps_.fetchArt(track.artURL, [this, alive, key = track.key()](Image image) {
            if (!alive.lock() || artFor_ != key || !image || image->isNull()) return;
            art_ = std::move(image);
            artColor_ = average(*art_);
            emit artChanged();
        });
        return;
    }
    art_ = deps_.appIcon && !desktopEntry_.empty() ? deps_.appIcon(desktopEntry_) : std::nullopt;
    // A null image counts as none, so `hasArt` is not true for a picture that cannot be drawn.
    if (art_ && art_->isNull()) art_.reset();
    artColor_ = Color::white();
    emit artChanged();
}

void Music::fetchLyrics(const Track& track, std::optional<std::string> playerLyrics) {
    if (!deps_.config().lyrics || !deps_.findLyrics) return;
    std::weak_ptr<bool> alive = alive_;
    deps_.findLyrics(track, !isSpotify(track.app), std::move(playerLyrics),
                     [this, alive, key = track.key()](std::vector<LyricLine> lines) {
                         if (!alive.lock()) return;
                         // Stored under the key it was asked for, even when another song plays by
                         // now, so going back finds it. Only the song still current takes the
                         // lines over.
                         lyricCache_[key] = lines;
                         if (!track_ || track_->key() != key) return;
                         lyrics_ = std::move(lines);
                         emit lyricsChanged();
                         updateLine();
                     });
}

double Music::elapsed() const {
    // Read at 40 s when the clock stood at 100, a playing track is at 40.6 s when the clock shows
    // 100.6; a paused one stays at 40.
    return position_ + (playing_ ? deps_.scheduler.monotonic() - positionAt_ : 0.0);
}

void Music::updateLine() {
    // Looks 0.25 s ahead: a line stamped 10.0 is current from 9.75. With ticks 0.2 s apart it
    // normally appears slightly early, not late.
    const auto index = Lyrics::index(lyrics_, elapsed() + 0.25);
    if (index != line_) {
        line_ = index;
        emit lineChanged();
    }
    // Lyrics that arrive in mid-song start the clock here, without waiting for the next poll.
    if (!lyricTimer_.active() && playing_ && !lyrics_.empty()) startLyricClock();
}

void Music::startLyricClock() {
    if (lyricTimer_.active() || lyrics_.empty()) return;
    lyricTimer_.startRepeating(0.2, [this] { updateLine(); });
}

void Music::stopLyricClock() {
    lyricTimer_.cancel();
}

std::optional<std::string> Music::lyricText() const {
    // The index can briefly belong to the previous lyrics while `lyricsChanged` is being
    // delivered, so it is checked against the size. A line with empty text gives none, which also
    // hides the strip.
    if (!line_ || *line_ >= lyrics_.size() || lyrics_[*line_].text.empty()) return std::nullopt;
    return lyrics_[*line_].text;
}

bool Music::showsLyricStrip() const {
    const TuloConfig c = deps_.config();
    return c.music && c.lyrics && playing_ && lyricText().has_value();
}

std::optional<LiveItem> Music::live() const {
    if (!deps_.config().music || !track_ || !playing_) return std::nullopt;
    // The method is const, but the item's actions are not. They hold a plain pointer, so they may
    // run only while this object exists.
    auto* self = const_cast<Music*>(this);
    return LiveItem(
        "music", "music.note", artColor_, track_->title, track_->artist, std::nullopt, false,
        LivePriority::music, [self] { self->openPlayer(); }, [self] { self->playPause(); });
}

std::vector<double> Music::bars(base::WallTime at, int count) const {
    if (count <= 0) return {};
    if (meter_.isLive()) return liveBars(meter_.read(), count);
    // 978307200 is the number of seconds from 1970 to 2001-01-01 UTC, the origin `syntheticBars`
    // counts from.
    const double t = std::chrono::duration<double>(at.time_since_epoch()).count() - 978307200.0;
    return syntheticBars(t, count);
}

std::vector<double> liveBars(const Bands::Levels& levels, int count) {
    std::vector<double> out;
    if (count <= 0) return out;
    const int n = int(levels.size());
    out.reserve(std::size_t(count));
    // With six bands, four bars take bands 0, 1, 3 and 4, and twelve bars show each band twice.
    // The wide product keeps i × n from overflowing.
    for (int i = 0; i < count; ++i)
        out.push_back(double(levels[std::size_t(std::min(int((long long)i * n / count), n - 1))]));
    return out;
}

namespace {

// Seconds since 2001 make arguments of about 10^10 radians, where the sine takes its slow path.
// So t is split into whole seconds and the rest: each term's phase at the whole second is found
// once a second, and the frames in between take sines of small arguments only. The beat needs
// none: 4π times a whole number of seconds is a whole number of turns.
struct Phases {
    // NaN equals nothing, so the first call finds a different second and fills the list.
    double second = std::nan("");
    std::vector<std::array<double, 2>> at; // per bar: both terms' phase at `second`
};

const std::array<double, 2>& phaseAt(Phases& p, double second, int i) {
    const double turn = 2 * std::numbers::pi;
    if (!(p.second == second)) {
        p.second = second;
        p.at.clear();
    }
    // Adds only the bars not yet known for this second. The reference returned lasts until the
    // list next grows or is cleared, so use it before asking for another bar.
    while (int(p.at.size()) <= i) {
        const int k = int(p.at.size());
        p.at.push_back(
            {std::fmod(second * (1.7 * k + 3.1), turn), std::fmod(second * (2.9 * k + 7.3), turn)});
    }
    return p.at[std::size_t(i)];
}

} // namespace

std::vector<double> syntheticBars(double t, int count) {
    std::vector<double> out;
    if (count <= 0) return out;
    out.reserve(std::size_t(count));
    // Each thread keeps its own phases, so no lock is needed.
    thread_local Phases phases;
    const double second = std::floor(t);
    const double rest = t - second;
    // Two beats a second: the sine is positive for `rest` from 0 to 0.25 and from 0.5 to 0.75,
    // with peaks at 0.125 and 0.625. The sixth power sharpens them, as half the height becomes
    // about 0.016.
    const double up = std::max(std::sin(4 * std::numbers::pi * rest), 0.0);
    const double beat = up * up * up * up * up * up;
    for (int i = 0; i < count; ++i) {
        const auto& phase = phaseAt(phases, second, i);
        const double w = i < 2 ? 0.55 : 0.25;
        // The three moving parts reach at most 0.55 + 0.35 + 0.2, so the first two bars could come
        // to 1.22 and need the cap below. The others stay within 0.92, and no bar falls below
        // 0.12.
        const double v = 0.12 + w * beat +
                         0.35 * (std::sin(1.3 * i + phase[0] + rest * (1.7 * i + 3.1)) + 1) / 2 +
                         0.2 * (std::sin(phase[1] + rest * (2.9 * i + 7.3) + i) + 1) / 2;
        out.push_back(std::min(v, 1.0));
    }
    return out;
}

Color boosted(double red, double green, double blue) {
    const double hi = std::max({red, green, blue});
    const double lo = std::min({red, green, blue});
    const double delta = hi - lo;
    double hue = 0; // in sixths of the circle; grey has hue 0
    if (delta > 0) {
        if (hi == red)
            hue = std::fmod((green - blue) / delta + 6, 6);
        else if (hi == green)
            hue = (blue - red) / delta + 2;
        else
            hue = (red - green) / delta + 4;
    }
    const double saturation = hi > 0 ? delta / hi : 0;
    // The fixed 0.15 tints even grey, whose hue of 0 is red: grey 0.5 becomes 0.85, 0.7225,
    // 0.7225. Black gives the same colour, because its brightness is raised to 0.85 as well.
    const double s = std::min(saturation * 1.3 + 0.15, 1.0);
    const double v = std::max(hi, 0.85);
    const double c = v * s;
    const double x = c * (1 - std::abs(std::fmod(hue, 2) - 1));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    // The whole part of the hue picks the sixth of the circle: `c` goes to the strongest channel,
    // `x` to the middle one, and `m` then lifts all three to the wanted brightness.
    switch (int(hue) % 6) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    return Color{r + m, g + m, b + m, 1};
}

Color Music::average(const QImage& image) {
    if (image.isNull()) return Color::white();
    // Averaged as premultiplied pixels over a clear background, as one scaled pixel would be.
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    double sums[3] = {0, 0, 0};
    for (int y = 0; y < pixels.height(); ++y) {
        // Rows may be padded, so each is reached by its own start and not by counting on from the
        // last.
        const uchar* row = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x)
            for (int k = 0; k < 3; ++k)
                sums[k] += row[4 * x + k];
    }
    const double count = double(pixels.width()) * pixels.height();
    // Rounded to a whole byte, as a real pixel would store it. One opaque red and one clear pixel
    // sum to 255, the mean 127.5 becomes 128, and red is 128 / 255, about 0.502, before the boost.
    const auto byte = [&](int k) { return std::round(sums[k] / count) / 255.0; };
    return boosted(byte(0), byte(1), byte(2));
}

QString Music::titleText() const {
    return track_ ? qt(track_->title) : QString();
}

QString Music::artistText() const {
    return track_ ? qt(track_->artist) : QString();
}

QColor Music::artQColor() const {
    return QColor::fromRgbF(float(artColor_.r), float(artColor_.g), float(artColor_.b), float(artColor_.a));
}

QString Music::lyricQText() const {
    const auto t = lyricText();
    return t ? qt(*t) : QString();
}

} // namespace music
