/*
 * Draws a line along the screen's edge whose length follows the focus timer's remaining fraction,
 * in a screen-sized window that takes no input. Showing creates the window and hiding destroys it;
 * in between, each focus change calls refresh(), which sets a new target, and step() glides
 * towards it, re-arming a timer until the line arrives. Pixels go straight to the X server,
 * limited to strips along the edges and to the stretch that changed. With a compositor
 * transparency hides the rest of the window; without one the window is cut to the line's shape.
 */
#include "companion/EdgeGlow.h"

#include "base/Text.h"
#include "companion/EdgePath.h"
#include "island/BoxBlur.h"
#include "island/Hub.h"
#include "island/PathTrim.h"
#include "shell/style/Look.h"

#include <QElapsedTimer>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <xcb/xcb.h>

namespace companion {

namespace {

// Starts on first use and counts elapsed time, so setting the system clock does not disturb a
// glide.
QElapsedTimer& animationClock() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

// Null when Qt does not run on X11 or the application object is gone; callers then skip their
// drawing or cleanup.
xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

double animationNow() {
    return double(animationClock().nsecsElapsed()) / 1e9;
}

QColor qcolor(const Color& c, double opacity) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a * opacity));
}

// The band the line and its shadow may touch, from the window's edge inwards.
constexpr int bandWidth = 24;
constexpr int bareBandWidth = 5; // without a compositor: the line alone

} // namespace

EdgeGlow::EdgeGlow(Focus& focus, Hub& hub, platform::Screens& screens, platform::WindowStack& stack)
    : focus_(focus), hub_(hub), screens_(screens), stack_(stack) {}

EdgeGlow::~EdgeGlow() = default;

// Prefers the first screen with a top safe area, then the main one, then the first. A main index
// beyond the list is ignored: index 2 with two plain screens gives screen 0.
std::optional<std::size_t> EdgeGlow::chooseScreen(const std::vector<platform::ScreenDescription>& screens,
                                                  std::optional<std::size_t> mainIndex) {
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].safeAreaTop > 0) return i;
    if (mainIndex && *mainIndex < screens.size()) return mainIndex;
    if (!screens.empty()) return std::size_t(0);
    return std::nullopt;
}

EdgeGlow::Look EdgeGlow::look() const {
    // The global Look needs its leading colons here, because inside this class the bare name means
    // the nested struct.
    return Look{focus_.remainingFraction(), focus_.paused(),
                focus_.isBreak() ? ::Look::green() : hub_.accent()};
}

QWindow* EdgeGlow::window() const {
    return view_.get();
}

void EdgeGlow::show() {
    if (view_) {
        view_->refresh();
        return;
    }
    const auto list = screens_.screens();
    const auto index = chooseScreen(list, screens_.mainIndex());
    if (!index) return;
    // The description's name is the Qt screen's; its geometry is already in window coordinates.
    QRect geometry;
    for (QScreen* s : QGuiApplication::screens())
        if (base::text::fromQString(s->name()) == list[*index].name) geometry = s->geometry();
    // No Qt screen bears that name, so the primary one stands in.
    if (geometry.isEmpty() && QGuiApplication::primaryScreen())
        geometry = QGuiApplication::primaryScreen()->geometry();
    if (geometry.isEmpty()) return;
    view_ = std::make_unique<EdgeGlowView>([this] { return look(); }, stack_, geometry);
    // The view is the connection's context, so destroying it in hide() also ends the updates.
    QObject::connect(&focus_, &Focus::changed, view_.get(), &EdgeGlowView::refresh);
}

void EdgeGlow::hide() {
    view_.reset();
}

