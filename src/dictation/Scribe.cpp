/*
 * Uploads a recorded take to a speech-to-text service as a multipart form and hands back the
 * trimmed text of the reply, or nothing on failure. transcribe checks address, key and file, then
 * posts a FormBody built from head, the file and tail. The reply's bytes gather in a State shared
 * by the network handlers and the deadline timer; its cutOff flag makes a stopped request end
 * without an answer. Failed checks call done before transcribe returns, while a posted request
 * calls it from the finished handler.
 */
#include "dictation/Scribe.h"

#include "base/Text.h"

#include <QFile>
#include <QHostAddress>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <memory>

namespace dictation {

namespace {

// The form as one sequential stream: the head, the take read from its file as the upload goes,
// and the tail, so that a long take never sits in memory whole.
class FormBody final : public QIODevice {
public:
    FormBody(QByteArray head, std::unique_ptr<QFile> file, QByteArray tail, QObject* parent)
        : QIODevice(parent), head_(std::move(head)), file_(std::move(file)), tail_(std::move(tail)),
          total_(head_.size() + file_->size() + tail_.size()) {}

    bool isSequential() const override { return true; }
    // Bytes the base class has already pulled into its own buffer count as done here, so its
    // figure is added or they would drop out of the sum.
    qint64 bytesAvailable() const override { return (total_ - done_) + QIODevice::bytesAvailable(); }
    qint64 length() const { return total_; }

protected:
    // One call may cross from part to part. With a head of 300 bytes, a file of 1000 and a tail of
    // 50, reads of 512 give 512 (300 of head, 212 of file), 512, then 326, and after that -1 for
    // the end.
    qint64 readData(char* data, qint64 max) override {
        if (done_ >= total_) return -1;
        qint64 given = 0;
        while (given < max && done_ < total_) {
            const qint64 fileEnd = head_.size() + file_->size();
            qint64 n = 0;
            if (done_ < head_.size()) {
                n = std::min(max - given, qint64(head_.size()) - done_);
                std::memcpy(data + given, head_.constData() + done_, size_t(n));
            } else if (done_ < fileEnd) {
                n = file_->read(data + given, std::min(max - given, fileEnd - done_));
                if (n <= 0) return given > 0 ? given : -1; // the file shrank or failed: end short
            } else {
                n = std::min(max - given, total_ - done_);
                std::memcpy(data + given, tail_.constData() + (done_ - fileEnd), size_t(n));
            }
            given += n;
            done_ += n;
        }
        return given;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray head_;
    std::unique_ptr<QFile> file_;
    QByteArray tail_;
    // Must stay declared after the three parts: its initialiser takes their sizes from the
    // members, since the parameters have been moved from by then.
    qint64 total_ = 0;
    qint64 done_ = 0;
};

void textPart(QByteArray& out, const QByteArray& boundary, const char* name, const QByteArray& value) {
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=\"";
    out += name;
    out += "\"\r\n\r\n";
    // The blank line above ends the part's headers. The line break after the value belongs to the
    // next delimiter, not to the value.
    out += value;
    out += "\r\n";
}

// A term that fails is left out whole, never shortened or escaped.
bool termAllowed(const std::string& term) {
    if (base::text::graphemesExceed(term, Scribe::termLength)) return false;
    return term.find_first_of("<>{}[]\\") == std::string::npos;
}

} // namespace

Scribe::Scribe(base::Scheduler& scheduler, std::string base, QObject* parent)
    : QObject(parent), scheduler_(scheduler), base_(std::move(base)) {
    // A redirect is not followed, so the key header goes only to the address that was checked. The
    // 3xx status then gives no answer in readReply.
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool Scribe::allowedBase(const std::string& base) {
    const QUrl url(QString::fromStdString(base), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    const QHostAddress host(url.host());
    return host == QHostAddress(QHostAddress::LocalHost) || host == QHostAddress(QHostAddress::LocalHostIPv6);
}

bool Scribe::usableKey(const std::string& key) {
    if (key.empty() || !base::text::isValidUtf8(key)) return false;
    // The key becomes a header value, where a line break would end the header early; the other
    // control characters are refused with it.
    for (const char32_t c : base::text::toUtf32(key))
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    return true;
}

QByteArray Scribe::newBoundary() {
    return "tulo-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
}

QByteArray Scribe::head(const QByteArray& boundary, const std::vector<std::string>& terms) {
    QByteArray out;
    out.reserve(512);
    textPart(out, boundary, "model_id", "scribe_v2");
    textPart(out, boundary, "tag_audio_events", "false");
    // The limit counts terms looked at, not terms sent, so a refused term still uses up a place.
    const std::size_t n = std::min(terms.size(), termsConsidered);
    for (std::size_t i = 0; i < n; ++i)
        if (termAllowed(terms[i])) textPart(out, boundary, "keyterms", QByteArray::fromStdString(terms[i]));
    // The file part comes last and ends at its blank line, because the take's bytes follow
    // directly and tail closes the form.
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=\"file\"; filename=\"take.caf\"\r\n";
    out += "Content-Type: audio/x-caf\r\n\r\n";
    return out;
}

QByteArray Scribe::tail(const QByteArray& boundary) {
    return "\r\n--" + boundary + "--\r\n";
}

std::optional<std::string> Scribe::readReply(int status, const QByteArray& body) {
    if (status != 200 || body.isEmpty()) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue text = doc.object().value(QLatin1String("text"));
    // A missing "text" fails here too. An empty or blank one passes and gives an empty string,
    // which differs from no answer.
    if (!text.isString()) return std::nullopt;
    return base::text::trim(base::text::fromQString(text.toString()),
                            base::text::Space::whitespaceAndNewlines);
}

void Scribe::transcribe(const std::string& take, const std::string& key,
                        const std::vector<std::string>& terms, Done done) {
    auto file = std::make_unique<QFile>(QString::fromStdString(take));
    // The file is opened before its size is asked for, and a take of exactly takeLimit still goes
    // through.
    if (!allowedBase(base_) || !usableKey(key) || !file->open(QIODevice::ReadOnly) ||
        file->size() > takeLimit) {
        done(std::nullopt);
        return;
    }
    const QByteArray boundary = newBoundary();
    auto* body = new FormBody(head(boundary, terms), std::move(file), tail(boundary), this);
    body->open(QIODevice::ReadOnly);

    QUrl url(QString::fromStdString(base_));
    // A base path is kept: "/api" and "/api/" both become "/api/v1/speech-to-text".
    url.setPath(url.path().endsWith('/') ? url.path() + "v1/speech-to-text"
                                         : url.path() + "/v1/speech-to-text");
    QNetworkRequest request(url);
    request.setRawHeader("xi-api-key", QByteArray::fromStdString(key));
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeout_);
    QNetworkReply* reply = manager_.post(request, body);
    // The upload reads from the body until the reply is finished, so the reply takes it over and
    // both are freed together.
    body->setParent(reply);

    struct State {
        QByteArray bytes;
        bool cutOff = false;
        Done done;
    };
    auto state = std::make_shared<State>();
    state->done = std::move(done);
    QPointer<QNetworkReply> guarded(reply);
    // The transfer timeout watches for a stalled connection; this timer bounds the whole exchange,
    // even one that keeps trickling. The reply may be gone when it fires, hence the guarded
    // pointer.
    const auto timer = scheduler_.after(deadline, [guarded, state] {
        if (!guarded) return;
        // Set before the abort, which emits finished at once: that handler must already see the
        // flag.
        state->cutOff = true;
        guarded->abort();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, state] {
        if (state->cutOff) return;
        state->bytes += reply->readAll();
        if (state->bytes.size() > replyLimit) {
            state->cutOff = true;
            state->bytes.clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, state, timer] {
        scheduler_.cancel(timer);
        // Picks up bytes that arrived after the last readyRead. They have not been measured yet,
        // so the size is checked again below.
        if (!state->cutOff && reply->isOpen()) state->bytes += reply->readAll();
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::optional<std::string> answer;
        if (!state->cutOff && state->bytes.size() <= replyLimit && reply->error() == QNetworkReply::NoError)
            answer = readReply(code.isValid() ? code.toInt() : 0, state->bytes);
        // Deleted later because this handler runs inside the reply's own signal.
        reply->deleteLater();
        // The callback is taken out of the state before it runs, so it cannot be called twice for
        // one request.
        auto finish = std::move(state->done);
        state->done = nullptr;
        if (finish) finish(std::move(answer));
    });
}

} // namespace dictation
