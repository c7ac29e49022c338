#include "island/IslandWindow.h"

#include "shell/style/LookQml.h"
#include "base/Defaults.h"
#include "island/Hub.h"
#include "island/IslandController.h"

#include <QQmlEngine>

IslandDesktop::IslandDesktop() = default;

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
    controller_ = std::make_unique<IslandController>(
        IslandController::Deps{hub, scheduler, desktop.x, desktop.x, desktop.screens, *engine_});
    desktop.x.setActiveWindowHandler([this] { controller_->frontWindowChanged(); });
}

IslandWindow::~IslandWindow() {
    controller_.reset();
    engine_.reset();
}
