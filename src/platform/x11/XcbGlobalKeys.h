#pragma once
// Global keys on an X connection of the app's own: each key is grabbed on the root window under
// every combination of Caps Lock, Num Lock and Scroll Lock, all as checked requests whose errors
// come back to the grab itself. One refused variant lets go of the others. Keys are found as
// keysyms of the current layout and grabbed again when the keyboard mapping changes. Presses are
// read from the connection's socket on the main thread.
#include "platform/GlobalKeys.h"

#include <QObject>
#include <map>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;
struct _XCBKeySymbols;

namespace platform {

class XcbGlobalKeys final : public QObject, public GlobalKeys {
    Q_OBJECT
public:
    // `display` null: $DISPLAY.
    explicit XcbGlobalKeys(const char* display = nullptr, QObject* parent = nullptr);
    ~XcbGlobalKeys() override;

    bool connected() const { return connection_ != nullptr; }
    int grab(std::uint32_t id, Key key) override;
    void ungrab(std::uint32_t id) override;
    // Reads whatever arrived on the connection (the socket notifier calls it too).
    void drain();
    // A round trip first: every event the server sent before it has arrived, then drain().
    void settle();

    // The X error code of a request this backend could not even send.
    static constexpr int noConnection = 17; // BadImplementation

private:
    struct Grabbed {
        Key key;
        std::vector<std::uint8_t> codes;
    };
    xcb_connection_t* connection_ = nullptr;
    _XCBKeySymbols* symbols_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint16_t altMask_ = 0;
    std::uint16_t numMask_ = 0;
    std::uint16_t scrollMask_ = 0;
    std::map<std::uint32_t, Grabbed> grabs_;
    QSocketNotifier* notifier_ = nullptr;

    void readModifiers();
    std::uint16_t mask(std::uint32_t modifiers) const;
    std::vector<std::uint16_t> lockVariants() const;
    std::vector<std::uint8_t> keycodes(std::uint32_t keysym) const;
    int grabCodes(const std::vector<std::uint8_t>& codes, std::uint16_t mods);
    void release(const std::vector<std::uint8_t>& codes, std::uint16_t mods);
    void regrabAll();
};

} // namespace platform
