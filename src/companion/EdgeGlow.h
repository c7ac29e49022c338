#pragma once
// The glowing screen edge of a running focus or break: one frameless, override-redirect window
// over the whole chosen screen, below the island, transparent to the pointer, that draws the
// remaining part of the outline. Each new fraction is reached by a 1-second linear move, drawn
// only where the line changed and only once its end moved half a pixel. Without a compositor
// the window is cut to the line's own band (recut as it shrinks) and the shadow is dropped, so
// the rest of the screen never turns black. The window has no full-size buffer of its own: each
// changed stretch is painted into a small image and sent to the window, so the app holds only
// the band's strips. Main thread only.
#include "companion/Focus.h"
#include "platform/Screens.h"
#include "platform/WindowStack.h"
#include "shell/style/Color.h"

#include <QRegion>
#include <QTimer>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Hub;

namespace companion {

class EdgeGlowView;

class EdgeGlow final : public Glow {
public:
    static constexpr int level = 26;     // one below the island
    static constexpr double glide = 1.0; // seconds to reach a new fraction
    static constexpr double shadowRadius = 6;

    // What the line shows, read whenever the timer changes or ticks.
    struct Look {
        double fraction = 1;
        bool paused = false;
        Color tint;
        bool operator==(const Look&) const = default;
    };

    EdgeGlow(Focus& focus, Hub& hub, platform::Screens& screens, platform::WindowStack& stack);
    ~EdgeGlow() override;

    // The first screen with a notch, else the main one, else the first; none without screens.
    static std::optional<std::size_t> chooseScreen(const std::vector<platform::ScreenDescription>& screens,
                                                   std::optional<std::size_t> mainIndex);
    Look look() const;

    void show() override;
    void hide() override;

    // The panel while shown, for tests.
    QWindow* window() const;
    EdgeGlowView* view() const { return view_.get(); }

private:
    Focus& focus_;
    Hub& hub_;
    platform::Screens& screens_;
    platform::WindowStack& stack_;
    std::unique_ptr<EdgeGlowView> view_;
};

// The panel itself.
class EdgeGlowView final : public QWindow {
    Q_OBJECT
public:
    EdgeGlowView(std::function<EdgeGlow::Look()> look, platform::WindowStack& stack, const QRect& screen);
    ~EdgeGlowView() override;

    // Reads the look again; a new fraction starts a glide from where the line is now.
    void refresh();
    double shownFraction() const { return shown_; }
    long long frames() const { return frames_; }
    // The band the window is cut to without a compositor (empty while it composites).
    QRegion band() const { return band_; }
    // Paints the line as it would look now (tests and screenshots).
    void paintLine(QPainter& painter) const;
    // What a move of the line's end from `a` to `b` repaints, and the image sent for one
    // rectangle of it (the benchmark's frame).
    QRect damage(double a, double b) const;
    QImage stretch(const QRect& r) const;

protected:
    void exposeEvent(QExposeEvent* event) override;

private:
    void step();
    // Paints the part of `region` that lies on the band's strips and sends it to the window.
    void paint(const QRegion& region);
    double fractionAt(double t) const;
    void reshape();
    QRegion bandFor(double fraction) const;

    std::function<EdgeGlow::Look()> lookFn_;
    platform::WindowStack& stack_;
    EdgeGlow::Look look_;
    bool compositing_ = true;
    double from_ = 1, to_ = 1, shown_ = 1;
    double glideStart_ = 0;
    double perimeter_ = 0;
    QTimer frame_;
    long long frames_ = 0;
    QRegion band_;
    double bandFraction_ = -1;
    QRegion strips_; // the edges' strips, where the line and its shadow can be
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
};

} // namespace companion
