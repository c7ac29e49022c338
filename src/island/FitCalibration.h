#pragma once
// Lining the island up with another app's pill by hand: a small floating card under the top bar
// shows the pill's width, height, distance from the top and sideways shift, each moved one point
// a tap. Every tap is stored at once and the island refits live; while the card is up the hub's
// `fitting` keeps the halo awake so the lit edge shows against the pill. Done only hides the card.
// Named apart from `Fit`, the namespace of the island window's own frame rules, which the window
// controller applies. Main thread only.
#include "platform/Geo.h"
#include "platform/Screens.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FloatingCard;
class Hub;
namespace base {
class Defaults;
}
namespace platform {
class Haptics;
class WindowStack;
} // namespace platform

class FitCalibration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by start-up")
    Q_PROPERTY(double w READ w NOTIFY changed)
    Q_PROPERTY(double h READ h NOTIFY changed)
    Q_PROPERTY(double top READ top NOTIFY changed)
    Q_PROPERTY(double x READ x NOTIFY changed)

public:
    static constexpr double cardWidth = 300;
    static constexpr double cardHeight = 214;
    static constexpr double belowTop = 70; // the card's top under the top of the visible frame
    static constexpr double minWidth = 30;
    static constexpr double minHeight = 12;

    struct Deps {
        Hub& hub;
        base::Defaults& defaults;
        platform::Haptics& haptics;
        platform::Screens& screens;
        platform::WindowStack& stack;
    };
    explicit FitCalibration(Deps deps, QObject* parent = nullptr);
    ~FitCalibration() override;

    // The first screen with a notch, else the main one; none when neither is known.
    static std::optional<std::size_t> chooseScreen(const std::vector<platform::ScreenDescription>& screens,
                                                   std::optional<std::size_t> mainIndex);
    // Centred, its top 70 points below the top of the visible frame (global points, y up).
    static geo::Rect cardFrame(const geo::Rect& visibleFrame);
    // A value as the card prints it: the nearest whole number, halves away from zero.
    static std::string printed(double value);
    Q_INVOKABLE QString print(double value) const { return QString::fromStdString(printed(value)); }

    double w() const { return w_; }
    double h() const { return h_; }
    double top() const { return top_; }
    double x() const { return x_; }

    Q_INVOKABLE void show();
    // Moves one value ("w", "h", "top", anything else the shift) by the step and stores it.
    Q_INVOKABLE void nudge(const QString& key, double step);
    Q_INVOKABLE void reset();
    Q_INVOKABLE void done();
    // A press on the card's background: the desktop moves the window.
    Q_INVOKABLE void moveCard();

    // The card window once shown (made on the first show and kept).
    FloatingCard* window() const { return panel_.get(); }

signals:
    void changed();

private:
    void sync();

    Deps d_;
    std::unique_ptr<FloatingCard> panel_;
    double w_ = 0, h_ = 0, top_ = 0, x_ = 0;
};
