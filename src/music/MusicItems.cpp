/*
 * Draws the music views from one stored moment per item. For the animated items, setViews() ties
 * the model's signals and the frame clock to update(); a frame also moves the moment on, and
 * paint() asks the model for the levels at that moment. refreshHold() decides whether the clock is
 * held, and has to run again whenever playback, visibility, window or views change. The lyric line
 * and the card edge have no model and ask for a repaint from their own setters.
 */
#include "music/MusicItems.h"

#include "companion/Avatar.h"
#include "island/BoxBlur.h"
#include "music/Music.h"
#include "music/MusicLook.h"
#include "music/MusicViews.h"
#include "shell/style/Symbols.h"
#include "shell/style/UiFont.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>

namespace {

QColor qcolor(const Color& c, double opacity = 1) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a * opacity));
}

double referenceSeconds(std::chrono::system_clock::time_point t) {
    return FrameClock::referenceSeconds(t);
}

QFont symbolFont(double pixels) {
    QFont f(QString::fromLatin1(Symbols::family));
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setBold(true);
    return f;
}

} // namespace

// ---- MusicItem

MusicItem::MusicItem(bool animated, QQuickItem* parent) : QQuickPaintedItem(parent), animated_(animated) {
    setAntialiasing(true);
}

QObject* MusicItem::views() const {
    return views_.data();
}

// An object of another type casts to null and so clears the views, just as passing null does.
void MusicItem::setViews(QObject* views) {
    auto* v = qobject_cast<music::MusicViews*>(views);
    if (v == views_) return;
    // The old model's connections go first, or it would keep repainting this item beside the new
    // one.
    for (auto& c : watched_)
        disconnect(c);
    watched_.clear();
    disconnect(frame_);
    // This hold is on the old views' clock. Letting it go makes refreshHold() below start afresh:
    // it resets the moment and holds the new clock.
    hold_.reset();
    views_ = v;
    if (v) {
        music::Music* m = &v->music();
        for (auto signal : {&music::Music::trackChanged, &music::Music::playingChanged,
                            &music::Music::artChanged, &music::Music::lineChanged})
            watched_.push_back(connect(m, signal, this, [this] {
                // The hold comes before the repaint, so that when playback starts the paint
                // already uses a current moment.
                refreshHold();
                update();
            }));
        if (animated_)
            frame_ = connect(&v->frames(), &FrameClock::frame, this, [this] {
                // The clock is a separate object and may still tick after the views are gone,
                // which leaves the guarded pointer null.
                if (!views_) return;
                moment_ = views_->frames().wallTime();
                update();
            });
    }
    refreshHold();
    update();
    emit viewsChanged();
}

bool MusicItem::playing() const {
    return views_ && views_->music().playing();
}

void MusicItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange) refreshHold();
}

// Brings the hold in line with the present state, so it can be called after any change. Letting go
// leaves moment_ alone, and the item keeps its last moment.
void MusicItem::refreshHold() {
    if (animated_ && views_ && playing() && isVisible() && window()) {
        // Only a hold that is just starting jumps to the present; without this the first paint
        // would use the time at which the item last stood still. Once held, the frames move the
        // moment.
        if (!hold_.held()) moment_ = std::chrono::system_clock::now();
        hold_.hold(views_->frames());
    } else {
        hold_.reset();
    }
}

// ---- MusicArt

MusicArt::MusicArt(QQuickItem* parent) : MusicItem(true, parent) {
    setImplicitWidth(canvasSide(size_));
    setImplicitHeight(canvasSide(size_));
}

void MusicArt::setSize(double s) {
    if (s == size_) return;
    size_ = s;
    setImplicitWidth(canvasSide(s));
    setImplicitHeight(canvasSide(s));
    // A negative bass marks the kept glow as stale. Its image and rectangle depend on the size,
    // while paint() compares only bass and colour.
    glowBass_ = -1;
    update();
    emit sizeChanged();
}

