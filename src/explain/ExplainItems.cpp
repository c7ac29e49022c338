/*
 * Draws the card's coloured edge ring and its shimmering line of text, both animated from a shared
 * frame clock. An item holds the clock only while it is visible in a window, and the ring only
 * while it is also busy; each frame then stores the time and asks for a repaint. The ring is
 * coloured once per moment into one canvas, from which four strips along the edges copy their
 * parts. Work that depends on size is done apart from the recolouring, so a frame only looks up
 * colours.
 */
#include "explain/ExplainItems.h"

#include "base/QtScheduler.h"
#include "island/BoxBlur.h"
#include "shell/style/Color.h"
#include "shell/style/Look.h"
#include "shell/style/Spectrum.h"
#include "shell/style/UiFont.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace explain {

namespace {

// Not owned; null selects the built-in clock.
FrameClock* given = nullptr;

// Rounding down keeps negative input in range too: -0.25 gives 0.75.
double frac(double v) {
    return v - std::floor(v);
}

QFont shimmerFont() {
    return UiFont::font(13, QFont::Medium);
}

// The cover of a rounded rectangle's edge stroked inside its border.
QImage strokeCover(const QSize& pixels, double scale, double lineWidth) {
    QImage cover(pixels, QImage::Format_Alpha8);
    cover.fill(0);
    QPainter p(&cover);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // A pen is centred on its path, so moving the path in by half the width keeps the stroke
    // inside the border. The corner radius shrinks by the same amount, which leaves the outer edge
    // at the full radius.
    const double inset = lineWidth / 2;
    const QRectF box(inset, inset, pixels.width() / scale - lineWidth, pixels.height() / scale - lineWidth);
    QPainterPath path;
    path.addRoundedRect(box, ExplainEdge::radius - inset, ExplainEdge::radius - inset);
    p.setPen(QPen(Qt::black, lineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    return cover;
}

} // namespace

FrameClock& frames() {
    // An injected clock is checked on each call, before the built-in one is created. The built-in
    // pair is never deleted, so it stays valid for items destroyed late at exit.
    if (given) return *given;
    // Paced apart from the logic's scheduler: frames never drive state.
    static auto* ticks = new base::QtScheduler();
    static auto* clock = new FrameClock(1.0 / 20, *ticks);
    return *clock;
}

// Call this before creating items: they connect to the current clock in their constructors but
// take their holds from whichever clock is current later. The given clock must outlive its use.
void useFrames(FrameClock* clock) {
    given = clock;
}

// ---- FramedItem

FramedItem::FramedItem(QQuickItem* parent) : QQuickPaintedItem(parent), moment_(frames().time()) {
    setAntialiasing(true);
    connect(&frames(), &FrameClock::frame, this, [this] {
        // Another item's hold can keep the clock running, so an item without one ignores the
        // frame.
        if (!hold_.held()) return;
        moment_ = frames().time();
        update();
    });
}

void FramedItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // The scene change brings the new window, null on removal, which releases the hold. The
    // visibility change brings no window, so the item's own is asked for.
    if (change == ItemSceneChange) refreshHold(value.window);
    if (change == ItemVisibleHasChanged) refreshHold(window());
}

void FramedItem::refreshHold(QQuickWindow* shownIn) {
    if (isVisible() && shownIn) {
        if (!hold_.held()) {
            hold_.hold(frames());
            // The time is read again so that an item shown after a pause does not start from its
            // old moment.
            moment_ = frames().time();
        }
    } else {
        hold_.reset();
    }
}

// ---- ExplainEdge

ExplainEdge::ExplainEdge(QQuickItem* parent) : QQuickItem(parent), moment_(frames().time()) {
    // Clicks and drags reach the card under the ring.
    setAcceptedMouseButtons(Qt::NoButton);
    const auto& colours = Spectrum::colors();
    const std::size_t n = palette_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Spreads the colours evenly over the palette by linear mixing: with five colours and 1024
        // entries, entry 512 lands at 2.0, exactly on the third colour. At least two colours are
        // needed, as size() - 2 would wrap around for one.
        const double at = double(i) / double(n) * double(colours.size() - 1);
        const auto k = std::min(std::size_t(at), colours.size() - 2);
        const double t = at - double(k);
        const Color& a = colours[k];
        const Color& b = colours[k + 1];
        auto mix = [t](double x, double y) { return int(std::lround((x + (y - x) * t) * 255)); };
        palette_[i] = qRgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
    }
    for (auto& strip : strips_)
        strip = new EdgeStrip(this);
    connect(&frames(), &FrameClock::frame, this, [this] {
        if (!hold_.held()) return;
        moment_ = frames().time();
        redraw();
    });
}

