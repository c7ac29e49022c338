/*
 * Runs one lyrics search as a chain of web requests, each started from the callback of the one
 * before. A shared search record carries the remaining addresses and the plain text kept so far
 * from step to step. The first synced text ends the chain; when the addresses run out, the kept
 * plain text is spread over the track instead. A failed request gives an empty candidate list, so
 * the chain simply moves on to its next address.
 */
#include "music/LyricsFinder.h"

#include "base/Json.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <memory>

namespace music {

LyricsFinder::LyricsFinder(std::string base, int timeoutMs, QObject* parent)
    : QObject(parent), base_(std::move(base)), timeoutMs_(timeoutMs) {}

void LyricsFinder::fetch(const std::optional<std::string>& url,
                         std::function<void(std::vector<LyricCandidate>)> done) {
    // Strict parsing rejects a malformed address instead of repairing it. With no usable address,
    // `done` runs before this call returns, so callers must be ready for that.
    const QUrl address = url ? QUrl(QString::fromStdString(*url), QUrl::StrictMode) : QUrl();
    if (!address.isValid() || address.isEmpty()) {
        done({});
        return;
    }
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", userAgent);
    // A redirect may only stay on the service's own scheme, host and port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = manager_.get(request);
    // Shared by the two handlers below: the body arrives in pieces, and the second handler needs
    // everything the first one gathered.
    auto body = std::make_shared<QByteArray>();
    auto tooLong = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLong] {
        body->append(reply->readAll());
        // Checked after each piece, so an oversized reply is cut off at about 2 MiB and not held
        // whole. The flag is set before the abort because aborting itself emits `finished`, whose
        // handler reads it.
        if (body->size() > maxReply) {
            *tooLong = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, body, tooLong, done = std::move(done)] {
        reply->deleteLater();
        // Picks up bytes that had no `readyRead` of their own; an aborted reply is closed and must
        // not be read.
        if (!*tooLong && reply->isOpen()) body->append(reply->readAll());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The size is tested again because the last read may have passed the limit. The status is
        // invalid when no HTTP answer came, and anything but 200 counts as nothing found.
        if (*tooLong || body->size() > maxReply || reply->error() != QNetworkReply::NoError ||
            !status.isValid() || status.toInt() != 200) {
            done({});
            return;
        }
        const auto json = base::json::parse(std::string_view(body->constData(), std::size_t(body->size())));
        done(json ? Lyrics::candidates(*json) : std::vector<LyricCandidate>{});
    });
}

namespace {

// State of one search, shared by its callbacks. `held` is the first plain text found, and `next`
// indexes the retry to send next.
struct Search {
    double duration = 0;
    bool secondRow = false;
    std::optional<std::string> playerLyrics;
    std::string held;
    std::vector<std::optional<std::string>> retries;
    std::size_t next = 0;
    LyricsFinder::Done done;
};

} // namespace

void LyricsFinder::find(const std::string& title, const std::string& artist, const std::string& album,
                        double duration, bool secondRow, std::optional<std::string> playerLyrics, Done done) {
    auto s = std::make_shared<Search>();
    s->duration = duration;
    s->secondRow = secondRow;
    s->playerLyrics = std::move(playerLyrics);
    s->done = std::move(done);
    const std::string cleaned = Lyrics::clean(title);
    const std::string main = Lyrics::mainArtist(artist);
    // The repeated exact lookup is only queued when cleaning changed the title. The searches
    // follow from narrow to broad: separate title and artist, then both as one query.
    if (cleaned != title) s->retries.push_back(Lyrics::lookupURL(base_, cleaned, main, "", duration));
    s->retries.push_back(Lyrics::searchURL(base_, cleaned, main));
    s->retries.push_back(Lyrics::searchURL(base_, cleaned + " " + main));

    QPointer<LyricsFinder> self(this);
    // The step captures the pointer that holds it, so it stays alive between requests and can run
    // itself again.
    auto retry = std::make_shared<std::function<void()>>();
    *retry = [self, s, retry] {
        // Kept in locals: clearing `retry` below destroys this closure's own copies.
        const auto search = s;
        const auto step = retry;
        if (!self) return;
        if (search->next >= search->retries.size()) {
            // The player's own text counts only when no request left any plain text behind.
            if (search->held.empty() && search->secondRow && search->playerLyrics)
                search->held = *search->playerLyrics;
            auto done = std::move(search->done);
            *step = nullptr; // breaks the cycle through the captured pointer
            done(Lyrics::spread(search->held, search->duration));
            return;
        }
        // The index moves on before the request starts, because `fetch` may answer at once and
        // re-enter this step.
        const auto url = search->retries[search->next++];
        self->fetch(url, [s = search, retry = step](std::vector<LyricCandidate> found) {
            const auto choice = Lyrics::best(found, s->duration);
            if (choice && !choice->synced.empty()) {
                auto done = std::move(s->done);
                *retry = nullptr;
                done(Lyrics::parse(choice->synced));
                return;
            }
            // Earlier addresses are the closer match, so plain text already held is not replaced
            // by a later find.
            if (choice && s->held.empty()) s->held = choice->plain;
            (*retry)();
        });
    };
    fetch(Lyrics::lookupURL(base_, title, artist, album, duration),
          [s, retry](std::vector<LyricCandidate> found) {
              // The exact lookup already carries the duration in its address, so its first
              // candidate is taken without the choice by length that the searches go through.
              if (!found.empty() && !found.front().synced.empty()) {
                  auto done = std::move(s->done);
                  *retry = nullptr;
                  done(Lyrics::parse(found.front().synced));
                  return;
              }
              if (!found.empty()) s->held = found.front().plain;
              (*retry)();
          });
}

} // namespace music
