#pragma once
// The visiting buddy as the strip draws it: the character's face with a soft shadow in its own
// colour behind it. The face's pulse is drawn in steps of `bassStep`, each step's picture (face
// and blurred shadow) made once and kept for the character, so a visit blurs nothing after its
// first few frames and moving and tilting the item costs no painting of its own.
#include "companion/AvatarView.h"

#include <QColor>
#include <QImage>
#include <map>

class VisitFigure : public AvatarView {
    Q_OBJECT
    QML_ELEMENT
    // The side of the square, centred on the face, that holds everything the figure draws at any
    // tilt: the view sizes the item to it.
    Q_PROPERTY(double side READ side NOTIFY inputsChanged)
    // Degrees clockwise about the bottom centre of the face's 42 x 40 frame. The figure turns its
    // own picture: Qt's raster engine hands a turned image of this size to its thread pool on
    // every frame, which costs more than the turn itself.
    Q_PROPERTY(double tilt READ tilt WRITE setTilt NOTIFY inputsChanged)
    // The face's pulse; it reaches `bass` in steps of `bassStep`, so the item repaints only on a
    // new step.
    Q_PROPERTY(double pulse READ pulse WRITE setPulse NOTIFY inputsChanged)

public:
    static constexpr double shadowRadius = 6;
    static constexpr double shadowOpacity = 0.5;
    static constexpr double bassStep = 0.05;
    static constexpr double tiltStep = 0.5;      // degrees
    static constexpr std::size_t turnsKept = 96; // turned pictures; the walk repeats every 0.45 s

    explicit VisitFigure(QQuickItem* parent = nullptr);

    // The face and its shadow on one transparent square of canvasSide(size), centred.
    static QImage compose(Avatar avatar, double size, double bass, bool blink);
    // The smallest even side of a square centred on `image` that holds all its visible pixels.
    static int contentSide(const QImage& image);

    double side() const;
    double pulse() const { return pulse_; }
    void setPulse(double v);
    double tilt() const { return tilt_; }
    void setTilt(double v);
    // `image` turned by `degrees` clockwise about `pivot` (in its pixels), bilinear, on a
    // transparent image of the same size.
    static QImage turned(const QImage& image, double degrees, QPointF pivot);

    void paint(QPainter* painter) override;
    // Pictures made so far (tests and benchmarks).
    long long rebuilds() const { return rebuilds_; }

private:
    const QImage& picture();
    int step() const;

    std::map<int, QImage> steps_;                 // by bass step
    std::map<std::pair<int, int>, QImage> turns_; // by bass step and half degree of tilt
    Avatar builtAvatar_ = Avatar::tulo;
    double builtSize_ = -1;
    bool builtBlink_ = false;
    long long rebuilds_ = 0;
    double pulse_ = 0, tilt_ = 0;
    mutable int side_ = 0;
    mutable Avatar sideAvatar_ = Avatar::tulo;
    mutable double sideSize_ = -1;
};
