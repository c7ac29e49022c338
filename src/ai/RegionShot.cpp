#include "ai/RegionShot.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>
#include <QThreadPool>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

// One screen's cover: the frozen grab, dimmed, with the box being dragged shown undimmed.
class RegionOverlay final : public QRasterWindow {
public:
    RegionOverlay(RegionShot& shot, QScreen* screen, QImage image, double ratio)
        : shot_(shot), image_(std::move(image)) {
        image_.setDevicePixelRatio(ratio);
        setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint | Qt::Tool);
        setScreen(screen);
        setGeometry(screen->geometry());
        setCursor(Qt::CrossCursor);
    }

    // The box in global logical coordinates; none while nothing is dragged.
    void setBox(std::optional<QRect> box) {
        if (box == box_) return;
        box_ = box;
        update();
    }
    // Keyboard and pointer come here however the pointer moves between screens.
    bool grabInput() {
        requestActivate();
        const bool keys = setKeyboardGrabEnabled(true);
        const bool mouse = setMouseGrabEnabled(true);
        return keys && mouse;
    }
    std::function<void()> onExposed;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPointF(0, 0), image_);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size())),
                   QColor(0, 0, 0, int(std::lround(RegionShot::dim * 255))));
        if (box_) {
            const QRect local =
                box_->translated(-geometry().topLeft()).intersected(QRect(QPoint(0, 0), size()));
            if (!local.isEmpty()) {
                const double r = image_.devicePixelRatio();
                const QRectF source(local.x() * r, local.y() * r, local.width() * r, local.height() * r);
                p.drawImage(QRectF(local), image_, source);
                p.setPen(QPen(QColor(255, 255, 255, 220), 1));
                p.drawRect(QRectF(local).adjusted(0.5, 0.5, -0.5, -0.5));
            }
        }
    }
    void exposeEvent(QExposeEvent* e) override {
        QRasterWindow::exposeEvent(e);
        if (isExposed() && !exposedOnce_) {
            exposedOnce_ = true;
            if (onExposed) onExposed();
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) shot_.pressed(e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override { shot_.moved(e->globalPosition().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) shot_.released(e->globalPosition().toPoint());
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) shot_.cancel();
    }

private:
    RegionShot& shot_;
    QImage image_;
    std::optional<QRect> box_;
    bool exposedOnce_ = false;
};

RegionShot::RegionShot(std::function<void(Work)> background, QObject* parent)
    : QObject(parent), background_(std::move(background)) {
    if (!background_) background_ = [](Work work) { QThreadPool::globalInstance()->start(std::move(work)); };
}

RegionShot::~RegionShot() {
    *alive_ = false;
}

void RegionShot::pick(const std::string& path, std::function<void(Outcome)> done) {
    if (open()) return;
    grabs_.clear();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QPixmap pixmap = screen->grabWindow(0);
        if (pixmap.isNull()) continue;
        grabs_.push_back({pixmap.toImage(), screen->geometry(), screen->devicePixelRatio()});
    }
    if (grabs_.empty()) {
        // Nothing could be read of the screen: the caller says so; no window, no file.
        if (done) done(Outcome::noAccess);
        return;
    }
    path_ = path;
    done_ = std::move(done);
    anchor_.reset();
    anchorScreen_.reset();
    exposed_ = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const Grab& g : grabs_) {
        QScreen* screen = nullptr;
        for (QScreen* s : screens)
            if (s->geometry() == g.screen) screen = s;
        if (!screen) continue;
        auto overlay = std::make_unique<RegionOverlay>(*this, screen, g.image, g.ratio);
        overlay->onExposed = [this] { overlayExposed(); };
        overlays_.push_back(std::move(overlay));
    }
    for (auto& o : overlays_)
        o->show();
}

void RegionShot::overlayExposed() {
    if (++exposed_ < int(overlays_.size())) return;
    // The grab goes to the cover under the pointer; the others get their events through it.
    const QPoint at = QCursor::pos();
    RegionOverlay* target = overlays_.front().get();
    for (auto& o : overlays_)
        if (o->geometry().contains(at)) target = o.get();
    if (!target->grabInput()) base::log("The screen picker could not grab the keyboard or the pointer");
    emit shown();
}

QRect RegionShot::spanned(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

QRect RegionShot::devicePixels(const QRect& box, const QRect& screen, double ratio, const QSize& grab) {
    const QRect local = box.intersected(screen).translated(-screen.topLeft());
    if (local.isEmpty()) return {};
    const int x0 = int(std::floor(local.left() * ratio));
    const int y0 = int(std::floor(local.top() * ratio));
    const int x1 = int(std::ceil((local.right() + 1) * ratio));
    const int y1 = int(std::ceil((local.bottom() + 1) * ratio));
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)).intersected(QRect(QPoint(0, 0), grab));
}

void RegionShot::pressed(QPoint global) {
    if (!open()) return;
    anchor_ = global;
    current_ = global;
    anchorScreen_.reset();
    for (std::size_t i = 0; i < grabs_.size(); ++i)
        if (grabs_[i].screen.contains(global)) anchorScreen_ = int(i);
}

void RegionShot::moved(QPoint global) {
    if (!open() || !anchor_) return;
    current_ = global;
    const QRect box = spanned(*anchor_, current_);
    for (auto& o : overlays_)
        o->setBox(box);
}

void RegionShot::released(QPoint global) {
    if (!open() || !anchor_) return;
    current_ = global;
    const QPoint d = current_ - *anchor_;
    if (std::abs(d.x()) < minimumDrag && std::abs(d.y()) < minimumDrag) return finish(std::nullopt);
    if (!anchorScreen_) return finish(std::nullopt);
    // A box dragged across screens keeps to the screen where it began.
    const Grab& g = grabs_[std::size_t(*anchorScreen_)];
    const QRect pixels = devicePixels(spanned(*anchor_, current_), g.screen, g.ratio, g.image.size());
    if (pixels.isEmpty()) return finish(std::nullopt);
    finish(g.image.copy(pixels));
}

void RegionShot::cancel() {
    if (!open()) return;
    finish(std::nullopt);
}

void RegionShot::finish(std::optional<QImage> crop) {
    for (auto& o : overlays_) {
        o->setKeyboardGrabEnabled(false);
        o->setMouseGrabEnabled(false);
        o->hide();
        // Deleted once back in the event loop: this may run inside one overlay's own key or
        // mouse handler.
        o.release()->deleteLater();
    }
    overlays_.clear();
    grabs_.clear();
    anchor_.reset();
    auto done = std::move(done_);
    done_ = {};
    if (!crop) {
        if (done) done(Outcome::cancelled);
        return;
    }
    // Encoding a large PNG takes longer than a frame: the worker writes, the main thread hears.
    std::weak_ptr<bool> alive = alive_;
    background_([alive, image = std::move(*crop), path = path_, done = std::move(done)]() mutable {
        const bool written = writePng(image, path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, written, done = std::move(done)] {
                if (alive.expired()) return;
                if (done) done(written ? Outcome::taken : Outcome::cancelled);
            },
            Qt::QueuedConnection);
    });
}

bool RegionShot::writePng(const QImage& image, const std::string& path) {
    if (image.isNull() || path.empty()) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = false;
    {
        QFile file;
        if (file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            QImageWriter writer(&file, "png");
            ok = writer.write(image) && file.flush();
            file.close();
        }
    }
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}