ExplainEdge::~ExplainEdge() = default;

void ExplainEdge::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    refreshHold(window());
    // Needed in both directions: the idle line differs from the busy one, and once the hold is
    // released no frame would repaint it.
    redraw();
    emit busyChanged();
}

// Degrees from 0 up to but not including 360.
double ExplainEdge::angle(double moment) {
    return frac(moment * turnsPerSecond) * 360;
}

void ExplainEdge::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) refreshHold(value.window);
    if (change == ItemVisibleHasChanged) refreshHold(window());
}

void ExplainEdge::refreshHold(QQuickWindow* shownIn) {
    // An idle ring stands still, so it needs no frames.
    if (busy_ && isVisible() && shownIn) {
        if (!hold_.held()) {
            hold_.hold(frames());
            moment_ = frames().time();
        }
    } else {
        hold_.reset();
    }
}

void ExplainEdge::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    // The top and bottom strips take the full width and the sides fill the height between them, so
    // none overlap and the middle is never painted. Limiting the band to half of each dimension
    // keeps small sizes valid; at h / 2 the side strips have no height and are skipped when
    // painting.
    const double w = now.width(), h = now.height(), b = std::min({band, w / 2, h / 2});
    const QRectF parts[4] = {{0, 0, w, b}, {0, h - b, w, b}, {0, b, b, h - 2 * b}, {w - b, b, b, h - 2 * b}};
    for (int i = 0; i < 4; ++i) {
        strips_[i]->setPosition(parts[i].topLeft());
        strips_[i]->setSize(parts[i].size());
    }
    redraw();
}

void ExplainEdge::redraw() {
    for (EdgeStrip* strip : strips_)
        strip->update();
}

// Does the costly work for one size and scale: it lists the visible ring pixels with their
// direction and their busy and idle cover. The recolouring can then leave out strokes, blur and
// trigonometry.
void ExplainEdge::prepare(const QSize& pixels, double scale) {
    prepared_ = pixels;
    preparedScale_ = scale;
    // Marks the new, blank canvas as not yet coloured, so recolour() does not take it for
    // finished.
    colouredAt_ = -1;
    band_.clear();
    canvas_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas_.fill(Qt::transparent);
    if (pixels.isEmpty()) return;
    const QImage busyLine = strokeCover(pixels, scale, lineWidth(true));
    const QImage idleLine = strokeCover(pixels, scale, lineWidth(false));
    QImage glow = strokeCover(pixels, scale, 6);
    BoxBlur::blur(glow, 8.0 / 2 * scale);
    const double cx = pixels.width() / 2.0, cy = pixels.height() / 2.0;
    const int reach = int(std::ceil(band * scale));
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* b = busyLine.constScanLine(y);
        const uchar* i = idleLine.constScanLine(y);
        const uchar* g = glow.constScanLine(y);
        const bool rowInBand = y < reach || y >= pixels.height() - reach;
        for (int x = 0; x < pixels.width(); ++x) {
            // Pixels beyond the band are left out because no strip shows them.
            if (!rowInBand && x >= reach && x < pixels.width() - reach) continue;
            const double s = b[x] / 255.0;
            // The glow lies under the line and fills only what the line leaves open: half line
            // cover with full glow gives 0.5 + 0.6 * 0.5 = 0.8. The sum cannot exceed 1.
            const double busyCover = s + 0.6 * (g[x] / 255.0) * (1 - s);
            const double idleCover = i[x] / 255.0 * strength(false);
            // Below one 8-bit step in both states the pixel would be invisible, so it stays
            // transparent and out of the list.
            if (busyCover < 1.0 / 255 && idleCover < 1.0 / 255) continue;
            // Clockwise from the trailing side, as the screen's y grows downwards.
            double theta = std::atan2(y + 0.5 - cy, x + 0.5 - cx) / (2 * std::numbers::pi);
            if (theta < 0) theta += 1;
            // The direction becomes a step from 0 to 1023: straight down is a quarter turn, 256. A
            // value just under a full turn can round to 1024 and is held at 1023.
            band_.push_back({std::uint32_t(y * pixels.width() + x),
                             std::uint16_t(std::min<long>(std::lround(theta * 1024), 1023)),
                             std::uint8_t(std::lround(busyCover * 255)),
                             std::uint8_t(std::lround(idleCover * 255))});
        }
    }
}

