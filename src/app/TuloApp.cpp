#include "app/TuloApp.h"

#include "app/AppDelegate.h"
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/IslandController.h"
#include "island/IslandWindow.h"
#include "island/services/StandIns.h"
#include "platform/Haptics.h"
#include "platform/x11/CanberraSounds.h"
#include "shell/Store.h"
#include "shell/style/Look.h"

#include <QQmlExtensionPlugin>

// The island's views and items, linked in statically.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

struct TuloApp::Parts {
    base::QtScheduler& scheduler = base::QtScheduler::shared();
    base::JsonFileDefaults defaults{scheduler};
    platform::CanberraSounds sounds;
    platform::NoHaptics haptics;
    services::StandIns standIns;
    // The screens and the X connection come first: the hub asks them for its geometry.
    IslandDesktop desktop;
    Engine engine{standIns.neighbours(), scheduler};
    Hub hub{
        Hub::Deps{scheduler, defaults, engine, standIns.neighbours(), sounds, haptics,
                  [this](const std::string& placement) { return desktop.geometry(placement, defaults); }}};
    AppDelegate delegate{AppDelegate::Parts{hub, engine, standIns.neighbours(), scheduler, defaults}};
    std::unique_ptr<IslandWindow> island; // made at launch, kept for the life of the app
};

TuloApp::TuloApp(QObject* parent) : QObject(parent), p_(std::make_unique<Parts>()) {
    p_->standIns.attach(p_->hub);
    Hub::setShared(&p_->hub);
    Engine::setShared(&p_->engine);
    connect(&p_->delegate, &AppDelegate::quitRequested, this, &TuloApp::quitRequested);
    // Changes the store cannot write are lost at the next start: the user hears of it.
    Store::setSharedSaveFailed([hub = &p_->hub] {
        hub->say("Couldn't save the tray", "Tulo tries again with your next change.",
                 "exclamationmark.triangle.fill", Look::red(), 5);
    });
}

TuloApp::~TuloApp() {
    Store::setSharedSaveFailed({});
    p_->island.reset();
    Hub::setShared(nullptr);
    Engine::setShared(nullptr);
}

void TuloApp::launch(bool statusItem) {
    // The island is on screen before the services start, so their first alerts have a window.
    if (!p_->island) {
        p_->island = std::make_unique<IslandWindow>(p_->hub, p_->scheduler, p_->desktop);
        // A drop on the island goes to capture, which answers at once whether it takes it.
        p_->island->controller().onDrop = [this](const QList<QUrl>& urls, const QString& text) {
            std::vector<std::string> links;
            for (const QUrl& u : urls)
                links.push_back(u.toString(QUrl::FullyEncoded).toStdString());
            return p_->standIns.neighbours().capture.accept(links, text.toStdString());
        };
    }
    p_->delegate.applicationDidFinishLaunching(statusItem);
}

void TuloApp::openURL(const QUrl& url) {
    p_->delegate.openURL(url);
}

Hub& TuloApp::hub() {
    return p_->hub;
}

AppDelegate& TuloApp::delegate() {
    return p_->delegate;
}

IslandWindow* TuloApp::island() {
    return p_->island.get();
}
