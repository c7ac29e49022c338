#pragma once
// Keeps the app up to date from its update feed: 40 s after start-up and then every three hours
// it reads a small JSON document; a newer build is offered in the island, and "Update now"
// downloads its package and signature, verifies and unpacks it on a worker, swaps it in for the
// install folder and starts the new copy. A check from the menu also says when there is nothing
// new or the check failed. Only https addresses are used (plain http to this machine only when
// a test allows it). Main thread only; the blocking package work runs through `Deps::work`.
#include "base/Defaults.h"
#include "base/Scheduler.h"
#include "update/Package.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Hub;
class QNetworkReply;

namespace update {

class Updates final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* lastCheckKey = "tulo.update.lastCheck";
    static constexpr const char* addressKey = "tulo.updateURL";
    static constexpr int transferTimeoutMs = 10000;
    static constexpr std::int64_t signatureCap = 4096;
    // The most of the package held in memory while it downloads: the network waits for the
    // file to take what it has, however fast the sender.
    static constexpr qint64 downloadBuffer = 256 << 10;
    static constexpr const char* updatingTitle = "Updating…";

    struct Deps {
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        Hub& hub;
        std::string builtAddress;  // the build's own feed address; may be empty
        std::int64_t build = 0;    // the running build
        std::string version;       // the running version's text
        std::string publicKey;     // Base64 of the releases' Ed25519 key
        std::string program;       // the running program's path
        bool loopbackHttp = false; // tests: plain http to 127.0.0.1 / ::1
        std::function<std::string()> buddyName;
        std::function<void(const QUrl&)> openUrl;
        // After a swap: start the new copy and quit.
        std::function<void()> relaunch;
        // Runs blocking work off the main thread.
        std::function<void(std::function<void()>)> work;
        Limits limits{};
    };

    explicit Updates(Deps deps, QObject* parent = nullptr);
    ~Updates() override;

    void start();
    void check(bool manual);
    // Installs the package of `build`, the one offered: it must hold exactly that build.
    void install(const QUrl& package, std::int64_t build);

    // The feed's address: the user's setting when it forms an allowed address, else the build's.
    std::optional<QUrl> feed() const;
    // `text` as an address we fetch from: absolute, https (or loopback http when allowed).
    static std::optional<QUrl> allowed(const QString& text, bool loopbackHttp);
    bool installing() const { return installing_; }

private:
    void found(std::optional<struct Feed> feed, bool manual);
    void fail(const QUrl& package);
    QNetworkReply* get(const QUrl& url);
    void download(const QUrl& package, const std::string& root, std::int64_t build);

    Deps d_;
    QNetworkAccessManager network_;
    base::Timer first_, repeat_;
    bool installing_ = false;
};

} // namespace update
