/*
 * Checks the update feed on a timer or on request, offers a newer build and installs it. Control
 * runs from check() through found() to the alert, whose button calls install(); download() then
 * fetches the package and after it the signature, and a worker runs update::install(). Each
 * address, redirects included, passes allowed(). From install() on, failures end in fail(), which
 * clears installing_ and hands the download to the browser. The network and the members stay on
 * the main thread, and the worker works on copies.
 */
#include "update/Updates.h"

#include "base/Log.h"
#include "base/Paths.h"
#include "island/Hub.h"
#include "shell/style/Look.h"
#include "update/UpdateRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>
#include <unistd.h>

namespace update {

Updates::Updates(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {
    first_.bind(d_.scheduler);
    repeat_.bind(d_.scheduler);
    // With this policy Qt holds each redirect until the reply is told to go on, which is what the
    // handler in get() does.
    network_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

Updates::~Updates() = default;

// Accepts https to any host, and plain http only when the caller permits it and the host is a
// loopback IP address. QHostAddress looks up no names, so http to "localhost" is refused. A
// relative address or one without a host gives nothing.
std::optional<QUrl> Updates::allowed(const QString& text, bool loopbackHttp) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() == QLatin1String("https")) return url;
    const QHostAddress host(url.host());
    if (loopbackHttp && url.scheme() == QLatin1String("http") && host.isLoopback()) return url;
    return std::nullopt;
}

// The user's address wins when it passes the rules. One that does not pass is skipped without a
// word, and the built-in address, held to the same rules, takes its place.
std::optional<QUrl> Updates::feed() const {
    if (const auto user = d_.defaults.text(addressKey))
        if (auto url = allowed(QString::fromStdString(*user), d_.loopbackHttp)) return url;
    return allowed(QString::fromStdString(d_.builtAddress), d_.loopbackHttp);
}

void Updates::start() {
    // Both timers ask for an automatic check, so dueForCheck() still decides: a restart soon after
    // a check does not ask the feed again.
    first_.start(firstCheckDelay, [this] { check(false); });
    repeat_.startRepeating(checkInterval, [this] { check(false); });
}

QNetworkReply* Updates::get(const QUrl& url) {
    QNetworkRequest request(url);
    // The cache is neither read nor written, so a stored feed cannot hide a new build and a large
    // package is not kept a second time.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(transferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString("Tulo/" + d_.version));
    QNetworkReply* reply = network_.get(request);
    // A redirect is followed only to an address we would fetch from ourselves.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& to) {
        if (allowed(to.toString(QUrl::FullyEncoded), d_.loopbackHttp))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    return reply;
}

void Updates::check(bool manual) {
    const std::optional<QUrl> address = feed();
    if (!address) {
        if (manual) d_.hub.say("Tulo " + d_.version, "This build has no update address.", "info.circle");
        return;
    }
    const base::WallTime now = d_.scheduler.now();
    if (!dueForCheck(manual, d_.defaults.date(lastCheckKey), now)) return;
    // Noted before the request goes out, so a check that fails also counts and the next automatic
    // one waits the full interval. A manual check moves this time too.
    d_.defaults.setDate(lastCheckKey, now);
    QNetworkReply* reply = get(*address);
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        // Reads at most one byte past the cap. That byte is enough to tell a feed that is too
        // large from one that fits exactly, and memory use stays bounded.
        body->append(reply->read(qint64(feedCap) + 1 - body->size()));
        if (body->size() > qsizetype(feedCap)) reply->abort();
    });
    // An aborted reply finishes too, so this runs once for each request, whatever its end. abort()
    // closes the reply, hence the isOpen() test before the rest is read.
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, manual] {
        reply->deleteLater();
        if (reply->isOpen()) body->append(reply->readAll());
        const bool ok = reply->error() == QNetworkReply::NoError && body->size() <= qsizetype(feedCap);
        found(ok ? parseFeed(std::string_view(body->constData(), std::size_t(body->size()))) : std::nullopt,
              manual);
    });
}

// Automatic checks stay silent unless there is something to offer; a failure or an up-to-date
// answer is shown only to a user who asked.
void Updates::found(std::optional<Feed> feed, bool manual) {
    if (!feed) {
        if (manual)
            d_.hub.say("Couldn't check for updates", "Try again when you're online.", "wifi.exclamationmark");
        return;
    }
    std::optional<QUrl> package;
    // The package address may be relative to the feed: "tulo.tar.gz" from a feed at /a/feed.json
    // becomes /a/tulo.tar.gz on the same host. The rules are applied to the resolved address,
    // since that is the one fetched.
    if (const auto base = this->feed(); base && !feed->url.empty())
        package =
            allowed(base->resolved(QUrl(QString::fromStdString(feed->url))).toString(QUrl::FullyEncoded),
                    d_.loopbackHttp);
    if (feed->build > d_.build && package) {
        d_.hub.feel(Mood::happy, 3);
        // Copied because the button may be pressed long after this call and its feed are gone.
        const QUrl url = *package;
        const std::int64_t build = feed->build;
        d_.hub.show(IslandAlert(
            "arrow.down.app.fill", d_.hub.accent(), "Tulo " + feed->version + " is out",
            feed->notes.empty() ? "Download it, then drag it into Applications." : feed->notes,
            {AlertAction("Later", [this] { d_.hub.dismissAlert(); }), AlertAction("Update now", true,
                                                                                  [this, url, build] {
                                                                                      d_.hub.dismissAlert();
                                                                                      install(url, build);
                                                                                  })},
            20));
        return;
    }
    if (manual) d_.hub.say("You're up to date", "Tulo " + d_.version, "checkmark.circle.fill");
}

