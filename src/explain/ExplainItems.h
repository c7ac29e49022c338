#pragma once
// The explanation card's two moving drawings: the ring of turning colours along its edge and a
// status line with a highlight sweeping across it. Both follow one 20 fps frame clock, and only
// while they move: the ring while a request runs, the line while it is on screen. A still ring
// draws once and then costs nothing.
#include "island/FrameClock.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <cstdint>
#include <vector>

namespace explain {

// The card's frame clock: 20 fps (at 30 the software renderer spends about 5 % of a core on a
// busy card, at 20 about 2.5 %), paced apart from the logic's scheduler. Tests hand in one of
// their own before the items are made.
FrameClock& frames();
void useFrames(FrameClock* clock);

class FramedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit FramedItem(QQuickItem* parent = nullptr);
    // Seconds since the reference date of the moment drawn.
    double moment() const { return moment_; }
    bool holdsFrames() const { return hold_.held(); }
    long long paints() const { return paints_; }

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void refreshHold(QQuickWindow* shownIn);
    void counted() { ++paints_; }

private:
    double moment_;
    FrameHold hold_;
    long long paints_ = 0;
};

class EdgeStrip;

// The ring: the card's rounded edge (radius 20) stroked with the palette turning around the
// centre once every 1/0.35 s; 2 points wide at full strength with a blurred glow while busy,
// 1 point at 0.45 while idle, when it stands still. It takes no pointer input. It draws through
// four strips along the edges, so a frame repaints only the band the ring touches.
class ExplainEdge : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
public:
    static constexpr double radius = 20;
    static constexpr double turnsPerSecond = 0.35;
    static constexpr double band = 22; // how far in from the edge the ring and its glow reach

    explicit ExplainEdge(QQuickItem* parent = nullptr);
    ~ExplainEdge() override;
    bool busy() const { return busy_; }
    void setBusy(bool busy);
    // The palette's start angle in degrees at a moment (seconds since the reference date).
    static double angle(double moment);
    // The stroke's width and strength for the state.
    static double lineWidth(bool busy) { return busy ? 2 : 1; }
    static double strength(bool busy) { return busy ? 1 : 0.45; }

    // The whole ring at the moment drawn, at the item's size.
    void render(QPainter* painter);
    // Part of it, in the item's coordinates.
    void render(QPainter* painter, const QRectF& part);
    double moment() const { return moment_; }
    bool holdsFrames() const { return hold_.held(); }
    long long paints() const { return paints_; }

signals:
    void busyChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    void refreshHold(QQuickWindow* shownIn);
    void prepare(const QSize& pixels, double scale);
    void recolour();
    void redraw();

    bool busy_ = false;
    double moment_;
    FrameHold hold_;
    long long paints_ = 0;
    std::array<EdgeStrip*, 4> strips_{};
    // The pixels the ring touches, with their place on the palette and their cover in each state;
    // made once per size, so a frame only recolours them.
    struct Pixel {
        std::uint32_t offset;
        std::uint16_t hue;
        std::uint8_t busy, idle;
    };
    std::vector<Pixel> band_;
    QSize prepared_;
    double preparedScale_ = 0;
    double colouredAt_ = -1; // the moment the canvas holds
    bool colouredBusy_ = false;
    std::array<std::uint32_t, 1024> palette_{};
    QImage canvas_;
};

// One of the ring's four strips.
class EdgeStrip : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit EdgeStrip(ExplainEdge* edge);
    void paint(QPainter* painter) override;

private:
    ExplainEdge* edge_;
};

// One line of 13-point medium text filled left to right with faint, white at the sweep, faint,
// the sweep crossing it every 1.25 s.
class Shimmer : public FramedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    static constexpr double sweepsPerSecond = 0.8;

    explicit Shimmer(QQuickItem* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    // The sweep's place across the line (0…1) at a moment.
    static double sweep(double moment);
    void paint(QPainter* painter) override;

signals:
    void textChanged();

private:
    QString text_;
};

} // namespace explain
