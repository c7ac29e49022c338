#pragma once
// A tray tile's picture: an image file fills the item (cropped), a file's icon is fitted inside
// with a margin; both come from the thumbnail cache, so a picture still being decoded draws
// nothing until it arrives (`loaded` tells the view to show the symbol meanwhile).
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class ThumbCache;

class ThumbPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(double inset READ inset WRITE setInset NOTIFY insetChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    explicit ThumbPicture(QQuickItem* parent = nullptr);

    QString path() const { return path_; }
    void setPath(const QString& path);
    bool image() const { return image_; }
    void setImage(bool on);
    double radius() const { return radius_; }
    void setRadius(double r);
    double inset() const { return inset_; } // the margin around a file's icon
    void setInset(double inset);
    bool loaded() const { return !picture_.isNull(); }
    const QImage& picture() const { return picture_; }

    // Tests give their own cache; the app's is shared.
    static void useCache(ThumbCache* cache);

    void paint(QPainter* painter) override;

signals:
    void pathChanged();
    void imageChanged();
    void radiusChanged();
    void insetChanged();
    void loadedChanged();

private:
    void reload();
    void arrived(const QString& path);

    QString path_;
    bool image_ = false;
    double radius_ = 0;
    double inset_ = 12;
    QImage picture_;
    QMetaObject::Connection waiting_;
};
