#pragma once
// Escape closes a recipe strip that was opened by a click or the hot key: the island never takes
// the keyboard focus, so while such a strip shows, plain Escape (and its Caps Lock and Num Lock
// variants, which the key backend grabs with it) is taken from the desktop under its hot-key id.
// The grab is an object that lives exactly as long as that strip shows, so every way out of the
// strip (a tile run, a click outside, the pointer leaving, a collapse, quitting) lets go of it and
// Escape is never kept from other apps. A strip opened by a hold never takes Escape: the press
// that holds it is still down. A refused grab is logged once per opening and the strip closes the
// other ways. Main thread only.
#include <QObject>
#include <functional>
#include <memory>

class HotKeyCenter;
class Hub;

// Escape taken under its hot-key id while the object lives.
class EscapeGrab {
public:
    EscapeGrab(HotKeyCenter& keys, std::function<void()> pressed);
    ~EscapeGrab();
    EscapeGrab(const EscapeGrab&) = delete;
    EscapeGrab& operator=(const EscapeGrab&) = delete;
    // False when another client holds Escape.
    bool held() const;

private:
    HotKeyCenter& keys_;
};

class RecipeEscape : public QObject {
    Q_OBJECT
public:
    RecipeEscape(Hub& hub, HotKeyCenter& keys, QObject* parent = nullptr);
    ~RecipeEscape() override;

    // Whether a grab is in place (held or refused) for the strip on screen.
    bool grabbing() const { return grab_ != nullptr; }
    bool held() const { return grab_ && grab_->held(); }

private:
    void follow();

    Hub& hub_;
    HotKeyCenter& keys_;
    std::unique_ptr<EscapeGrab> grab_;
};
