/*
 * Sends crew requests over Qt's network manager and turns each answer into a Reply or a Board.
 * Both post and get prepare a request and pass its QNetworkReply to send, which gathers the body
 * up to maxReply and reports a status with bytes, or neither. The lambdas they give to send then
 * judge the status and run the body through the strict readers of CrewRules. The caller's function
 * is called from the reply's finished signal, not from within post or get.
 */
#include "crew/CrewWire.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace crew {

Wire::Wire(int transferTimeoutMs, QObject* parent) : QObject(parent), timeoutMs_(transferTimeoutMs) {
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void Wire::send(QNetworkReply* reply, std::function<void(std::optional<int>, const QByteArray&)> done) {
    // Shared by the two handlers below, which outlive this call.
    auto body = std::make_shared<QByteArray>();
    auto cut = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, cut] {
        if (*cut) return;
        // Asks for one byte more than the limit, so a body of exactly maxReply bytes passes and a
        // longer one shows itself.
        body->append(reply->read(maxReply + 1 - body->size()));
        if (body->size() > maxReply) {
            *cut = true;
            // abort emits finished before it returns, so the cut flag has to be set by then for
            // the handler below to see it.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, body, cut, done = std::move(done)] {
        reply->deleteLater();
        // Picks up bytes still buffered since the last readyRead. An aborted reply is closed and
        // is not read.
        if (!*cut && reply->isOpen()) body->append(reply->read(maxReply + 1 - body->size()));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP error status still brings a body; a failure below HTTP brings none.
        const bool transport = reply->error() != QNetworkReply::NoError && reply->error() < 200;
        // A status alone is not enough: a connection lost halfway through the body has a valid
        // status and still counts as no answer.
        if (*cut || body->size() > maxReply || transport || !status.isValid()) {
            done(std::nullopt, {});
            return;
        }
        done(status.toInt(), *body);
    });
}

void Wire::post(const QUrl& address, const std::string& body, std::function<void(const Posted&)> done) {
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt aborts a transfer that stalls this long, which send reports as a transport failure.
    request.setTransferTimeout(timeoutMs_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = manager_.post(request, QByteArray::fromStdString(body));
    send(reply, [done = std::move(done)](std::optional<int> status, const QByteArray& bytes) {
        // A redirect keeps its status in Posted but its body is not read; on a transport failure
        // both fields are empty.
        if (!status || (*status >= 300 && *status < 400)) {
            done(Posted{status, std::nullopt});
            return;
        }
        // The view borrows bytes for this call alone. A 404 with a readable JSON body gives both
        // status and reply, so the caller can see the error text.
        done(Posted{status,
                    readReply(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))});
    });
}

void Wire::get(const QUrl& address, std::function<void(std::optional<Board>)> done) {
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Goes past any cache, so a board is not an older stored copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = manager_.get(request);
    send(reply, [done = std::move(done)](std::optional<int> status, const QByteArray& bytes) {
        // An empty status also differs from 200, so failures and redirects take this branch too.
        if (status != 200) {
            done(std::nullopt);
            return;
        }
        done(readBoard(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    });
}

} // namespace crew
