#pragma once
// Owns the island window for the life of the app: hosts the island's views in it, keeps it
// wrapped around the hub's current size at the place the geometry gives (growing at once,
// shrinking a moment later), keeps its input region on the island's body, and turns pointer
// events anywhere on the desktop into hub operations.
#include "base/Scheduler.h"
#include "island/Fit.h"
#include "island/IslandHostingView.h"
#include "island/IslandMonitors.h"
#include "island/services/CaptureServices.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Hub;
class IslandLayout;
class IslandPanel;
class QQmlEngine;

namespace platform {
class PointerMonitor;
class Screens;
class WindowList;
class WindowStack;
} // namespace platform

class IslandController : public QObject {
    Q_OBJECT
public:
    struct Deps {
        Hub& hub;
        base::Scheduler& scheduler;
        platform::PointerMonitor& pointer;
        platform::WindowStack& stack;
        platform::Screens& screens;
        QQmlEngine& engine;
    };
    // The hub's gesture operations the window feeds (scroll, pinch, right click).
    struct Gestures {
        std::function<bool(double dx, double fingerDown, bool ended)> scrolled;
        std::function<void(double magnification, bool ended)> pinched;
        std::function<void(bool byHold)> showRecipes;
    };

    // X11 reports no end of a scroll gesture: it is taken to have ended after this quiet gap.
    // A pinch whose end event never comes (a driver that drops it) ends the same way.
    static constexpr double scrollQuietGap = 0.3;

    explicit IslandController(Deps deps, QObject* parent = nullptr);
    ~IslandController() override;

    void fit(bool immediate);
    void setGestures(Gestures g) { gestures_ = std::move(g); }
    // Which devices scroll naturally, so a swipe's direction is the fingers' own.
    void setNaturalScrolling(std::function<bool(long long deviceId)> natural) {
        hosting_->naturalScrolling = std::move(natural);
    }
    // Hands what a drop on the island carries to capture (files, links, a picture or text, as
    // copied during the drag's events); answers whether it took them.
    std::function<bool(const std::vector<services::DropItem>& items)> onDrop;
    // The app switched to another window.
    void frontWindowChanged();
    // Every left or right press anywhere on the desktop; whether it went to one of our windows
    // (the island's body or another window of the app that takes the pointer).
    std::function<void(bool onOwnWindow)> onPointerDown;

    IslandPanel& panel() { return *panel_; }
    IslandLayout& layout() { return *layout_; }
    const Fit::Fitter& fitter() const { return fitter_; }
    // The island body's hit area in global points.
    geo::Rect bodyFrame() const;

    // From the views.
    // A drop on the island's own target (a DropTarget during its dropped()).
    Q_INVOKABLE bool drop(QObject* target);
    bool drop(const std::vector<services::DropItem>& items);

private:
    Fit::Inputs fitInputs() const;
    void setFrame(const geo::Rect& r);
    void updateShape();
    bool insideOwn(geo::Point p) const;
    bool scroll(const IslandHostingView::Scroll& s);

    Hub& hub_;
    base::Scheduler& scheduler_;
    platform::WindowStack& stack_;
    platform::Screens& screens_;
    std::unique_ptr<IslandLayout> layout_;
    std::unique_ptr<IslandPanel> panel_;
    IslandHostingView* hosting_ = nullptr;
    Fit::Fitter fitter_;
    std::unique_ptr<IslandMonitors> monitors_;
    Gestures gestures_;
    base::Timer scrollEnd_;
    base::Timer pinchEnd_;
    geo::Rect frame_;
    geo::Rect shapeBody_;
    geo::Rect shapeFrame_; // the window frame the shape was cut for
    bool shapeClip_ = false;
    bool refitQueued_ = false;
};
