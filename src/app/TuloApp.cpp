#include "app/TuloApp.h"

#include "app/AppDelegate.h"
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/IslandGeometry.h"
#include "island/services/StandIns.h"
#include "platform/Haptics.h"
#include "platform/x11/LogSounds.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The screens as the geometry wants them: global points with y up from the primary screen's
// bottom edge. Linux screens have no notch.
GeometryInputs screenInputs(const base::Defaults& defaults) {
    GeometryInputs in;
    in.fit = IslandFit::read(defaults);
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return in;
    const double top = primary->geometry().y() + primary->geometry().height();
    auto flip = [top](const QRect& r) {
        return geo::Rect{double(r.x()), top - (r.y() + r.height()), double(r.width()), double(r.height())};
    };
    QList<QScreen*> screens = QGuiApplication::screens();
    screens.removeAll(primary);
    screens.prepend(primary);
    for (QScreen* s : screens) {
        platform::ScreenDescription d;
        d.name = s->name().toStdString();
        d.frame = flip(s->geometry());
        d.visibleFrame = flip(s->availableGeometry());
        in.screens.push_back(std::move(d));
    }
    in.mainIndex = 0;
    return in;
}

} // namespace

struct TuloApp::Parts {
    base::QtScheduler& scheduler = base::QtScheduler::shared();
    base::JsonFileDefaults defaults{scheduler};
    platform::LogSounds sounds;
    platform::NoHaptics haptics;
    services::StandIns standIns;
    Engine engine{standIns.neighbours(), scheduler};
    Hub hub{Hub::Deps{scheduler, defaults, engine, standIns.neighbours(), sounds, haptics,
                      [this](const std::string& placement) {
                          return IslandGeometry::current(placement, screenInputs(defaults));
                      }}};
    AppDelegate delegate{AppDelegate::Parts{hub, engine, standIns.neighbours(), scheduler, defaults}};
};

TuloApp::TuloApp(QObject* parent) : QObject(parent), p_(std::make_unique<Parts>()) {
    p_->standIns.attach(p_->hub);
    Hub::setShared(&p_->hub);
    Engine::setShared(&p_->engine);
    connect(&p_->delegate, &AppDelegate::quitRequested, this, &TuloApp::quitRequested);
}

TuloApp::~TuloApp() {
    Hub::setShared(nullptr);
    Engine::setShared(nullptr);
}

void TuloApp::launch(bool statusItem) {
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
