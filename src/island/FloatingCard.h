#pragma once
// The window of the small cards that float beside the island (the explanation card, the fit
// card): frameless and transparent, in front of normal windows and behind the island, on every
// workspace, out of task bars. Dragging its background moves it through the desktop. It takes
// the keyboard only when shown with focus (the explanation card's field and Esc); the front-app
// tracker ignores our own windows, so the user's app stays the front app. Under a compositor it
// fades by window opacity; without one it shows and hides at once. Main thread only.
#include "base/Scheduler.h"
#include "platform/Geo.h"

#include <QQuickView>
#include <QVariantAnimation>

namespace platform {
class WindowStack;
}

class FloatingCard : public QQuickView {
    Q_OBJECT
public:
    // `scheduler` times the order-out at the end of a fade; without one there are no fades.
    FloatingCard(platform::WindowStack& stack, const QString& title, base::Scheduler* scheduler = nullptr,
                 QQmlEngine* engine = nullptr);
    ~FloatingCard() override;

    // Moves and sizes the card to a frame in global points (origin bottom left, y up).
    void place(const geo::Rect& frame);
    geo::Rect frame() const;

    // Orders the card in front, taking the keyboard when `focus`, fading in over `fade` seconds
    // where the desktop composites. Showing a card that is fading out brings it back.
    void present(bool focus, double fade = 0);
    // Fades out over `fade` seconds, then orders the card out; a hidden card is left alone.
    void dismiss(double fade = 0);
    // On screen and not on its way out.
    bool shown() const { return isVisible() && !leaving_.active(); }

    // A press on the card's background: the desktop moves the window with the pointer.
    Q_INVOKABLE void moveCard();

signals:
    // Esc while the card has the keyboard.
    void escaped();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void markSticky();
    void askForFocus();
    void fadeTo(double opacity, double seconds);

    platform::WindowStack& stack_;
    base::Scheduler* scheduler_;
    base::Timer leaving_;
    QVariantAnimation fade_;
};
