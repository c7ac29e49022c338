#pragma once
// A picture at an alert's leading edge: filling its frame (aspect kept, overflow cut off) and
// clipped to a rounded rectangle. The file is decoded once at the size it is shown.
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class BadgeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY sourceChanged)

public:
    explicit BadgeImage(QQuickItem* parent = nullptr);

    QString source() const { return source_; }
    void setSource(const QString& path);
    double radius() const { return radius_; }
    void setRadius(double r);
    bool loaded() const { return !image_.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void radiusChanged();

private:
    QString source_;
    double radius_ = 9;
    QImage image_;
};
