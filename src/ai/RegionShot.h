#pragma once
// Boxing a region of the screen: every screen is grabbed once (the root window), then covered by a
// window of our own showing the frozen grab dimmed, with a crosshair pointer; dragging a rectangle
// takes it, Esc or a click without a drag cancels. Keyboard and pointer are grabbed while it is
// open. The crop, in device pixels, is written as a PNG on a worker into a file created
// exclusively with mode 0600; a cancel leaves no file. Main thread only, apart from the write.
#include "ai/Explainer.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RegionOverlay;

class RegionShot final : public QObject, public RegionPicker {
    Q_OBJECT
public:
    static constexpr double dim = 0.45;   // the frozen screens' darkening
    static constexpr int minimumDrag = 3; // logical pixels; less is a click

    using Work = std::function<void()>;
    // `background` runs the write on a worker (the global thread pool when empty).
    explicit RegionShot(std::function<void(Work)> background = {}, QObject* parent = nullptr);
    ~RegionShot() override;

    void pick(const std::string& path, std::function<void(Outcome)> done) override;
    bool open() const { return !overlays_.empty(); }

    // The part of a grab of `screen` (logical, global) that the logical rectangle `box` covers, in
    // the grab's device pixels (`ratio` of them per logical pixel); empty when they do not meet.
    static QRect devicePixels(const QRect& box, const QRect& screen, double ratio, const QSize& grab);
    // The rectangle from one corner to the other, the pixel at the far corner left out.
    static QRect spanned(QPoint a, QPoint b);
    // Writes `image` as a PNG into a new file at `path` (never an existing one, never through a
    // link), mode 0600; false and no file when any step fails.
    static bool writePng(const QImage& image, const std::string& path);

    // Pointer and keys as the overlays report them, in global logical coordinates.
    void pressed(QPoint global);
    void moved(QPoint global);
    void released(QPoint global);
    void cancel();

signals:
    // Every overlay is on screen (for measuring and for tests).
    void shown();

private:
    struct Grab {
        QImage image; // device pixels
        QRect screen; // logical, global
        double ratio = 1;
    };
    void finish(std::optional<QImage> crop);
    void overlayExposed();

    std::function<void(Work)> background_;
    std::vector<Grab> grabs_;
    std::vector<std::unique_ptr<RegionOverlay>> overlays_;
    std::string path_;
    std::function<void(Outcome)> done_;
    std::optional<QPoint> anchor_;
    std::optional<int> anchorScreen_;
    QPoint current_;
    int exposed_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
