#pragma once
// A picture from a file drawn to cover the item, cropped to a rounded rectangle: the clipboard
// tiles' pictures, and with `fileIcon` the desktop's icon for a file. Decoded at the item's size,
// never at full size; a file that is gone or unreadable draws nothing.
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class RoundedPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool fileIcon READ fileIcon WRITE setFileIcon NOTIFY fileIconChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    explicit RoundedPicture(QQuickItem* parent = nullptr);

    QString path() const { return path_; }
    void setPath(const QString& path);
    bool fileIcon() const { return fileIcon_; }
    void setFileIcon(bool on);
    double radius() const { return radius_; }
    void setRadius(double r);
    bool loaded() const { return !image_.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void pathChanged();
    void fileIconChanged();
    void radiusChanged();
    void loadedChanged();

protected:
    void geometryChange(const QRectF& next, const QRectF& old) override;

private:
    void reload();

    QString path_;
    bool fileIcon_ = false;
    double radius_ = 0;
    QImage image_;
};