void Updates::install(const QUrl& package, std::int64_t build) {
    d_.hub.say(updatingTitle, (d_.buddyName ? d_.buddyName() : std::string("Tulo")) + " will be right back.",
               "arrow.down.circle", std::nullopt, 30);
    if (installing_) return; // one install at a time; a second press only says so again
    // Asked before the download, so a copy that cannot be replaced does not fetch a package in
    // vain.
    const std::optional<std::string> root = installRoot(d_.program);
    if (!root) {
        base::log("update: this copy cannot replace itself; opening the download");
        fail(package);
        return;
    }
    installing_ = true;
    download(package, *root, build);
}

void Updates::fail(const QUrl& package) {
    installing_ = false;
    // The failure replaces the progress note rather than waiting out its 30 seconds.
    if (d_.hub.alert() && d_.hub.alert()->title == updatingTitle) d_.hub.dismissAlert();
    d_.hub.say("Couldn't update by itself", "Opening the download instead.", "exclamationmark.triangle",
               Look::red(), 5);
    // Only an address we would fetch from ourselves is handed to the browser.
    if (const auto url = allowed(package.toString(QUrl::FullyEncoded), d_.loopbackHttp); url && d_.openUrl)
        d_.openUrl(*url);
}

// Runs in stages, each started by the end of the one before: package into a temp file, signature
// into memory, then the install on a worker. The file and the flags are held by shared pointers
// because the handlers outlive this call. Each failing stage deletes the temp file and calls
// fail().
void Updates::download(const QUrl& package, const std::string& root, std::int64_t build) {
    const std::string path = base::paths::makeTempFile("tulo-update", ".tar.gz");
    auto file = std::make_shared<QFile>(QString::fromStdString(path));
    // The file is new and empty. Opening it to append keeps Qt from truncating it, and ext4
    // starts writing out a file truncated to nothing when it is closed: 100 MB held the main
    // thread in close() for 5 to 15 ms.
    if (path.empty() || !file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (!path.empty()) ::unlink(path.c_str());
        fail(package);
        return;
    }
    const auto drop = [path] { ::unlink(path.c_str()); };
    const std::uint64_t cap = d_.limits.bytes;
    QNetworkReply* reply = get(package);
    // Qt stops taking data from the network while this buffer is full, so a slow disk does not let
    // the package pile up in memory.
    reply->setReadBufferSize(downloadBuffer);
    auto written = std::make_shared<std::uint64_t>(0);
    auto broken = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, file, written, broken, cap] {
        const QByteArray chunk = reply->readAll();
        *written += std::uint64_t(chunk.size());
        // The size is tested before the write, so a chunk that passes the cap does not reach the
        // disk. The flag keeps the failure for the finished handler, which runs after the abort.
        if (*written > cap || file->write(chunk) != chunk.size()) {
            *broken = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [=, this] {
        reply->deleteLater();
        // Data may still wait in the reply when it finishes; without this last read the file could
        // lack its end.
        const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
        if (!*broken && !rest.isEmpty() && file->write(rest) != rest.size()) *broken = true;
        file->close();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The status is tested as well because other 2xx answers, such as 204, are no network
        // error yet bring no complete package.
        if (*broken || reply->error() != QNetworkReply::NoError || status != 200) {
            base::log("update: the download failed (status " + std::to_string(status) + ")");
            drop();
            fail(package);
            return;
        }
        // The signature lies beside the package: /a/tulo.tar.gz has /a/tulo.tar.gz.sig. Only the
        // path changes, so a query in the address is kept. It is fetched after the package, so a
        // failed download costs no second request.
        QUrl signatureUrl = package;
        signatureUrl.setPath(package.path() + ".sig");
        QNetworkReply* sig = get(signatureUrl);
        auto signature = std::make_shared<QByteArray>();
        connect(sig, &QNetworkReply::readyRead, sig, [sig, signature] {
            // The same bound as for the feed: one byte past the cap marks the answer as too large.
            signature->append(sig->read(signatureCap + 1 - signature->size()));
            if (signature->size() > signatureCap) sig->abort();
        });
        connect(sig, &QNetworkReply::finished, this, [=, this] {
            sig->deleteLater();
            if (sig->isOpen()) signature->append(sig->readAll());
            const int code = sig->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (sig->error() != QNetworkReply::NoError || code != 200 || signature->size() > signatureCap) {
                base::log("update: no signature for the package");
                drop();
                fail(package);
                return;
            }
            // All the worker needs is gathered here by value, on the main thread, so it reads no
            // member of the updater.
            const Install request{path,     signature->toStdString(), d_.publicKey, root, build, d_.build,
                                  d_.limits};
            QPointer<Updates> self(this);
            d_.work([self, request, package, drop] {
                // The qualified name is needed: inside the class, a plain install would mean the
                // member function.
                const Outcome outcome = update::install(request);
                // The temp file has served its purpose whether or not the install succeeded, and
                // it goes even when the updater is gone by now.
                drop();
                // Posted to the application, not to the updater, which may go while this runs; the
                // updater is checked on the main thread, where it lives.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, outcome, package] {
                        if (!self) return;
                        if (!outcome.ok) {
                            base::log("update: not installed: " + outcome.reason);
                            self->fail(package);
                            return;
                        }
                        base::log("update: installed; starting the new copy");
                        // A success can carry a reason too: where the old copy stayed when it
                        // could not be renamed.
                        if (!outcome.reason.empty()) base::log("update: " + outcome.reason);
                        // Cleared before the relaunch, so a program that keeps running, for
                        // instance with no relaunch function set, can install again.
                        self->installing_ = false;
                        if (self->d_.relaunch) self->d_.relaunch();
                    },
                    Qt::QueuedConnection);
            });
        });
    });
}

} // namespace update
