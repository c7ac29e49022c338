#pragma once
// Key strokes through the XTest extension on a connection of our own. Key symbols become
// keycodes through the current keymap, which is read again whenever the server reports that it
// changed. A symbol that no key carries (a media key on a bare server) is put on a spare keycode.
#include "platform/KeySender.h"

#include <QObject>
#include <memory>
#include <vector>
#include <xcb/xcb_keysyms.h>

class QSocketNotifier;

namespace platform {

class XTestKeySender final : public QObject, public KeySender {
    Q_OBJECT
public:
    explicit XTestKeySender(QObject* parent = nullptr);
    ~XTestKeySender() override;

    bool available() const override { return xtest_; }
    void send(const KeyStroke& stroke) override;

private:
    void readEvents();
    void readModifierMap();
    // The keycode carrying the symbol and whether it needs Shift; 0 when none does.
    std::uint8_t keycodeOf(std::uint32_t keysym, bool* shifted);
    std::uint8_t spareKeycodeFor(std::uint32_t keysym);

    xcb_connection_t* c_ = nullptr;
    xcb_key_symbols_t* syms_ = nullptr;
    bool xtest_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Keycodes of the modifier rows, by X modifier index (Shift 0, Lock 1, Control 2, Mod1..Mod5 3..7).
    std::vector<std::vector<std::uint8_t>> modifierRows_;
};

} // namespace platform
