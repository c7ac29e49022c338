/*
 * Brings the app up once, in a fixed order, and then turns outside events into calls on the hub
 * and the services. Hot keys, screen changes, links and second launches each end in such a call;
 * links go through the router. Two timers started at launch run the sweep and then the greeting,
 * and the greeting may start a third for the setup walkthrough. `Parts` holds mostly references,
 * so the objects behind them must outlive the delegate.
 */
#include "app/AppDelegate.h"

#include "app/HotKeyCenter.h"
#include "app/RecipeEscape.h"
#include "app/Router.h"
#include "app/TrayIcon.h"
#include "base/Defaults.h"
#include "base/Log.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/services/Neighbours.h"
#include "shell/Recipe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

AppDelegate::AppDelegate(Parts parts, QObject* parent)
    : QObject(parent), p_(parts), sweep_(parts.scheduler), greeting_(parts.scheduler),
      walkthrough_(parts.scheduler),
      router_(std::make_unique<Router>(Router::Deps{parts.hub, parts.neighbours.watch,
                                                    parts.neighbours.recipes, parts.neighbours.crew,
                                                    parts.neighbours.desks, parts.deskNamed})) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(bool statusItem) {
    if (launched_) return;
    launched_ = true;
    // The hub already exists (settings loaded, geometry found, ticking); the services follow.
    p_.engine.start();
    registerHotKeys();
    if (statusItem) {
        tray_ = std::make_unique<TrayIcon>(TrayIcon::Hooks{p_.menuState, p_.menuAction});
        connect(tray_.get(), &TrayIcon::quitRequested, this, &AppDelegate::quitRequested);
    }
    observeScreens();
    // Both delays count from here: the sweep comes at 0.5 s and the greeting at 2.1 s. A
    // walkthrough started by the greeting follows 1.5 s after it, at about 3.6 s.
    sweep_.start(sweepDelay, [this] { p_.hub.igniteNow(); });
    greeting_.start(greetingDelay, [this] { hello(); });
    base::log("started");
}

void AppDelegate::registerHotKeys() {
    // Without global keys `hotKeys_` and `escape_` stay null, and so do their accessors.
    if (p_.globalKeys == nullptr || hotKeys_) return;
    hotKeys_ = std::make_unique<HotKeyCenter>(*p_.globalKeys, p_.scheduler);
    // Pointers, copied into each action: the delegate outlives the keys it registers.
    Hub* hub = &p_.hub;
    // `Parts` holds a reference here, so this is the address of the caller's object and not of a
    // copy in `p_`.
    const services::Neighbours* n = &p_.neighbours;
    HotKeyCenter& keys = *hotKeys_;
    const std::uint32_t mods = HotKeyCenter::ctrlOpt;
    keys.registerKey(HotKeyID::toggle, KeyCode::space, mods, [hub] { hub->toggle(); });
    keys.registerKey(HotKeyID::mute, KeyCode::x, mods, [n] { n->onAir.toggleMute(); });
    // One key for three actions: it pauses or resumes a running session and otherwise starts one,
    // with the minutes configured at the time of the press.
    keys.registerKey(HotKeyID::focus, KeyCode::f, mods, [n, hub] {
        if (n->focus.running())
            n->focus.togglePause();
        else
            n->focus.start(static_cast<int>(hub->config().focusMinutes), false);
    });
    keys.registerKey(HotKeyID::freeze, KeyCode::z, mods, [n] { n->desks.freezePrompt(); });
    keys.registerKey(HotKeyID::capture, KeyCode::c, mods, [n] { n->capture.captureNow(); });
    keys.registerKey(HotKeyID::recipes, KeyCode::r, mods, [hub] { hub->showRecipes(false); });
    escape_ = std::make_unique<RecipeEscape>(p_.hub, keys);
    keys.registerKey(HotKeyID::dictate, KeyCode::j, mods, [n] { n->dictation.toggleHandsFree(); });
    keys.registerKey(HotKeyID::ask, KeyCode::a, mods, [n] { n->agents.askAboutFront(); });
    keys.registerKey(HotKeyID::explain, KeyCode::e, mods, [n] { n->explainer.start(); });
    // Collapses only when the tray tab is the one showing; in any other state, including open on
    // another tab, it asks for the tray tab.
    keys.registerKey(HotKeyID::clips, KeyCode::p, mods, [hub] {
        if (hub->phase() == Phase::open && hub->tab() == Tab::tray)
            hub->collapse();
        else
            hub->open(true, Tab::tray);
    });
    // The index gives both the key's id and the recipe: for i = 2 the id is `recipe1` + 2 and the
    // press runs the third recipe, or nothing when fewer than three are configured.
    for (std::size_t i = 0; i < KeyCode::digits.size(); ++i) {
        keys.registerKey(HotKeyID::recipe1 + static_cast<std::uint32_t>(i),
                         static_cast<std::uint32_t>(KeyCode::digits[i]), mods, [n, hub, i] {
                             // The list as it is at the press, not as it was at launch.
                             const auto& recipes = hub->config().recipes;
                             if (i < recipes.size()) n->recipes.run(recipes[i]);
                         });
    }
}

