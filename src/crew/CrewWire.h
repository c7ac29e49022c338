#pragma once
// The crew web API's transport: one POST with a JSON body whose reply is read as a crew reply,
// and one GET whose reply is read as a board. On the main thread's QNetworkAccessManager, so
// the waits never block it; each answer comes back once, on the main thread.
//
// No redirect is ever followed (a 3xx is no reply), replies past 1 MB are cut off and count as
// none, and the only header set is the POST's content type: the token travels in the body.
#include "crew/CrewRules.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

namespace crew {

class Wire : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 15000;
    static constexpr qint64 maxReply = 1024 * 1024;

    // What a POST brought: the HTTP status when an answer came, and the reply when its body reads.
    struct Posted {
        std::optional<int> status;
        std::optional<Reply> reply;
    };

    explicit Wire(int transferTimeoutMs = defaultTimeoutMs, QObject* parent = nullptr);

    // Any HTTP status: the body decides (a transport failure, a 3xx or an unreadable body give no reply).
    void post(const QUrl& address, const std::string& body, std::function<void(const Posted&)> done);
    // Status 200 and a board that reads, else none.
    void get(const QUrl& address, std::function<void(std::optional<Board>)> done);

private:
    // The body of a reply that came, with its status; none on a transport failure or a cut.
    void send(QNetworkReply* reply, std::function<void(std::optional<int>, const QByteArray&)> done);

    int timeoutMs_;
    QNetworkAccessManager manager_;
};

} // namespace crew
