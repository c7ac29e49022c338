#pragma once
// A live item's icon for QML: which form it takes and its sizes, from the item as the hub
// publishes it (a map with symbol, tint, progress and pulse).
#include "island/LiveIconModel.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class LiveIconLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant live READ live WRITE setLive NOTIFY changed)
    // "ring", "pulse" or "plain".
    Q_PROPERTY(QString form READ form NOTIFY changed)
    Q_PROPERTY(QString glyph READ glyph NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(double symbolSize READ symbolSize NOTIFY changed)
    Q_PROPERTY(double ringSize READ ringSize NOTIFY changed)
    Q_PROPERTY(double ringWidth READ ringWidth NOTIFY changed)
    Q_PROPERTY(double discSize READ discSize NOTIFY changed)

public:
    using QObject::QObject;

    QVariant live() const { return live_; }
    void setLive(const QVariant& live);
    QString form() const;
    QString glyph() const { return glyph_; }
    QColor tint() const { return tint_; }
    double progress() const { return progress_; }
    double symbolSize() const { return icon_.symbolSize; }
    double ringSize() const { return icon_.ringSize; }
    double ringWidth() const { return icon_.ringWidth; }
    double discSize() const { return icon_.discSize; }

signals:
    void changed();

private:
    QVariant live_;
    LiveIconModel::Icon icon_;
    QString glyph_;
    QColor tint_ = Qt::white;
    double progress_ = 0;
};
