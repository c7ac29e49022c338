#include "companion/VisitPanel.h"

#include "companion/AvatarView.h"
#include "companion/VisitFigure.h"
#include "platform/x11/Coordinates.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTransform>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <xcb/xcb.h>

namespace companion {

namespace {

double secondsBetween(base::WallTime a, base::WallTime b) {
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

VisitPanel::VisitPanel(Visits& visits, platform::WindowStack& stack, base::Scheduler& frames, QObject* parent)
    : QObject(parent), visits_(visits), stack_(stack), clock_(frameInterval, frames, this) {
    connect(&clock_, &FrameClock::frame, this, &VisitPanel::frame);
}

VisitPanel::~VisitPanel() {
    hold_.reset();
}

QRegion VisitPanel::boxes(const VisitWalk::Pose& pose, double width, const QSizeF& bubble) {
    // The figure's canvas turned about the bottom of its frame, as the view turns it.
    const double side = AvatarView::canvasSide(VisitWalk::figureSize);
    const QPointF centre(pose.x, pose.y);
    const QPointF pivot = centre + QPointF(0, VisitWalk::figureHeight / 2);
    QTransform turn;
    turn.translate(pivot.x(), pivot.y());
    turn.rotate(pose.tilt);
    turn.translate(-pivot.x(), -pivot.y());
    const QRectF figure(centre.x() - side / 2, centre.y() - side / 2, side, side);
    QRegion region(turn.mapRect(figure).toAlignedRect());
    if (pose.bubble && *pose.bubble > 0 && !bubble.isEmpty()) {
        const QRectF b(width / 2 - bubble.width() / 2, VisitWalk::bubbleY - bubble.height() / 2,
                       bubble.width(), bubble.height());
        region += b.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return region.intersected(QRect(0, 0, int(std::ceil(width)), int(VisitWalk::stripHeight)));
}

void VisitPanel::show(const geo::Rect& rect) {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    const QRect frame = platform::coords::toQt(rect, primary->geometry()).toAlignedRect();
    if (!view_) {
        view_ = std::make_unique<QQuickView>();
        // Override-redirect: on every workspace, never focused, outside task bars and window cycling.
        view_->setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                        Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint |
                        Qt::WindowTransparentForInput);
        QSurfaceFormat f = view_->format();
        f.setAlphaBufferSize(8);
        view_->setFormat(f);
        view_->setColor(Qt::transparent);
        view_->setTitle(QStringLiteral("Tulo visits"));
        view_->setResizeMode(QQuickView::SizeRootObjectToView);
        view_->setInitialProperties({{QStringLiteral("visits"), QVariant::fromValue(&visits_)}});
        view_->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Companion/VisitView.qml")));
        view_->setGeometry(frame);
        view_->create();
        stack_.setShape(view_->winId(), {}, false);
    }
    const bool was = compositing_;
    compositing_ = stack_.compositing();
    if (compositing_ && (!was || cutApplied_)) view_->setMask(QRegion());
    cut_ = QRegion();
    cutApplied_ = false;
    view_->setGeometry(frame);
    t_ = 0;
    hold_.hold(clock_); // draws the first frame at once
    view_->show();
    // The map goes out on Qt's connection and the order on the stack's own: the map first, or a
    // freshly mapped strip would land above the island.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* c = x11->connection()) xcb_flush(c);
    stack_.setLevel(view_->winId(), level);
}

void VisitPanel::hide() {
    hold_.reset();
    if (view_) view_->hide();
}

void VisitPanel::frame() {
    if (!view_) return;
    t_ = secondsBetween(visits_.startedAt(), clock_.wallTime());
    QQuickItem* root = view_->rootObject();
    if (root) root->setProperty("t", t_);
    if (compositing_) return;
    QSizeF bubble;
    // Looked up once, not on every frame; again only after the view made a new one.
    if (root && !bubble_) bubble_ = root->findChild<QQuickItem*>(QStringLiteral("visitBubble"));
    if (bubble_) bubble = bubble_->size();
    const QRegion next = boxes(VisitWalk::at(t_, view_->width()), view_->width(), bubble);
    if (cutApplied_ && next == cut_) return;
    cutApplied_ = true;
    cut_ = next;
    // An empty mask means no cut at all to Qt: nothing to draw is an empty shape of our own.
    if (cut_.isEmpty())
        stack_.setShape(view_->winId(), {}, true);
    else
        view_->setMask(cut_);
}

} // namespace companion
