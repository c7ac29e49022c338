#pragma once
// The screens blanking and coming back, from the X screen saver extension's notify events on a
// connection of its own (DISPLAY): the saver turning on is away, turning off is back. Without a
// display or the extension it reports nothing. Main thread only.
#include "platform/Presence.h"

#include <QObject>
#include <cstdint>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace platform {

class ScreenSaverPresence final : public QObject, public Presence {
    Q_OBJECT
public:
    explicit ScreenSaverPresence(QObject* parent = nullptr);
    ~ScreenSaverPresence() override;

    void watch(Handler handler) override;

private:
    void readEvents();

    xcb_connection_t* c_ = nullptr;
    std::uint8_t notifyEvent_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    Handler handler_;
};

} // namespace platform
