#include "island/Ignition.h"

#include "island/Halo.h"
#include "island/HaloModel.h"
#include "island/PathTrim.h"

#include <QPainter>

Ignition::Ignition(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFlag(ItemHasContents, true);
}

void Ignition::paint(QPainter* painter) {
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
    if (!colors.isEmpty()) {
        QPen pen(Halo::angular(centre, 0, colors), HaloModel::sweepWidth, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        Halo::glow(painter, part, pen, HaloModel::sweepBlur, 1.0, scratch);
    }
    painter.strokePath(
        part, QPen(Qt::white, HaloModel::sweepCoreWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QVariantList Ignition::colorList() const {
    QVariantList out;
    for (const QColor& c : colors_)
        out.push_back(c);
    return out;
}

void Ignition::setColorList(const QVariantList& list) {
    QList<QColor> colors;
    for (const QVariant& v : list) {
        QColor c = v.value<QColor>();
        if (!c.isValid() && v.canConvert<QString>()) c = QColor::fromString(v.toString());
        if (c.isValid()) colors.push_back(c);
    }
    if (colors == colors_) return;
    colors_ = std::move(colors);
    changed();
}

void Ignition::changed() {
    emit inputsChanged();
    update();
}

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