void MusicArt::paint(QPainter* painter) {
    if (!slot()) return;
    const music::Music& m = slot()->music();
    const double s = size_;
    // Six levels are asked for because the bass is the mean of the two lowest of six.
    const double bass = MusicLook::bass(m.bars(moment(), 6));
    const QColor tint = qcolor(m.artColor());
    const QPointF centre(width() / 2, height() / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    // The glow, blurred again only when the bass moved enough or the colour changed.
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The bass is compared with that of the last blur, not of the last frame, so a slow drift
    // still adds up to a new blur. After a glow made at 0.50, 0.51 reuses it and 0.53 makes
    // another.
    if (glowBass_ < 0 || std::abs(bass - glowBass_) >= 0.02 || glowColor_ != tint.rgba() || glow_.isNull()) {
        // The image is measured in device pixels: a width of 44.8 at a ratio of 2 gives 89.6,
        // rounded up to 90. With the ratio set on the image, the drawing below can still use item
        // units.
        const int side = int(std::ceil(width() * dpr));
        glow_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        glow_.setDevicePixelRatio(dpr);
        glow_.fill(Qt::transparent);
        QPainter g(&glow_);
        g.setRenderHint(QPainter::Antialiasing);
        // For size 20 the square is 25.2 wide at bass 0 and 35 at bass 1. The item's implicit side
        // is 44.8, which leaves 4.9 on each side for the blur to spread.
        const double frame = (s + 8) * (0.35 * bass + 0.9);
        QColor c = tint;
        c.setAlphaF(0.55f);
        g.setPen(Qt::NoPen);
        g.setBrush(c);
        // The corner radius grows with the square: 0.28 * 20 = 5.6 at a width of 28 becomes 7 at
        // 35.
        g.drawRoundedRect(QRectF(width() / 2 - frame / 2, height() / 2 - frame / 2, frame, frame),
                          0.28 * s * frame / (s + 8), 0.28 * s * frame / (s + 8));
        // The painter has to finish before the blur works on the same image.
        g.end();
        // The blur amount is multiplied by the pixel ratio because the image is in device pixels,
        // so the glow looks equally soft on each screen.
        BoxBlur::blur(glow_, (6 * bass + 4) * dpr / 2);
        glowBass_ = bass;
        glowColor_ = tint.rgba();
    }
    painter->drawImage(QPointF(0, 0), glow_);

    // The tile.
    const double tile = s * (0.06 * bass + 1);
    const QRectF r(centre.x() - tile / 2, centre.y() - tile / 2, tile, tile);
    QPainterPath clip;
    clip.addRoundedRect(r, 0.28 * tile, 0.28 * tile);
    // The rounded clip is kept between save and restore, so it cuts the picture's corners and
    // nothing drawn later.
    painter->save();
    painter->setClipPath(clip);
    if (m.art()) {
        const QImage& art = *m.art();
        // The larger scale makes the artwork cover the tile, and the clip cuts the rest. A 300 x
        // 200 picture on a tile of 20 takes max(0.067, 0.1), is drawn 30 x 20 and loses 5 on the
        // left and right.
        const double scale = std::max(tile / art.width(), tile / art.height());
        const QSizeF drawn(art.width() * scale, art.height() * scale);
        painter->drawImage(QRectF(centre.x() - drawn.width() / 2, centre.y() - drawn.height() / 2,
                                  drawn.width(), drawn.height()),
                           art);
    } else {
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, tint);
        fill.setColorAt(1, Qt::black);
        painter->fillRect(r, fill);
        painter->setPen(Qt::white);
        painter->setFont(symbolFont(0.45 * tile));
        painter->drawText(r, Qt::AlignCenter, Symbols::glyph("music.note"));
    }
    painter->restore();
}

// ---- TuloVibe

TuloVibe::TuloVibe(QQuickItem* parent) : MusicItem(true, parent) {
    setImplicitWidth(canvasSide(size_));
    setImplicitHeight(canvasSide(size_));
}

