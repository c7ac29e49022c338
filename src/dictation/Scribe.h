#pragma once
// Cloud transcription of one take by the ElevenLabs speech-to-text service, and the prompt for
// its API key. The request is a hand-built multipart form whose file part streams the take from
// its file; the reply's "text" is the answer. Nothing here is logged: not the key, the audio or
// the text. Main thread only.
#include "base/Scheduler.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dictation {

class Scribe final : public QObject {
public:
    using Done = std::function<void(std::optional<std::string>)>;

    static constexpr const char* apiHost = "https://api.elevenlabs.io";
    static constexpr int transferTimeout = 12000;                      // ms without progress
    static constexpr double deadline = 120;                            // s for the whole request
    static constexpr std::int64_t takeLimit = std::int64_t{100} << 20; // about 50 minutes of audio
    static constexpr std::int64_t replyLimit = std::int64_t{1} << 20;
    static constexpr std::size_t termsConsidered = 50;
    static constexpr std::size_t termLength = 50;

    // `base` is the service's address: https, or http to 127.0.0.1 or ::1 only; any other
    // address sends nothing.
    Scribe(base::Scheduler& scheduler, std::string base, QObject* parent = nullptr);

    // Sends the take at `take`; `done` runs exactly once on this thread, with the trimmed text
    // or nothing. An unreadable take, a take over the limit, a bad address or a key that cannot
    // travel in a header answer nothing before this returns.
    void transcribe(const std::string& take, const std::string& key, const std::vector<std::string>& terms,
                    Done done);

    // The form's bytes before and after the take's.
    static QByteArray head(const QByteArray& boundary, const std::vector<std::string>& terms);
    static QByteArray tail(const QByteArray& boundary);
    // "tulo-" and a fresh upper-case UUID.
    static QByteArray newBoundary();
    // The answer of a reply: the trimmed "text" of a JSON object for status 200, else nothing.
    static std::optional<std::string> readReply(int status, const QByteArray& body);
    static bool allowedBase(const std::string& base);
    static bool usableKey(const std::string& key);

    // For tests: a shorter stall time-out.
    void setTransferTimeoutForTesting(int ms) { transferTimeout_ = ms; }

private:
    base::Scheduler& scheduler_;
    std::string base_;
    int transferTimeout_ = transferTimeout;
    QNetworkAccessManager manager_;
};

} // namespace dictation