EdgeGlowView::EdgeGlowView(std::function<EdgeGlow::Look()> look, platform::WindowStack& stack,
                           const QRect& screen)
    : lookFn_(std::move(look)), stack_(stack) {
    // Override-redirect: on every workspace, never focused, outside task bars and window cycling.
    setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
             Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput);
    QSurfaceFormat f = format();
    // Must precede create(): the native window's format is fixed when it is made.
    f.setAlphaBufferSize(8);
    setFormat(f);
    setTitle(QStringLiteral("Tulo glow"));
    setGeometry(screen);
    perimeter_ = EdgePath::path(QRectF(QPointF(0, 0), QSizeF(screen.size()))).length();
    look_ = lookFn_();
    // All three start at the current fraction, so the line appears at its length instead of
    // gliding there.
    from_ = to_ = shown_ = look_.fraction;
    compositing_ = stack_.compositing();
    frame_.setTimerType(Qt::PreciseTimer);
    frame_.setSingleShot(true);
    QObject::connect(&frame_, &QTimer::timeout, this, [this] { step(); });
    const int w = screen.width(), h = screen.height(), b = bandWidth;
    // Four strips that do not overlap: at 1920 by 1080, two of 1920 by 24 and two of 24 by 1032.
    // Together they hold 141,696 pixels instead of 2,073,600.
    strips_ = QRegion(0, 0, w, b) + QRegion(0, h - b, w, b) + QRegion(0, b, b, h - 2 * b) +
              QRegion(w - b, b, b, h - 2 * b);
    create();
    if (xcb_connection_t* c = qtConnection()) {
        const auto window = xcb_window_t(winId());
        // Uncovered parts clear to transparent (black only where the shape keeps them, on the line).
        const std::uint32_t clear = 0;
        xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &clear);
        if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)) {
            // Asked of the server, since images must be sent in exactly the window's depth.
            depth_ = g->depth;
            std::free(g);
        }
        gc_ = xcb_generate_id(c);
        xcb_create_gc(c, gc_, window, 0, nullptr);
    }
    stack_.setShape(winId(), {}, false);
    // Cut before the window is shown, so that without a compositor it does not first appear as a
    // full rectangle.
    reshape();
    QWindow::show();
    stack_.setLevel(winId(), EdgeGlow::level);
}

EdgeGlowView::~EdgeGlowView() {
    if (xcb_connection_t* c = gc_ ? qtConnection() : nullptr) xcb_free_gc(c, gc_);
}

double EdgeGlowView::fractionAt(double t) const {
    const double k = std::clamp((t - glideStart_) / EdgeGlow::glide, 0.0, 1.0);
    return from_ + (to_ - from_) * k;
}

void EdgeGlowView::refresh() {
    const EdgeGlow::Look next = lookFn_();
    const bool restyled = next.paused != look_.paused || !(next.tint == look_.tint);
    if (next.fraction != to_) {
        const double now = animationNow();
        // A new target in mid-glide starts from where the line is now, so it does not jump:
        // halfway from 0.8 to 0.6, the new start is 0.7. This has to be computed before the old
        // target and start time are overwritten.
        from_ = fractionAt(now);
        to_ = next.fraction;
        glideStart_ = now;
    }
    look_ = next;
    // A new tint or pause state changes the whole line, while step() repaints only the stretch
    // that moved. Painting reads look_, so that is stored first.
    if (restyled) paint(strips_);
    step();
}

void EdgeGlowView::step() {
    const double now = animationNow();
    const double f = fractionAt(now);
    const double movedPixels = std::abs(f - shown_) * perimeter_;
    // Moves under half a pixel are skipped, except the last one: without it the shown fraction
    // might never equal the target and the timer would keep running.
    if (movedPixels >= 0.5 || (f == to_ && f != shown_)) {
        // The damage needs the old and the new end, so it is taken before shown_ changes;
        // reshaping and painting then read the new value.
        const QRect dirty = damage(shown_, f);
        shown_ = f;
        reshape();
        paint(dirty);
    }
    if (shown_ == to_) return;
    // The next frame comes when the end will have moved another half pixel.
    const double speed = std::abs(to_ - from_) * perimeter_ / EdgeGlow::glide; // pixels a second
    const double wait = speed > 0 ? 0.5 / speed : EdgeGlow::glide;
    // A glide over 20 pixels takes a frame every fortieth of its duration, but no wait is shorter
    // than a sixtieth of a second. Starting the timer again replaces a pending shot, so frequent
    // refreshes do not pile up frames.
    frame_.start(int(std::clamp(wait, 1.0 / 60, EdgeGlow::glide) * 1000));
}

QRect EdgeGlowView::damage(double a, double b) const {
    const QRectF r(QPointF(0, 0), QSizeF(size()));
    // Ordered by size because the line may shrink or grow. The margin below covers the round cap
    // and the width of the stroke, and with a compositor its shadow too.
    const QPainterPath part = PathTrim::trimmed(EdgePath::path(r), std::min(a, b), std::max(a, b));
    const int m = compositing_ ? bandWidth : bareBandWidth;
    return part.boundingRect().toAlignedRect().adjusted(-m, -m, m, m);
}

