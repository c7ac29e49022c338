/*
 * Unpacks a live item's map once per assignment and stores the results, so one changed() covers
 * every property.
 */
#include "island/LiveIconLook.h"

#include "shell/style/Symbols.h"

#include <QVariantMap>

void LiveIconLook::setLive(const QVariant& live) {
    live_ = live;
    const QVariantMap m = live.toMap();
    const QVariant progress = m.value(QStringLiteral("progress"));
    // A missing key yields an invalid variant; that and an explicit null both mean no progress,
    // whereas 0 counts as progress and still selects the ring.
    const bool hasProgress = progress.isValid() && !progress.isNull();
    icon_ = LiveIconModel::icon(hasProgress, m.value(QStringLiteral("pulse")).toBool());
    progress_ = hasProgress ? progress.toDouble() : 0;
    glyph_ = Symbols::glyph(m.value(QStringLiteral("symbol")).toString().toStdString());
    const QColor tint = m.value(QStringLiteral("tint")).value<QColor>();
    // A missing or unconvertible tint gives an invalid colour, replaced by white.
    tint_ = tint.isValid() ? tint : QColor(Qt::white);
    emit changed();
}

QString LiveIconLook::form() const {
    switch (icon_.form) {
    case LiveIconModel::Form::ring:
        return QStringLiteral("ring");
    case LiveIconModel::Form::pulse:
        return QStringLiteral("pulse");
    case LiveIconModel::Form::plain:
        break;
    }
    return QStringLiteral("plain");
}
