#include "island/IslandWindow.h"

#include "base/Defaults.h"
#include "island/FrameClock.h"
#include "island/Hub.h"
#include "island/IslandController.h"
#include "island/PanelModel.h"
#include "island/Studio.h"
#include "shell/style/LookQml.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QUrl>

// The eyes wake on the desktop's pointer motion.
IslandDesktop::IslandDesktop() {
    FrameClock::eyes().setPointerMonitor(&x);
}

IslandDesktop::~IslandDesktop() {
    FrameClock::eyes().setPointerMonitor(nullptr);
}

IslandGeometry IslandDesktop::geometry(const std::string& placement, const base::Defaults& defaults) const {
    GeometryInputs in;
    in.screens = screens.screens();
    in.mainIndex = screens.mainIndex();
    in.windows = &x;
    in.fit = IslandFit::read(defaults);
    return IslandGeometry::current(placement, in);
}

IslandWindow::IslandWindow(Hub& hub, base::Scheduler& scheduler, IslandDesktop& desktop)
    : engine_(std::make_unique<QQmlEngine>()) {
    registerLookQml();
    // Where the QML modules keep their folders: Qt 6.4 does not look there by itself, and views
    // of one module use another's (the buddy's card in the Now tab uses the island's Pill).
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    controller_ = std::make_unique<IslandController>(
        IslandController::Deps{hub, scheduler, desktop.x, desktop.x, desktop.screens, *engine_});
    desktop.x.setActiveWindowHandler([this] { controller_->frontWindowChanged(); });
    // Scrolls, pinches and the right click become the hub's gestures.
    controller_->setGestures({
        [&hub](double dx, double fingerDown, bool ended) { return hub.scrolled(dx, fingerDown, ended); },
        [&hub](double magnification, bool ended) { hub.pinched(magnification, ended); },
        [&hub](bool byHold) { hub.showRecipes(byHold); },
    });
    // The panel's settings button: collapse, then the settings page in the user's browser.
    PanelModel::setStudioOpener([](Hub& h) {
        Studio::open(h, h.defaults(), [](const std::string& url) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
        });
    });
    scrollDirection_ = std::make_unique<platform::XiScrollDirection>();
    controller_->setNaturalScrolling([this](long long id) { return scrollDirection_->natural(id); });
}

IslandWindow::~IslandWindow() {
    PanelModel::setStudioOpener({});
    controller_.reset();
    engine_.reset();
}