void ExplainEdge::recolour() {
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    if (pixels != prepared_ || scale != preparedScale_) prepare(pixels, scale);
    // Four strips ask for the canvas in each frame; the first colours it and the others find it
    // done. A change of busy at the same moment still recolours.
    if (colouredAt_ == moment_ && colouredBusy_ == busy_) return;
    colouredAt_ = moment_;
    colouredBusy_ = busy_;
    ++paints_;
    // A turn of 90 degrees gives 256; rounding up to 1024 wraps to 0.
    const auto start = std::uint32_t(std::lround(angle(moment_) / 360 * 1024)) & 1023;
    // The offsets count pixels across the whole image, which works because rows of 32-bit pixels
    // have no padding.
    auto* out = reinterpret_cast<QRgb*>(canvas_.bits());
    for (const Pixel& p : band_) {
        const std::uint32_t cover = busy_ ? p.busy : p.idle;
        // Adding 1024 keeps the unsigned difference from going below zero: direction 100 with
        // start 256 gives entry 868. The mask requires a palette of 1024 entries.
        const QRgb c = palette_[(p.hue + 1024 - start) & 1023];
        // The canvas is premultiplied, so each channel is scaled by the cover: red 200 at cover
        // 128 is stored as 100. Every listed pixel is overwritten, so the canvas needs no clearing
        // between frames.
        out[p.offset] = qRgba(qRed(c) * cover / 255, qGreen(c) * cover / 255, qBlue(c) * cover / 255, cover);
    }
}

void ExplainEdge::render(QPainter* painter) {
    render(painter, QRectF(0, 0, width(), height()));
}

void ExplainEdge::render(QPainter* painter, const QRectF& part) {
    recolour();
    if (canvas_.isNull()) return;
    const double scale = preparedScale_ > 0 ? preparedScale_ : 1.0;
    // `part` is in the ring's coordinates and the canvas in device pixels, while the painter
    // starts at the strip's own corner.
    const QRectF source(part.x() * scale, part.y() * scale, part.width() * scale, part.height() * scale);
    painter->drawImage(QRectF(0, 0, part.width(), part.height()), canvas_, source);
}

EdgeStrip::EdgeStrip(ExplainEdge* edge) : QQuickPaintedItem(edge), edge_(edge) {
    // The strips lie over the card as well, so they too must let presses through.
    setAcceptedMouseButtons(Qt::NoButton);
}

void EdgeStrip::paint(QPainter* painter) {
    if (width() <= 0 || height() <= 0) return;
    // A strip is a direct child of the ring, so its position is already in the ring's coordinates.
    edge_->render(painter, QRectF(position(), size()));
}

// ---- Shimmer

Shimmer::Shimmer(QQuickItem* parent) : FramedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setImplicitHeight(std::ceil(QFontMetricsF(shimmerFont()).height()));
}

void Shimmer::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // Rounded up so that a fractional width does not cut the last letter.
    setImplicitWidth(std::ceil(QFontMetricsF(shimmerFont()).horizontalAdvance(text)));
    update();
    emit textChanged();
}

double Shimmer::sweep(double moment) {
    return frac(moment * sweepsPerSecond);
}

void Shimmer::paint(QPainter* painter) {
    counted();
    const double p = sweep(moment());
    const QColor faint = toQColor(Look::faint());
    QLinearGradient fill(0, 0, width(), 0);
    // The stops are kept within 0 and 1, the range a gradient accepts: at p = 0.1 they fall at 0,
    // 0.1 and 0.3. At p = 0 the white stop replaces the faint one at the same place.
    fill.setColorAt(std::max(p - 0.2, 0.0), faint);
    fill.setColorAt(p, Qt::white);
    fill.setColorAt(std::min(p + 0.2, 1.0), faint);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(shimmerFont());
    // Text is drawn with the pen, so the gradient has to be the pen's brush to colour the letters.
    painter->setPen(QPen(QBrush(fill), 1));
    painter->drawText(QRectF(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

} // namespace explain
