#pragma once
// Any character's face at any size, drawn from the face model around the item's centre. The
// item is larger than the head so the glow, Jax's brim, Byte's antenna and Miso's ears overflow
// the placement's frame: place it centred and unclipped. The blurred glows and shadows are kept
// and blurred again only when the size, character or blink changes or `bass` moves by 0.02 or
// more, so a face dancing at 30 fps does not blur every frame.
#include "companion/Avatar.h"
#include "companion/FaceModel.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

class AvatarView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The character's identifier; an unknown one draws Tulo.
    Q_PROPERTY(QString avatar READ avatarId WRITE setAvatarId NOTIFY inputsChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY inputsChanged)
    Q_PROPERTY(double bass READ bass WRITE setBass NOTIFY inputsChanged)
    Q_PROPERTY(bool blink READ blink WRITE setBlink NOTIFY inputsChanged)

public:
    static constexpr double rebuildStep = 0.02;

    // The blurred layers of one face, reused between paints.
    struct Cache {
        bool valid = false;
        Avatar avatar = Avatar::tulo;
        double size = 0;
        bool blink = false;
        double bass = 0;
        std::vector<QImage> layers; // one per primitive that blurs or casts a shadow
        long long rebuilds = 0;
    };

    explicit AvatarView(QQuickItem* parent = nullptr);

    QString avatarId() const;
    void setAvatarId(const QString& id);
    Avatar avatar() const { return avatar_; }
    double size() const { return size_; }
    void setSize(double v);
    double bass() const { return bass_; }
    void setBass(double v);
    bool blink() const { return blink_; }
    void setBlink(bool v);

    // The item's side for a face of size s: room for everything that overflows the head.
    static double canvasSide(double s);
    // Draws the face centred at `centre`.
    static void paintFace(QPainter& painter, QPointF centre, Avatar avatar, double s, double b, bool blink,
                          Cache& cache);
    // The face alone on a transparent square of canvasSide(s), for tests and benchmarks.
    static QImage render(Avatar avatar, double s, double b = 0, bool blink = false);

    const Cache& cache() const { return cache_; }
    void paint(QPainter* painter) override;

signals:
    void inputsChanged();

private:
    void resize();

    Avatar avatar_ = Avatar::tulo;
    double size_ = 34;
    double bass_ = 0;
    bool blink_ = false;
    Cache cache_;
};
