#pragma once
// Draws halo frames fast enough for 40 a second. The outline's masks (the blurred glow and the
// rim) depend only on the outline and the level's widths, so they are built once and kept; each
// frame only tints the masked pixels by their angle around the centre, through a colour table
// of the turning angular gradient. Qt's conical gradient would cost an arc tangent per pixel
// per frame.
#include "island/HaloModel.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class HaloRenderer {
public:
    // The outline's identity for the cache: the rectangle and radii it was made from.
    struct Shape {
        QRectF rect;
        double topRadius = 0;
        double bottomRadius = 0;
        double topCorners = 0;
        bool operator==(const Shape&) const = default;
    };

    // Paints one frame into `painter` within `clip` (logical coordinates).
    void render(QPainter& painter, const Shape& shape, const QRectF& clip, const HaloModel::Frame& frame,
                const QList<QColor>& colors);

    // Colour of the gradient at a clockwise angle from 3 o'clock, for a start angle (premultiplied).
    QRgb colorAt(double degreesClockwise, double startAngle, const QList<QColor>& colors);

    int maskBuilds() const { return builds_; }

    // Lets the masks and the frame image go while the halo sleeps (about a megabyte around the
    // island); the next frame builds them again.
    void release();
    std::size_t heldBytes() const;

private:
    struct Pixel {
        std::uint32_t offset; // into the frame image, row by row
        std::uint16_t angle;  // clockwise from 3 o'clock, in table steps
        std::uint8_t glow;
        std::uint8_t rim;
    };
    struct Masks {
        Shape shape;
        QRectF clip;
        int bucket = -1; // the level, in twentieths, the widths were built for
        int generation = 0;
        qreal dpr = 0;
        QRect bounds; // device pixels
        std::vector<Pixel> pixels;
    };

    static constexpr int steps = 1024;

    const Masks& masksFor(const Shape& shape, const QRectF& clip, int bucket, qreal dpr);
    void build(Masks& m);
    void fillTable(const QList<QColor>& colors);

    std::array<Masks, 2> cache_;
    int next_ = 0;
    int drawn_ = 0; // generation of the masks the frame image holds
    QImage frame_;
    QList<QColor> tableColors_;
    std::array<QRgb, steps> table_{};
    int builds_ = 0;
};
