#pragma once
// The strip the visits walk in: one frameless, override-redirect, transparent window across the
// main screen under the desktop's top bar, 96 points high, at level 25, that never takes the
// pointer (an empty input shape). Built on the first visit and then only moved, shown and
// hidden. While a visit shows, a 60 fps frame clock tells the view how far the visit has got;
// none runs while the strip is hidden. Without a compositor the window is cut each frame to the
// figure's and the bubble's boxes, so the rest of the strip never turns black. Main thread only.
#include "companion/Visits.h"
#include "island/FrameClock.h"
#include "platform/WindowStack.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRegion>
#include <QSizeF>
#include <memory>

class QQuickView;

namespace companion {

class VisitPanel final : public QObject, public Visits::Strip {
    Q_OBJECT
public:
    static constexpr int level = 25;
    static constexpr double frameInterval = 1.0 / 60;

    // `frames` paces the frame clock; its wall clock and the visits' must agree.
    VisitPanel(Visits& visits, platform::WindowStack& stack, base::Scheduler& frames,
               QObject* parent = nullptr);
    ~VisitPanel() override;

    void show(const geo::Rect& rect) override;
    void hide() override;

    // The window once built (tests, screenshots).
    QQuickView* window() const { return view_.get(); }
    const FrameClock& clock() const { return clock_; }
    // Seconds into the visit at the last frame.
    double shownTime() const { return t_; }
    // The cut without a compositor (empty while one composites).
    QRegion cut() const { return cut_; }
    // What the window is cut to for a pose in a strip of `width` with the bubble's size.
    static QRegion boxes(const VisitWalk::Pose& pose, double width, const QSizeF& bubble);

private:
    void frame();

    Visits& visits_;
    platform::WindowStack& stack_;
    FrameClock clock_;
    FrameHold hold_;
    std::unique_ptr<QQuickView> view_;
    QPointer<QQuickItem> bubble_; // the speech bubble in the view, for the cut
    bool compositing_ = true;
    double t_ = 0;
    QRegion cut_;
    bool cutApplied_ = false;
};

} // namespace companion