double TuloVibe::canvasSide(double size) {
    // The face's own overflow, the sway and the rise, and the note out to the right.
    return AvatarView::canvasSide(size) + size;
}

void TuloVibe::setSize(double s) {
    if (s == size_) return;
    size_ = s;
    setImplicitWidth(canvasSide(s));
    setImplicitHeight(canvasSide(s));
    update();
    emit sizeChanged();
}

// Without music the bass and tilt are 0, so the face is drawn upright and unlifted, and the note
// is left out.
void TuloVibe::paint(QPainter* painter) {
    if (!slot()) return;
    const music::Music& m = slot()->music();
    const bool on = m.playing();
    const double t = referenceSeconds(moment());
    const double s = size_;
    const double bass = on ? MusicLook::bass(m.bars(moment(), 6)) : 0;
    const double tilt = on ? MusicLook::tilt(t) : 0;
    const Avatar avatar = Avatars::orTulo(slot()->avatar());
    const QPointF centre(width() / 2, height() / 2);
    painter->setRenderHint(QPainter::Antialiasing);

    // The character, swaying about its bottom centre and lifted with the bass.
    painter->save();
    const QPointF bottom(centre.x(), centre.y() + s / 2);
    // Moving to the bottom point, turning and moving back makes that point the pivot. The lift is
    // added last and therefore acts in the turned axes, so the face rises along its own lean: 0.18
    // * 18 = 3.24 at size 18 and bass 1.
    painter->translate(bottom);
    painter->rotate(tilt);
    painter->translate(-bottom);
    painter->translate(0, -0.18 * s * bass);
    AvatarView::paintFace(*painter, centre, avatar, s, bass, false, cache_);
    painter->restore();

    if (!on) return;
    const MusicLook::Note note = MusicLook::vibeNote(t, s);
    painter->setOpacity(note.opacity);
    painter->setPen(qcolor(Avatars::tint(avatar)));
    painter->setFont(symbolFont(0.38 * s));
    // The restore above dropped the sway, so the note is placed from the unturned centre. Its dy
    // counts upwards while the painter's y grows downwards, hence the minus.
    const QPointF at(centre.x() + note.dx, centre.y() - note.dy);
    painter->drawText(QRectF(at.x() - s / 2, at.y() - s / 2, s, s), Qt::AlignCenter,
                      Symbols::glyph("music.note"));
    painter->setOpacity(1);
}

// ---- MusicBars

MusicBars::MusicBars(QQuickItem* parent) : MusicItem(true, parent) {
    setImplicitWidth(MusicLook::barsWidth(count_));
    setImplicitHeight(height_);
}

void MusicBars::setCount(int c) {
    // Clamping comes before the comparison, so a negative count equals 0, and heights() can
    // convert the count to an unsigned size.
    c = std::max(c, 0);
    if (c == count_) return;
    count_ = c;
    setImplicitWidth(MusicLook::barsWidth(c));
    update();
    emit shapeChanged();
}

void MusicBars::setBarHeight(double h) {
    if (h == height_) return;
    height_ = h;
    setImplicitHeight(h);
    update();
    emit shapeChanged();
}

// Gives one height per bar, or none without views. If the model returns fewer levels than bars,
// the others count as 0 and barHeight() still gives them the minimum height.
std::vector<double> MusicBars::heights() const {
    std::vector<double> out;
    if (!slot()) return out;
    const bool on = slot()->music().playing();
    const auto levels =
        on ? slot()->music().bars(moment(), count_) : std::vector<double>(std::size_t(count_), 0.0);
    for (int i = 0; i < count_; ++i)
        out.push_back(MusicLook::barHeight(i < int(levels.size()) ? levels[std::size_t(i)] : 0, on, height_));
    return out;
}

