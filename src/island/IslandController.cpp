/*
 * Ties the hub to the window that shows it. Layout callbacks and ticks from the hub lead to a fit,
 * whose fitter calls back with a frame; the window is moved there and its shape is cut to the
 * island's body. In the other direction, scrolls, pinches, presses and drops on the window are
 * passed to gesture hooks or to the hub. Frames are kept in global coordinates with y growing
 * upwards and are converted where they meet Qt or the window's shape.
 */
#include "island/IslandController.h"

#include "island/DropTarget.h"
#include "island/Hub.h"
#include "island/IslandLayout.h"
#include "island/IslandPanel.h"
#include "platform/PointerMonitor.h"
#include "platform/Screens.h"
#include "platform/WindowStack.h"
#include "platform/x11/Coordinates.h"
#include "platform/x11/QtScreens.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <cmath>

namespace {
QRect primary() {
    return platform::QtScreens::primaryGeometry();
}
} // namespace

IslandController::IslandController(Deps d, QObject* parent)
    : QObject(parent), hub_(d.hub), scheduler_(d.scheduler), stack_(d.stack), screens_(d.screens),
      layout_(std::make_unique<IslandLayout>(d.hub)), panel_(std::make_unique<IslandPanel>(&d.engine)),
      fitter_(
          d.scheduler, [this](const geo::Rect& r) { setFrame(r); },
          [this](int level) { stack_.setLevel(panel_->winId(), level); }),
      scrollEnd_(d.scheduler), pinchEnd_(d.scheduler) {
    hosting_ = new IslandHostingView(panel_.get());
    hosting_->onScroll = [this](const IslandHostingView::Scroll& s) { return scroll(s); };
    hosting_->onMagnify = [this](double m, bool ended) {
        if (!gestures_.pinched) return;
        gestures_.pinched(m, ended);
        if (ended) {
            pinchEnd_.cancel();
        } else {
            // A pinch may stop without an end event. After a quiet gap this sends a step of zero
            // that adds nothing but carries the end flag.
            pinchEnd_.start(scrollQuietGap, [this] {
                if (gestures_.pinched) gestures_.pinched(0, true);
            });
        }
    };
    // Any press in the open panel is an interaction, also one a button inside takes.
    hosting_->onPress = [this] {
        if (hub_.phase() == Phase::open) hub_.touched();
    };
    hosting_->onSecondary = [this] {
        if (hub_.phase() != Phase::compact || !gestures_.showRecipes) return false;
        gestures_.showRecipes(false);
        return true;
    };

    // Must come before setSource, which creates the root object with these properties.
    panel_->setInitialProperties({{QStringLiteral("hub"), QVariant::fromValue<QObject*>(&hub_)},
                                  {QStringLiteral("layout"), QVariant::fromValue<QObject*>(layout_.get())},
                                  {QStringLiteral("controller"), QVariant::fromValue<QObject*>(this)}});
    panel_->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Island/IslandRoot.qml")));
    connect(panel_.get(), &QWindow::widthChanged, this, [this](int w) { hub_.setRootWidth(w); });

    hub_.onLayout = [this] { fit(false); };
    hub_.mouseButtonsDown = [&pointer = d.pointer] { return pointer.anyButtonDown(); };
    // The native window is created and fitted while still hidden, so it does not first appear in
    // the wrong place.
    panel_->create();
    fit(true);
    panel_->show();
    stack_.setLevel(panel_->winId(), fitter_.levelNow());
    updateShape();

    screens_.setChangedHandler([this] { hub_.refreshGeometry(); });

    monitors_ = std::make_unique<IslandMonitors>(d.pointer, IslandMonitors::Hooks{
                                                                [this] { return hub_.phase(); },
                                                                [this] { return hub_.recipesByHold(); },
                                                                [this] { hub_.collapse(); },
                                                                [this] { hub_.beginDrop(); },
                                                                [this] { hub_.endDropSoon(); },
                                                                [this](geo::Point p) { return insideOwn(p); },
                                                                [this] { return frame_; },
                                                            });
    monitors_->pressed = [this](bool own) {
        if (onPointerDown) onPointerDown(own);
    };

    // The tick refits asynchronously, so that changes made by other services within the same
    // second are picked up together.
    connect(&hub_, &Hub::tickChanged, this, [this] {
        // Ticks that arrive while a refit is waiting share it. The flag is cleared before the fit,
        // so a tick raised during the fit can queue another.
        if (refitQueued_) return;
        refitQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            refitQueued_ = false;
            fit(false);
        });
    });
}

// The hub is held by reference and can outlive this object; its layout callback captures this
// controller and would then reach a destroyed object.
IslandController::~IslandController() {
    hub_.onLayout = nullptr;
    hub_.mouseButtonsDown = nullptr;
}

