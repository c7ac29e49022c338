/*
 * Sends a screenshot and a prompt to the Messages API and hands the answer back to a waiting
 * worker thread. On the worker, explain checks key, picture and base address, fills an Exchange,
 * queues send onto the object's thread and sleeps. There send posts the request and gathers the
 * reply, and finish wakes the worker, which reads the result through readReply. The Exchange is
 * shared by both threads, and the destructor ends those still waiting.
 */
#include "ai/ClaudeAPI.h"

#include "ai/Brain.h"
#include "ai/KeyDialog.h"
#include "ai/Shell.h"
#include "base/Json.h"
#include "base/RegularFile.h"
#include "base/Scheduler.h"
#include "base/Text.h"
#include "shell/Secrets.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

// One request's meeting point between the worker that waits and the thread that talks to the
// network: the reply's bytes and status, each in a box of its own, and the signal that it ended.
struct ClaudeAPI::Exchange {
    std::string key;
    std::string body;
    Shell::Box reply{replyCap};
    Shell::Box status;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool failed = false; // cut off at the deadline or the cap

    // The first call wins, so a reply that ends after the destructor has closed the exchange
    // changes nothing. Setting done under the lock keeps the waiting worker from missing the
    // signal.
    void finish(int code, bool cutOff) {
        std::lock_guard guard(lock);
        if (done) return;
        status.add(std::to_string(code));
        failed = failed || cutOff;
        done = true;
        ended.notify_all();
    }
};