void MusicBars::paint(QPainter* painter) {
    if (!slot()) return;
    const QColor tint = qcolor(slot()->music().artColor());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const auto hs = heights();
    // Centres the row in the item: five bars take 5 * 2.6 + 4 * 2.2 = 21.8, and each starts 4.8
    // after the one before.
    const double left = (width() - MusicLook::barsWidth(count_)) / 2;
    for (std::size_t i = 0; i < hs.size(); ++i) {
        const double x = left + double(i) * (MusicLook::barWidth + MusicLook::barGap);
        const QRectF bar(x, (height() - hs[i]) / 2, MusicLook::barWidth, hs[i]);
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, Qt::white);
        fill.setColorAt(1, tint);
        painter->setBrush(fill);
        painter->drawRoundedRect(bar, MusicLook::barWidth / 2, MusicLook::barWidth / 2);
    }
}

// ---- LyricText

namespace {

QFont lyricFont(double size) {
    return UiFont::font(size, QFont::DemiBold);
}

} // namespace

LyricText::LyricText(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // drawnSize and elided depend on the width, so a resize has to notify their bindings too.
    connect(this, &QQuickItem::widthChanged, this, &LyricText::changed);
}

void LyricText::setText(const QString& t) {
    if (t == text_) return;
    text_ = t;
    update();
    emit changed();
}

void LyricText::setSize(double s) {
    if (s == size_) return;
    size_ = s;
    // The height follows the asked size, not the shrunk one, so a long line that shrinks does not
    // move the layout.
    setImplicitHeight(QFontMetricsF(lyricFont(s)).height());
    update();
    emit changed();
}

void LyricText::setTint(const QColor& c) {
    if (c == tint_) return;
    tint_ = c;
    update();
    emit changed();
}

namespace {

// Shared by the two properties and paint(), so what they report is what is drawn. At size 12 in a
// width of 90, text 100 wide is drawn at 10.8; text 150 wide would need 8, under the limit of 9,
// so it is drawn at 9 and cut.
MusicLook::Fit fitOf(const QString& text, double size, double width) {
    return MusicLook::fit(
        size, width, [&](double points) { return QFontMetricsF(lyricFont(points)).horizontalAdvance(text); });
}

} // namespace

double LyricText::drawnSize() const {
    return fitOf(text_, size_, width()).size;
}

bool LyricText::elided() const {
    return fitOf(text_, size_, width()).elide;
}

void LyricText::paint(QPainter* painter) {
    if (text_.isEmpty()) return;
    const MusicLook::Fit f = fitOf(text_, size_, width());
    const QFont font = lyricFont(f.size);
    const QFontMetricsF metrics(font);
    const QString shown = f.elide ? metrics.elidedText(text_, Qt::ElideRight, width()) : text_;
    // The gradient spans the item, not the text, so a short centred line shows only its middle
    // colours.
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, Qt::white);
    QColor end = tint_;
    end.setAlphaF(0.9f);
    fill.setColorAt(1, end);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(font);
    // Text takes its colour from the pen, so the gradient has to go in as the pen's brush.
    painter->setPen(QPen(QBrush(fill), 1));
    painter->drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter | Qt::TextSingleLine, shown);
}

// ---- CardEdge

CardEdge::CardEdge(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void CardEdge::setTint(const QColor& c) {
    if (c == tint_) return;
    tint_ = c;
    update();
    emit tintChanged();
}

void CardEdge::paint(QPainter* painter) {
    QLinearGradient stroke(0, 0, width(), 0);
    QColor start = tint_;
    start.setAlphaF(0.45f);
    stroke.setColorAt(0, start);
    stroke.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.04f));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QBrush(stroke), 0.8));
    painter->setBrush(Qt::NoBrush);
    // The inset of 0.4 is half the pen's width, which keeps the whole stroke inside the item.
    painter->drawRoundedRect(QRectF(0.4, 0.4, width() - 0.8, height() - 0.8), 16, 16);
}