QRegion EdgeGlowView::bandFor(double fraction) const {
    const QRectF r(QPointF(0, 0), QSizeF(size()));
    QRegion region;
    const QPainterPath line = EdgePath::visible(r, fraction);
    for (const QPolygonF& poly : line.toSubpathPolygons())
        for (int i = 1; i < poly.size(); ++i)
            region += QRectF(poly[i - 1], poly[i])
                          .normalized()
                          .toAlignedRect()
                          .adjusted(-bareBandWidth, -bareBandWidth, bareBandWidth, bareBandWidth);
    return region.intersected(QRect(QPoint(0, 0), size()));
}

void EdgeGlowView::reshape() {
    if (compositing_) return;
    // Recut once the line is a pixel shorter or done gliding: each cut goes to the server.
    if (bandFraction_ == shown_) return;
    // A negative bandFraction_ skips this one-pixel test, so a first cut is not held back.
    if (bandFraction_ >= 0 && shown_ != to_ && std::abs(bandFraction_ - shown_) * perimeter_ < 1) return;
    bandFraction_ = shown_;
    band_ = bandFor(shown_);
    setMask(band_);
}

void EdgeGlowView::paintLine(QPainter& painter) const {
    const QRectF r(QPointF(0, 0), QSizeF(size()));
    const QPainterPath line = EdgePath::visible(r, shown_);
    const double opacity = look_.paused ? 0.35 : 0.85;
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(qcolor(look_.tint, opacity), EdgePath::lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (compositing_) {
        // The shadow: a wide faint stroke under the line; blurring the band each frame costs too much.
        QPen glow = pen;
        // The stroke spreads evenly to both sides, so the radius counts twice.
        glow.setWidthF(EdgePath::lineWidth + 2 * EdgeGlow::shadowRadius);
        glow.setColor(qcolor(look_.tint, 0.9 * 0.25));
        painter.strokePath(line, glow);
    }
    painter.strokePath(line, pen);
}

void EdgeGlowView::exposeEvent(QExposeEvent*) {
    // Rare (mapping, or an uncovered stretch without a compositor): the whole band again.
    if (isExposed()) paint(strips_);
}

QImage EdgeGlowView::stretch(const QRect& r) const {
    QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
    // Sent pixels replace the old ones rather than blend with them, so the transparent ones erase
    // the line where it has withdrawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-r.topLeft());
    paintLine(painter);
    return image;
}

void EdgeGlowView::paint(const QRegion& region) {
    xcb_connection_t* c = qtConnection();
    // Skipping a window that is not exposed loses nothing: its expose event paints all the strips.
    if (!c || !gc_ || !isExposed() || (depth_ != 24 && depth_ != 32)) return;
    ++frames_;
    // A request carries at most this many bytes of pixels.
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    // A damage box around a corner can reach far into the screen; the intersection keeps only its
    // part along the edges.
    for (const QRect& r : region.intersected(strips_)) {
        const QImage image = stretch(r);
        // 32-bit pixels in the server's order: Qt's premultiplied ARGB on a little-endian host
        // is what a depth-32 (and, without its alpha byte, a depth-24) window takes.
        const std::size_t rowBytes = std::size_t(image.bytesPerLine());
        // The limit above is counted in units of four bytes. With 65,535 units, 262,076 bytes
        // remain for pixels; a row of 1920 pixels takes 7680, so 34 rows fit and a strip 24 high
        // goes in one request. At least one row is sent each time, so the loop always advances.
        const int rowsPerRequest = int(std::max<std::size_t>(1, maxBytes / rowBytes));
        for (int y = 0; y < image.height(); y += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, image.height() - y);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(winId()), gc_,
                          std::uint16_t(image.width()), std::uint16_t(rows), std::int16_t(r.x()),
                          std::int16_t(r.y() + y), 0, depth_, std::uint32_t(rowBytes * std::size_t(rows)),
                          image.constScanLine(y));
        }
    }
    // These requests bypass Qt's own drawing and could otherwise wait in the connection's buffer.
    xcb_flush(c);
}

} // namespace companion
