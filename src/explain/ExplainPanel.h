#pragma once
// The explanation card's window as the explanation drives it: placed beside the pointer on the
// screen it is on, faded in taking the keyboard, faded out on close. While it shows, a press
// anywhere outside the app's own windows (the card, the island) closes the explanation, and so
// does Esc; both go through the explanation's own close, the one way out. The window and its
// views are made on the first showing and kept. Main thread only.
#include "ai/Explainer.h"
#include "base/Scheduler.h"
#include "explain/ExplainCardModel.h"

#include <QObject>
#include <functional>
#include <memory>

class FloatingCard;
namespace platform {
class Screens;
class WindowStack;
} // namespace platform

class ExplainPanel final : public QObject, public ExplainCard {
    Q_OBJECT
public:
    static constexpr double fadeIn = 0.18;
    static constexpr double fadeOut = 0.14;

    struct Deps {
        platform::WindowStack& stack;
        platform::Screens& screens;
        base::Scheduler& scheduler;
        QObject& explanation;          // the model the views read
        std::function<void()> dismiss; // the explanation's close
    };
    explicit ExplainPanel(Deps deps, QObject* parent = nullptr);
    ~ExplainPanel() override;

    // ExplainCard
    void present(geo::Point near) override;
    void close() override;
    bool visible() const override;

    // A press of the left or right button anywhere on the desktop; `onOwnWindow` when it went
    // to one of the app's windows.
    void pointerDown(bool onOwnWindow);
    bool watching() const { return watching_; }

    FloatingCard* window() const { return window_.get(); }
    ExplainCardModel& model() { return model_; }

private:
    Deps d_;
    ExplainCardModel model_;
    std::unique_ptr<FloatingCard> window_;
    bool watching_ = false;
};