ClaudeAPI::ClaudeAPI(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), manager_(), keys_(deps_.defaults, deps_.say, this) {
    // A redirect comes back as the reply instead of being followed, so the key header isn't sent
    // on to another address.
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ClaudeAPI::~ClaudeAPI() {
    // The dialog was made with keys_, a member destroyed after this body, so it has to go first.
    if (dialog_) delete dialog_.data();
    std::lock_guard guard(pendingLock_);
    // Set under the lock that explain takes to register: a worker is either in pending_ already
    // and is woken here, or sees closing_ and gives up before it waits.
    closing_ = true;
    for (const auto& weak : pending_)
        if (auto exchange = weak.lock()) exchange->finish(0, true);
    pending_.clear();
}

bool ClaudeAPI::allowedBase(const std::string& base) {
    const QUrl url(QString::fromStdString(base), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    const QHostAddress host(url.host());
    return host == QHostAddress(QHostAddress::LocalHost) || host == QHostAddress(QHostAddress::LocalHostIPv6);
}

std::string ClaudeAPI::body(const std::string& png, const std::string& prompt) {
    // fromRawData borrows the bytes, which is enough because toBase64 makes its own string. A full
    // 20 MiB picture grows to 27,962,028 characters.
    const QByteArray data =
        QByteArray::fromRawData(png.data(), static_cast<qsizetype>(png.size())).toBase64();
    base::json::Json source = base::json::Json::object();
    source["type"] = "base64";
    source["media_type"] = "image/png";
    source["data"] = std::string(data.constData(), static_cast<std::size_t>(data.size()));
    base::json::Json image = base::json::Json::object();
    image["type"] = "image";
    image["source"] = std::move(source);
    base::json::Json text = base::json::Json::object();
    text["type"] = "text";
    text["text"] = prompt;
    base::json::Json message = base::json::Json::object();
    message["role"] = "user";
    message["content"] = base::json::Json::array({std::move(image), std::move(text)});
    base::json::Json request = base::json::Json::object();
    request["model"] = model;
    request["max_tokens"] = 600;
    request["system"] = Brain::instructions;
    request["messages"] = base::json::Json::array({std::move(message)});
    return base::json::dump(request);
}

// Text wins over the status, so 401 and the error message count only when no text was found. Texts
// "A" and "B" with a textless block between them give "A\nB"; an error message "Overloaded" gives
// "Claude couldn't answer: Overloaded". A body that isn't a JSON object gives noAnswer whatever
// the status.
std::string ClaudeAPI::readReply(const std::string& body, int status) {
    const auto parsed = base::json::parse(body);
    if (!parsed || !parsed->is_object()) return noAnswer;
    if (const auto* content = base::json::member(*parsed, "content");
        content != nullptr && content->is_array()) {
        std::string joined;
        bool first = true;
        for (const auto& block : *content) {
            if (!block.is_object()) continue;
            const auto text = base::json::textAt(block, "text");
            if (!text) continue;
            if (!first) joined += "\n";
            joined += *text;
            first = false;
        }
        std::string answer = base::text::trim(joined, base::text::Space::whitespaceAndNewlines);
        if (!answer.empty()) return answer;
    }
    if (status == 401) return refused;
    if (const auto* error = base::json::member(*parsed, "error"); error != nullptr && error->is_object()) {
        if (auto message = base::json::textAt(*error, "message")) return couldNot + *message;
    }
    return std::string(couldNot) + "no answer";
}

std::string ClaudeAPI::explain(const std::string& image, const std::string& prompt) {
    // Waiting here on the network's own thread could never end.
    if (QThread::currentThread() == thread()) return noAnswer;
    const auto key = Secrets::get(Secrets::anthropic).result();
    if (!key || key->empty()) return noKey;
    // A control character would end the header early and add lines of its own.
    if (std::any_of(key->begin(), key->end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return refused;
    const auto picture = base::RegularFile::read(image, pictureCap);
    if (picture.status != base::RegularFile::Status::ok) return unreadable;
    if (!allowedBase(deps_.base)) return noAnswer;

    auto exchange = std::make_shared<Exchange>();
    exchange->key = *key;
    exchange->body = body(picture.bytes, prompt);
    {
        std::lock_guard pending(pendingLock_);
        if (closing_) return noAnswer;
        // The list holds weak pointers, so entries of finished requests stay behind until the next
        // request sweeps them out.
        std::erase_if(pending_, [](const auto& weak) { return weak.expired(); });
        pending_.push_back(exchange);
    }
    // manager_ has to be used on the object's own thread, so the call is queued there. The
    // lambda's shared pointer keeps the exchange alive even if this worker stops waiting.
    QMetaObject::invokeMethod(
        this, [this, exchange] { send(exchange); }, Qt::QueuedConnection);

    // The deadline runs on the scheduler, which aborts the request; this longer wait only guards
    // against an event loop that has stopped (the app quitting).
    std::unique_lock guard(exchange->lock);
    // Waits up to 65 + 15 = 80 seconds. The predicate covers a finish that came before the wait
    // began, as well as wake-ups without a signal.
    const bool ended = exchange->ended.wait_for(guard, std::chrono::duration<double>(deadline + 15),
                                                [&] { return exchange->done; });
    if (!ended || exchange->failed) return noAnswer;
    guard.unlock();
    int status = 0;
    try {
        status = std::stoi(exchange->status.text());
    } catch (...) {
        status = 0;
    }
    return readReply(exchange->reply.bytes(), status);
}

void ClaudeAPI::send(const std::shared_ptr<Exchange>& exchange) {
    QUrl url(QString::fromStdString(deps_.base));
    // A base path of "/proxy" gives "/proxy/v1/messages"; "/" gives "/v1/messages" without a
    // doubled slash.
    url.setPath(url.path().endsWith('/') ? url.path() + "v1/messages" : url.path() + "/v1/messages");
    QNetworkRequest request(url);
    request.setRawHeader("x-api-key", QByteArray::fromStdString(exchange->key));
    request.setRawHeader("anthropic-version", "2023-06-01");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(static_cast<int>(transferTimeout * 1000));
    QNetworkReply* reply = manager_.post(request, QByteArray::fromStdString(exchange->body));
    exchange->key.clear();
    exchange->body.clear();

    QPointer<QNetworkReply> guarded(reply);
    auto cutOff = std::make_shared<bool>(false);
    const auto timer = deps_.scheduler.after(deadline, [guarded, cutOff] {
        if (!guarded) return;
        *cutOff = true;
        // The flag is set before this call because abort can emit finished before it returns, and
        // that handler reads the flag.
        guarded->abort();
    });
    // Runs for each readyRead and once more at the end for leftover bytes. Going over replyCap
    // aborts the request, and the worker then gets noAnswer instead of a cut-off reply.
    const auto take = [reply, exchange, cutOff] {
        if (!reply->isOpen()) return;
        const QByteArray bytes = reply->readAll();
        exchange->reply.add(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (exchange->reply.overflowed() && !*cutOff) {
            *cutOff = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::readyRead, reply, take);
    connect(reply, &QNetworkReply::finished, this, [this, reply, exchange, cutOff, timer, take] {
        deps_.scheduler.cancel(timer);
        if (!*cutOff) take();
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        exchange->finish(code.isValid() ? code.toInt() : 0, *cutOff);
        // The reply is still emitting its signal here, so it is deleted later from the event loop.
        reply->deleteLater();
    });
}

void ClaudeAPI::keyPrompt() {
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    KeyPromptModel::hasKey().then(this, [this](bool hasKey) {
        // The key check finishes later, so two quick calls can both get past the first test; this
        // one keeps the second from opening another dialog.
        if (dialog_) return;
        dialog_ = new KeyDialog(keys_, hasKey, deps_.console);
        dialog_->open();
        dialog_->raise();
        dialog_->activateWindow();
        dialog_->field()->setFocus(Qt::ActiveWindowFocusReason);
    });
}
