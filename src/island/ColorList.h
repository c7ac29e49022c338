#pragma once
// Palettes as QML hands them over (colours or colour texts) and back. Entries that are no
// colour are skipped.
#include <QColor>
#include <QList>
#include <QVariantList>

namespace colorlist {

inline QVariantList toVariants(const QList<QColor>& colors) {
    QVariantList out;
    out.reserve(colors.size());
    for (const QColor& c : colors)
        out.push_back(c);
    return out;
}

inline QList<QColor> fromVariants(const QVariantList& list) {
    QList<QColor> colors;
    for (const QVariant& v : list) {
        QColor c = v.value<QColor>();
        if (!c.isValid() && v.canConvert<QString>()) c = QColor::fromString(v.toString());
        if (c.isValid()) colors.push_back(c);
    }
    return colors;
}

} // namespace colorlist
