#include "app/AppDelegate.h"

#include "app/TrayIcon.h"
#include "base/Defaults.h"
#include "base/Log.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/services/Neighbours.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

AppDelegate::AppDelegate(Parts parts, QObject* parent)
    : QObject(parent), p_(parts), sweep_(parts.scheduler), greeting_(parts.scheduler),
      walkthrough_(parts.scheduler) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(bool statusItem) {
    if (launched_) return;
    launched_ = true;
    // The hub already exists (settings loaded, geometry found, ticking); the services follow.
    p_.engine.start();
    if (statusItem) {
        tray_ = std::make_unique<TrayIcon>();
        connect(tray_.get(), &TrayIcon::quitRequested, this, &AppDelegate::quitRequested);
    }
    observeScreens();
    sweep_.start(sweepDelay, [this] { p_.hub.igniteNow(); });
    greeting_.start(greetingDelay, [this] { hello(); });
    base::log("started");
}

void AppDelegate::observeScreens() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return;
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { p_.hub.refreshGeometry(); });
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { p_.hub.refreshGeometry(); });
    };
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* s) {
        watch(s);
        p_.hub.refreshGeometry();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] { p_.hub.refreshGeometry(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { p_.hub.refreshGeometry(); });
}

void AppDelegate::hello() {
    Hub& hub = p_.hub;
    const services::Neighbours& n = p_.neighbours;
    hub.feel(Mood::happy, 2.5);
    if (n.shell.needsMove()) {
        base::log("greeting: offer to move");
        n.shell.offerMove();
        return;
    }
    if (!n.buddy.isAdopted()) {
        base::log("greeting: meet the buddy");
        n.buddy.meet();
        return;
    }
    walkthrough_.start(walkthroughDelay, [this] { p_.neighbours.shell.showSetupIfNeeded(); });
    const auto avatar = p_.defaults.text(services::Buddy::avatarKey);
    const bool offered = p_.defaults.boolean(services::Buddy::avatarOfferedKey).value_or(false);
    if ((!avatar || avatar->empty()) && !offered) {
        base::log("greeting: offer the characters");
        n.buddy.offerAvatars();
        return;
    }
    const IslandGeometry& g = hub.geometry();
    const char* detail = g.onIsland ? "Tap the island."
                         : g.below  ? "Tap the handle under the island."
                                    : "Hover the notch to open.";
    const std::string title = n.buddy.name() + " is here";
    base::log("greeting: " + title);
    hub.say(title, detail, "sparkles", std::nullopt, 2.2);
}

void AppDelegate::openURL(const QUrl& url) {
    // The route's name only, and only a route the app knows: a path or query may carry a setup
    // code or anything else, and nothing of it is decoded for the log.
    static const QStringList routes = {
        QStringLiteral("setup"),    QStringLiteral("open"),   QStringLiteral("recipe"),
        QStringLiteral("crew"),     QStringLiteral("desk"),   QStringLiteral("task/start"),
        QStringLiteral("task/end"), QStringLiteral("notify"),
    };
    QString route = url.host(QUrl::FullyEncoded) + url.path(QUrl::FullyEncoded);
    while (route.startsWith(QLatin1Char('/')))
        route.remove(0, 1);
    while (route.endsWith(QLatin1Char('/')))
        route.chop(1);
    if (routes.contains(route))
        base::log("link arrived: tulo://" + route.toStdString());
    else
        base::log("link arrived: a route the app does not know");
    // The job routes go to command-line jobs, which read the whole address themselves.
    static const QStringList jobRoutes = {QStringLiteral("task/start"), QStringLiteral("task/end"),
                                          QStringLiteral("notify")};
    if (jobRoutes.contains(route)) p_.neighbours.watch.handle(url.toString(QUrl::FullyEncoded).toStdString());
}

void AppDelegate::launchedAgain() {
    base::log("launched again; opening the island");
    p_.hub.open(true);
}

void AppDelegate::linkTooLong() {
    p_.hub.say("Link too long", "Tulo reads links of up to 1 MB.", "exclamationmark.triangle.fill");
}
