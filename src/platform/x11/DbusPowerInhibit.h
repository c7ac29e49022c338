#pragma once
// Keep-awake on this desktop, the first of three that answers: the session's screen saver
// (org.freedesktop.ScreenSaver.Inhibit, a cookie given back with UnInhibit); else systemd-logind's
// idle inhibitor on the system bus (a descriptor, released by closing it) together with the X
// screen saver's suspend, which logind's lock does not reach; else the suspend alone. Every call
// is asynchronous. A crash releases the hold as our bus name, the descriptor or the X connection
// goes away.
#include "platform/PowerInhibit.h"

#include <QDBusConnection>
#include <functional>

namespace platform {

class DbusPowerInhibit final : public PowerInhibit {
public:
    // The X screen saver's suspend, held while the returned hold lives; null without the extension.
    using Suspend = std::function<std::unique_ptr<Hold>()>;
    DbusPowerInhibit(QDBusConnection session, QDBusConnection system, Suspend suspend);

    void inhibit(Done done) override;

    // The suspend on a display connection of its own (DISPLAY); null when there is none.
    static std::unique_ptr<Hold> suspendScreenSaver();

private:
    void tryLogind(Done done);

    QDBusConnection session_, system_;
    Suspend suspend_;
};

} // namespace platform
