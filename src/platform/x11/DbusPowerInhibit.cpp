/*
 * Keeps the machine awake by trying up to three mechanisms in turn: the desktop's screen saver
 * service, logind, and the X screen saver extension. inhibit() starts the chain, and each failed
 * or unavailable step passes the same callback on to the next. The callback receives a Hold whose
 * destructor undoes the inhibition, or null when nothing worked. The D-Bus steps answer later from
 * the event loop, but with neither bus connected the callback runs before inhibit() returns.
 */
#include "platform/x11/DbusPowerInhibit.h"

#include "base/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

constexpr const char* appName = "Tulo";
constexpr const char* reason = "Tulo: stay awake";

class CookieHold final : public PowerInhibit::Hold {
public:
    CookieHold(QDBusConnection bus, uint cookie) : bus_(std::move(bus)), cookie_(cookie) {}
    ~CookieHold() override {
        QDBusMessage m =
            QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                           "org.freedesktop.ScreenSaver", "UnInhibit");
        m << cookie_;
        // Sent without waiting for a reply, so destroying a hold does not block.
        bus_.send(m);
    }

private:
    QDBusConnection bus_;
    uint cookie_;
};

// logind's inhibitor lasts as long as some copy of the descriptor is open.
class DescriptorHold final : public PowerInhibit::Hold {
public:
    // suspend may be null: the descriptor is a hold by itself.
    DescriptorHold(QDBusUnixFileDescriptor fd, std::unique_ptr<PowerInhibit::Hold> suspend)
        : fd_(std::move(fd)), suspend_(std::move(suspend)) {}

private:
    QDBusUnixFileDescriptor fd_;
    std::unique_ptr<PowerInhibit::Hold> suspend_;
};

class SuspendHold final : public PowerInhibit::Hold {
public:
    // Takes over the connection, which must stay open as long as the hold, because the X server
    // ends a client's suspension when it disconnects.
    explicit SuspendHold(xcb_connection_t* c) : c_(c) {}
    ~SuspendHold() override {
        xcb_screensaver_suspend(c_, 0);
        // xcb only queues the request, so it is flushed out before the connection closes.
        xcb_flush(c_);
        xcb_disconnect(c_);
    }

private:
    xcb_connection_t* c_;
};

// Runs then once with the finished call. The watcher has no parent and deletes itself through
// deleteLater(), as it is still emitting its signal at that point. The lambda is mutable so that
// then can move its captured callback onward.
template <typename Then> void whenAnswered(const QDBusPendingCall& call, Then then) {
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [then = std::move(then)](QDBusPendingCallWatcher* w) mutable {
                         w->deleteLater();
                         then(*w);
                     });
}

} // namespace

DbusPowerInhibit::DbusPowerInhibit(QDBusConnection session, QDBusConnection system, Suspend suspend)
    : session_(std::move(session)), system_(std::move(system)), suspend_(std::move(suspend)) {}

void DbusPowerInhibit::inhibit(Done done) {
    // Without a session bus there is no screen saver service to ask, so logind is next.
    if (!session_.isConnected()) return tryLogind(std::move(done));
    QDBusMessage m =
        QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                       "org.freedesktop.ScreenSaver", "Inhibit");
    m << QString(appName) << QString(reason);
    whenAnswered(session_.asyncCall(m), [this, done = std::move(done)](QDBusPendingCallWatcher& w) mutable {
        QDBusPendingReply<uint> reply = w;
        // The cookie identifies this inhibition and is what the hold passes back to UnInhibit.
        if (reply.isValid()) return done(std::make_unique<CookieHold>(session_, reply.value()));
        tryLogind(std::move(done));
    });
}

void DbusPowerInhibit::tryLogind(Done done) {
    // The last resort, used when logind cannot be reached or refuses. suspend_ may be an empty
    // function, which counts as a failure, and done then receives null.
    auto alone = [this](Done done) {
        auto hold = suspend_ ? suspend_() : nullptr;
        if (!hold)
            base::log("keep-awake: no screen saver service, no logind and no X screen saver extension");
        done(std::move(hold));
    };
    if (!system_.isConnected()) return alone(std::move(done));
    QDBusMessage m = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                    "org.freedesktop.login1.Manager", "Inhibit");
    // What to inhibit, who asks, why, and the mode: "block" holds idle off for as long as the
    // descriptor is open.
    m << QString("idle") << QString(appName) << QString(reason) << QString("block");
    whenAnswered(
        system_.asyncCall(m), [this, alone, done = std::move(done)](QDBusPendingCallWatcher& w) mutable {
            QDBusPendingReply<QDBusUnixFileDescriptor> reply = w;
            // A reply can have the right type and still carry no usable descriptor, so both are
            // checked. The X suspension is added where it works, but its failure does not spoil
            // the logind hold.
            if (reply.isValid() && reply.value().isValid())
                return done(std::make_unique<DescriptorHold>(reply.value(), suspend_ ? suspend_() : nullptr));
            alone(std::move(done));
        });
}

std::unique_ptr<PowerInhibit::Hold> DbusPowerInhibit::suspendScreenSaver() {
    if (!std::getenv("DISPLAY")) return nullptr;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even on failure, and that object must still be released with
    // xcb_disconnect().
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    // This reply belongs to xcb's own cache and must not be freed, unlike the error below.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!ext || !ext->present) {
        xcb_disconnect(c);
        return nullptr;
    }
    // The checked request waits for the server's verdict, so a hold is returned only once the
    // suspension has been accepted.
    if (xcb_generic_error_t* e = xcb_request_check(c, xcb_screensaver_suspend_checked(c, 1))) {
        std::free(e);
        xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<SuspendHold>(c);
}

} // namespace platform