void AppDelegate::observeScreens() {
    // The cast gives null when there is no application or only a QCoreApplication, and then no
    // screens are observed.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return;
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { p_.hub.refreshGeometry(); });
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { p_.hub.refreshGeometry(); });
    };
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    // `watch` is copied into the action because the local one is gone by the time a screen is
    // added. Without this call a later screen's geometry changes would go unnoticed.
    connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* s) {
        watch(s);
        p_.hub.refreshGeometry();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] { p_.hub.refreshGeometry(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { p_.hub.refreshGeometry(); });
}

// The first case that applies wins: an offer to move, meeting the buddy, the offer of characters,
// or the plain greeting. The happy mood is set in each of them.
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
    // Reached only when no move is needed and the buddy is adopted, so the walkthrough does not
    // compete with those two. It is started whether or not the characters are offered next.
    walkthrough_.start(walkthroughDelay, [this] { p_.neighbours.shell.showSetupIfNeeded(); });
    const auto avatar = p_.defaults.text(services::Buddy::avatarKey);
    const bool offered = p_.defaults.boolean(services::Buddy::avatarOfferedKey).value_or(false);
    // A missing avatar and an empty one count the same, and a missing "offered" flag counts as not
    // yet offered.
    if ((!avatar || avatar->empty()) && !offered) {
        base::log("greeting: offer the characters");
        n.buddy.offerAvatars();
        return;
    }
    const IslandGeometry& g = hub.geometry();
    // `onIsland` is tested first, so it decides the hint even when `below` is set too.
    const char* detail = g.onIsland ? "Tap the island."
                         : g.below  ? "Tap the handle under the island."
                                    : "Hover the notch to open.";
    const std::string title = n.buddy.name() + " is here";
    base::log("greeting: " + title);
    hub.say(title, detail, "sparkles", std::nullopt, 2.2);
}

void AppDelegate::openLink(const QString& raw) {
    // The route's name only, and only a route the app knows: a path or query may carry a setup
    // code or anything else, and nothing of it is decoded for the log.
    static const QStringList routes = {
        QStringLiteral("setup"),    QStringLiteral("open"),   QStringLiteral("recipe"),
        QStringLiteral("crew"),     QStringLiteral("desk"),   QStringLiteral("task/start"),
        QStringLiteral("task/end"), QStringLiteral("notify"),
    };
    const std::string text = raw.toStdString();
    const Link link = Link::read(text);
    if (link.ours && routes.contains(QString::fromStdString(link.route)))
        base::log("link arrived: tulo://" + link.route);
    else
        base::log("link arrived: a route the app does not know");
    // The route list above decides only what is logged; the router receives the full raw text in
    // either case, unknown routes included.
    router_->open(text);
}

void AppDelegate::launchedAgain() {
    base::log("launched again; opening the island");
    p_.hub.open(true);
}

void AppDelegate::linkTooLong() {
    p_.hub.say("Link too long", "Tulo reads links of up to 1 MB.", "exclamationmark.triangle.fill");
}