Fit::Inputs IslandController::fitInputs() const {
    Fit::Inputs in;
    in.geometry = hub_.geometry();
    in.content = hub_.currentSize();
    in.isHandle = hub_.isHandle();
    in.quiet = hub_.phase() == Phase::compact && !hub_.alert() && !hub_.haloAwake();
    return in;
}

// The layout is refreshed first because the body's frame is computed from its hit size. The shape
// is updated here as well, since the body can change while the window's frame stays the same.
void IslandController::fit(bool immediate) {
    layout_->refresh();
    fitter_.fit(fitInputs(), immediate);
    updateShape();
}

void IslandController::setFrame(const geo::Rect& r) {
    frame_ = r;
    // Rounds outwards to whole units: edges at 10.4 and 30.4 become 10 and 31.
    panel_->setGeometry(platform::coords::toQt(r, primary()).toAlignedRect());
    updateShape();
}

// The body hangs from the top of the screen, centred on the geometry's centre. With the centre at
// 960, the screen's top at 1080, no inset and a hit size of 200 by 40, the origin is 860, 1040:
// the lower left corner.
geo::Rect IslandController::bodyFrame() const {
    const auto in = fitInputs();
    const auto hit = layout_->hitSize();
    const double top = in.geometry.screenFrame.maxY() - Fit::topInset(in);
    return {in.geometry.centerX() - hit.width / 2, top - hit.height, hit.width, hit.height};
}

void IslandController::updateShape() {
    const geo::Rect body = bodyFrame();
    const bool clip = !stack_.compositing();
    // The shape is in the window's own coordinates: a move of the window (the delayed shrink
    // from the union frame) moves it too.
    if (body == shapeBody_ && clip == shapeClip_ && frame_ == shapeFrame_) return;
    shapeBody_ = body;
    shapeClip_ = clip;
    shapeFrame_ = frame_;
    const double dpr = panel_->devicePixelRatio();
    const double lx = body.x - frame_.x;
    // Turns upward y into a distance down from the window's top: a frame top of 1080 and a body
    // top of 1075 give 5. At a pixel ratio of 1.5 that becomes 7.5 and is floored to 7.
    const double ly = frame_.maxY() - body.maxY();
    platform::PixelRect r{int(std::floor(lx * dpr)), int(std::floor(ly * dpr)),
                          int(std::ceil(body.width * dpr)), int(std::ceil(body.height * dpr))};
    stack_.setShape(panel_->winId(), {r}, clip);
}

// The panel is tested by its body, not its window frame, because the window can be larger than the
// island. Other visible windows count with their whole geometry.
bool IslandController::insideOwn(geo::Point p) const {
    if (panel_->isVisible() && bodyFrame().contains(p)) return true;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w == panel_.get() || !w->isVisible()) continue;
        // Windows that let the pointer through (glows, walking buddies) are not hit.
        if (w->flags() & Qt::WindowTransparentForInput) continue;
        if (platform::coords::toGlobal(QRectF(w->geometry()), primary()).contains(p)) return true;
    }
    return false;
}

bool IslandController::scroll(const IslandHostingView::Scroll& s) {
    // Momentum after the fingers lift never reaches the gesture hook, so it cannot add to a swipe;
    // it is still reported as used while the island is compact.
    if (s.momentum) return hub_.phase() == Phase::compact;
    if (!gestures_.scrolled) return false;
    const bool used = gestures_.scrolled(s.dx, s.fingerDown, s.ended);
    if (s.ended) {
        scrollEnd_.cancel();
    } else {
        // Ends a scroll that brings no end event, so that its leftover distance is not added to
        // the next swipe.
        scrollEnd_.start(scrollQuietGap, [this] {
            if (gestures_.scrolled) gestures_.scrolled(0, 0, true);
        });
    }
    return used;
}

// The open panel stays if the pointer is over it or a sheet is up.
void IslandController::frontWindowChanged() {
    if (hub_.phase() == Phase::open && !hub_.hovering() && hub_.sheet().empty()) hub_.collapse();
}

// An object that is not a DropTarget becomes an empty list, which the other overload refuses with
// its usual cleanup.
bool IslandController::drop(QObject* target) {
    auto* t = qobject_cast<DropTarget*>(target);
    return drop(t != nullptr ? t->items() : std::vector<services::DropItem>{});
}

// The receiver is asked only if there are items and a handler is set. The target mark is cleared
// whatever the answer; after a refusal the hub collapses half a second later if it is still in the
// drop phase.
bool IslandController::drop(const std::vector<services::DropItem>& items) {
    const bool taken = !items.empty() && onDrop && onDrop(items);
    hub_.setDropTargeted(false);
    // A refused drop would otherwise leave the drop zone up until the next drag.
    if (!taken) hub_.endDropSoon();
    return taken;
}
