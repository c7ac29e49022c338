#pragma once
// The island on the real desktop, in two steps because the hub needs the geometry before the
// window exists: IslandDesktop (the screens and the X connection, made first, giving the hub
// its geometry) and IslandWindow (the QML engine and the controller, made once the hub is up).
// The program that shows the island also links tulo_islandplugin and imports the QML module:
//   Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
#include "island/IslandGeometry.h"
#include "platform/x11/QtScreens.h"
#include "platform/x11/XcbDesktop.h"
#include "platform/x11/XiScrollDirection.h"

#include <memory>
#include <string>

class Hub;
class IslandController;
class QQmlEngine;

namespace base {
class Defaults;
class Scheduler;
} // namespace base

class IslandDesktop {
public:
    IslandDesktop();
    ~IslandDesktop();
    // The geometry for a placement from the screens, the window list and the stored fit, now.
    IslandGeometry geometry(const std::string& placement, const base::Defaults& defaults) const;

    platform::QtScreens screens;
    platform::XcbDesktop x;
};

class IslandWindow {
public:
    IslandWindow(Hub& hub, base::Scheduler& scheduler, IslandDesktop& desktop);
    ~IslandWindow();
    IslandController& controller() { return *controller_; }

private:
    std::unique_ptr<platform::XiScrollDirection> scrollDirection_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<IslandController> controller_;
};
