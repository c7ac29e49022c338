/*
 * Paints a white line with a coloured glow along part of the island's outline and keeps it in step
 * with a hub. Setting the hub connects its signals and copies its present state; after that one
 * animation drives the progress and another the opacity. Changed inputs pass through setters that
 * announce them and request a repaint, and the paint step hands them to a static renderer that
 * needs no item.
 */
#include "island/Ignition.h"

#include "island/ColorList.h"
#include "island/Halo.h"
#include "island/HaloModel.h"
#include "island/Hub.h"
#include "island/PathTrim.h"
#include "shell/style/Spectrum.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

Ignition::Ignition(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFlag(ItemHasContents, true);
}

void Ignition::paint(QPainter* painter) {
    // The margin insets the outline on each side: an item of 200 by 60 with a margin of 10 leaves
    // 180 by 40.
    const QRectF r = boundingRect().adjusted(margin_, margin_, -margin_, -margin_);
    const QPainterPath outline = Halo::outlineFor(r, topRadius_, bottomRadius_, topCorners_);
    render(*painter, outline, r.center(), progress_, colors_, scratch_);
}

void Ignition::render(QPainter& painter, const QPainterPath& outline, QPointF centre, double progress,
                      const QList<QColor>& colors, QImage& scratch) {
    const HaloModel::Trim trim = HaloModel::ignitionTrim(progress);
    const QPainterPath part = PathTrim::trimmed(outline, trim.from, trim.to);
    if (part.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    // With an empty palette the glow is skipped and the white core below is still drawn.
    if (!colors.isEmpty()) {
        // A bevel past the limit: the outline turns straight back at the shoulders' tips.
        QPen pen(Halo::angular(centre, 0, colors), HaloModel::sweepWidth, Qt::SolidLine, Qt::FlatCap,
                 Qt::SvgMiterJoin);
        Halo::glow(painter, part, pen, HaloModel::sweepBlur, 1.0, scratch);
    }
    // Stroked after the glow so that the white core lies on top of it.
    painter.strokePath(
        part, QPen(Qt::white, HaloModel::sweepCoreWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QVariantList Ignition::colorList() const {
    return colorlist::toVariants(colors_);
}

// An equal list returns before the signal, so a config change that leaves the palette alone causes
// no repaint.
void Ignition::setColorList(const QVariantList& list) {
    QList<QColor> colors = colorlist::fromVariants(list);
    if (colors == colors_) return;
    colors_ = std::move(colors);
    changed();
}

void Ignition::changed() {
    emit inputsChanged();
    update();
}

// Setting the value already held does nothing, which spares a repaint and stops property bindings
// from looping.
#define IGNITION_SETTER(fn, member)                                                                          \
    void Ignition::fn(double v) {                                                                            \
        if (v == member) return;                                                                             \
        member = v;                                                                                          \
        changed();                                                                                           \
    }
IGNITION_SETTER(setProgress, progress_)
IGNITION_SETTER(setMargin, margin_)
IGNITION_SETTER(setTopRadius, topRadius_)
IGNITION_SETTER(setBottomRadius, bottomRadius_)
IGNITION_SETTER(setTopCorners, topCorners_)
#undef IGNITION_SETTER

namespace {

// Just EaseOut has its own curve; a Spring hint also gets ease-in-out here, and its damping is not
// used.
QEasingCurve curveFor(const AnimationHint& hint) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The platform's standard ease-in-out and ease-out curves.
    if (hint.kind == AnimationHint::EaseOut)
        curve.addCubicBezierSegment({0, 0}, {0.58, 1}, {1, 1});
    else
        curve.addCubicBezierSegment({0.42, 0}, {0.58, 1}, {1, 1});
    return curve;
}

} // namespace

QObject* Ignition::hubObject() const {
    return hub_;
}

// An object that is not a Hub casts to null and clears the link, leaving progress, colours and
// visibility as they were. The follow methods use the hub without a null check, so they must run
// only while one is set.
void Ignition::setHub(QObject* object) {
    Hub* hub = qobject_cast<Hub*>(object);
    if (hub == hub_) return;
    if (hub_) disconnect(hub_, nullptr, this, nullptr);
    hub_ = hub;
    if (hub_) {
        connect(hub_, &Hub::igniteChanged, this, &Ignition::followIgnite);
        connect(hub_, &Hub::ignitingChanged, this, &Ignition::followIgniting);
        connect(hub_, &Hub::configChanged, this, &Ignition::followPalette);
        // The signals report later changes only, so the present state is copied here, without
        // animation.
        followPalette();
        setProgress(hub_->ignite());
        setVisible(hub_->igniting());
        setOpacity(hub_->igniting() ? 1 : 0);
    }
    emit hubChanged();
}

void Ignition::followPalette() {
    QVariantList colors;
    for (const Color& c : Spectrum::named(hub_->config().halo))
        colors.push_back(toQColor(c));
    setColorList(colors);
}

void Ignition::followIgnite() {
    const AnimationHint hint = hub_->animation("ignite");
    const double target = hub_->ignite();
    // Stopped before the direct path too, or a running sweep would overwrite the value set there.
    if (sweep_) sweep_->stop();
    if (!hint.animated() || hint.duration <= 0) {
        setProgress(target);
        return;
    }
    if (!sweep_) {
        sweep_ = new QVariantAnimation(this);
        connect(sweep_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setProgress(v.toDouble()); });
    }
    // Starts from the progress on screen, so a new target in mid-sweep causes no jump.
    sweep_->setStartValue(progress_);
    sweep_->setEndValue(target);
    // Hints are in seconds and Qt wants milliseconds: 0.5 becomes 500.
    sweep_->setDuration(static_cast<int>(hint.duration * 1000));
    sweep_->setEasingCurve(curveFor(hint));
    sweep_->start();
}

void Ignition::followIgniting() {
    AnimationHint hint = hub_->animation("igniting");
    const bool on = hub_->igniting();
    // The sweep fades in when it appears, also when the hub turns it on at once.
    if (on && !hint.animated()) hint = AnimationHint::easeInOut(fadeIn);
    if (fade_) fade_->stop();
    // Shown before the fade starts, since a hidden item would not show its rising opacity. Fading
    // out, it stays visible until the animation finishes.
    if (on) setVisible(true);
    if (!hint.animated() || hint.duration <= 0) {
        setOpacity(on ? 1 : 0);
        setVisible(on);
        return;
    }
    if (!fade_) {
        fade_ = new QVariantAnimation(this);
        connect(fade_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setOpacity(v.toDouble()); });
        // Connected once and shared by fades in both directions, so it asks the hub for its state
        // now instead of keeping the one from the first fade.
        connect(fade_, &QVariantAnimation::finished, this, [this] { setVisible(hub_ && hub_->igniting()); });
    }
    fade_->setStartValue(opacity());
    fade_->setEndValue(on ? 1.0 : 0.0);
    fade_->setDuration(static_cast<int>(hint.duration * 1000));
    fade_->setEasingCurve(curveFor(hint));
    fade_->start();
}
