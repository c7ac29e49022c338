#pragma once
// Finds a track's lyrics at the synced-lyrics service: the exact track first, then the cleaned
// title with the main artist, synced text before plain, plain text spread over the song, and
// for the second player row the player's own text as the last resort. Requests go one after
// another on the main thread's network manager and never block it; the answer always comes,
// possibly empty.
#include "music/Lyrics.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace music {

class LyricsFinder : public QObject {
    Q_OBJECT
public:
    static constexpr const char* host = "https://lrclib.net";
    static constexpr const char* userAgent = "Tulo (macOS notch app)";
    static constexpr int maxReply = 2 * 1024 * 1024;

    // `base`: scheme and host of the service (tests pass a loopback one).
    explicit LyricsFinder(std::string base, int timeoutMs = 8000, QObject* parent = nullptr);

    using Done = std::function<void(std::vector<LyricLine>)>;
    // `playerLyrics`: the player's own untimed text, tried for the second row when the service
    // had none.
    void find(const std::string& title, const std::string& artist, const std::string& album, double duration,
              bool secondRow, std::optional<std::string> playerLyrics, Done done);
    // One request's candidates; none for no address or any failure.
    void fetch(const std::optional<std::string>& url, std::function<void(std::vector<LyricCandidate>)> done);

private:
    std::string base_;
    int timeoutMs_;
    QNetworkAccessManager manager_;
};

} // namespace music
