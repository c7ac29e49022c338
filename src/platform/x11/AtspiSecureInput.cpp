/*
 * Follows the keyboard focus on the accessibility bus and questions the focused object on demand.
 * start() asks the session bus for the address, connectTo() opens the connection and subscribes,
 * and stateChanged() then keeps the service and path of the focused object. ask() and
 * focusedText() send their calls to that pair, and without a bus or a focus they answer at once,
 * before returning. Every later answer passes through a shared one-shot function, because a reply
 * and a timer compete to give it.
 */
#include "platform/x11/AtspiSecureInput.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace platform {

namespace {
const QString busName = QStringLiteral("tulo-a11y");
} // namespace

AtspiSecureInput::AtspiSecureInput(QObject* parent) : QObject(parent) {}

AtspiSecureInput::~AtspiSecureInput() {
    // Qt also keeps the connection under its name, so dropping bus_ alone would not close it.
    if (bus_) QDBusConnection::disconnectFromBus(busName);
}

void AtspiSecureInput::start() {
    if (started_) return;
    // Set before the reply arrives, so a second start() in the meantime does not connect twice. It
    // stays set after a failure, so the lookup is made once.
    started_ = true;
    auto call =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QString> reply = *w;
        // On an error or an empty address bus_ stays empty, and both queries keep giving their
        // negative answer.
        if (!reply.isError() && !reply.value().isEmpty()) connectTo(reply.value());
    });
}

void AtspiSecureInput::connectTo(const QString& address) {
    QDBusConnection bus = QDBusConnection::connectToBus(address, busName);
    if (!bus.isConnected()) return;
    bus_ = bus;
    // The empty service and path match every sender, since the focus can move to an object in any
    // application.
    bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage)));
    // Toolkits send focus events only while someone has asked for them.
    auto reg = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    reg << QStringLiteral("object:state-changed:focused") << QStringList() << QString();
    bus.asyncCall(reg, 5000);
}

void AtspiSecureInput::stateChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The first argument names the state and the second is 1 when it was gained. Other state
    // changes come through the same signal and are dropped here.
    if (args.size() < 2 || args[0].toString() != QLatin1String("focused")) return;
    // A loss clears the focus only if it comes from the remembered object. When focus goes from A
    // to B and B's gain arrives first, A's late loss must not erase B.
    if (args[1].toInt() == 1) {
        focusService_ = message.service();
        focusPath_ = message.path();
    } else if (message.service() == focusService_ && message.path() == focusPath_) {
        focusService_.clear();
        focusPath_.clear();
    }
}

void AtspiSecureInput::ask(std::function<void(bool)> done) {
    if (!bus_ || focusService_.isEmpty()) {
        done(false);
        return;
    }
    // The reply and the timer below share this function. Whichever comes first takes it out and
    // leaves null, so the other finds nothing to call and done runs once.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto answer = [once](bool secure) {
        if (auto f = std::exchange(*once, nullptr)) f(secure);
    };
    auto call = QDBusMessage::createMethodCall(
        focusService_, focusPath_, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [answer](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<unsigned> reply = *w;
        // An error, the bus time-out included, counts as not secure.
        answer(!reply.isError() && reply.value() == passwordTextRole);
    });
    // The bus's own time-out, and ours in case the reply never comes back at all.
    QTimer::singleShot(timeoutMs + 50, this, [answer] { answer(false); });
}

void AtspiSecureInput::focusedText(std::function<void(std::optional<std::string>)> done) {
    if (!bus_ || focusService_.isEmpty()) {
        done(std::nullopt);
        return;
    }
    // Shared by all three replies and the timer, which fires after 3 * 250 + 50 = 800 ms, later
    // than three calls that each use their full time-out.
    auto once = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(done));
    auto answer = [once](std::optional<std::string> text) {
        if (auto f = std::exchange(*once, nullptr)) f(std::move(text));
    };
    // Copied because the focus may move between the calls: the role, the count and the text must
    // come from the same object, or the role check would not cover the text that is read.
    const QString service = focusService_, path = focusPath_;
    QDBusConnection bus = *bus_;
    // The role first: a password field is never read.
    auto role = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                               QStringLiteral("GetRole"));
    auto* w1 = new QDBusPendingCallWatcher(bus.asyncCall(role, textTimeoutMs), this);
    connect(w1, &QDBusPendingCallWatcher::finished, this,
            [this, bus, service, path, answer](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<unsigned> r = *w;
                // A failed role call ends here too, since the object could then be a password
                // field.
                if (r.isError() || r.value() == passwordTextRole) return answer(std::nullopt);
                auto count = QDBusMessage::createMethodCall(
                    service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
                // CharacterCount is a property, so it is read through the standard Properties
                // interface and arrives wrapped in a variant.
                count << QStringLiteral("org.a11y.atspi.Text") << QStringLiteral("CharacterCount");
                auto* w2 = new QDBusPendingCallWatcher(bus.asyncCall(count, textTimeoutMs), this);
                connect(w2, &QDBusPendingCallWatcher::finished, this,
                        [this, bus, service, path, answer](QDBusPendingCallWatcher* w) {
                            w->deleteLater();
                            const QDBusPendingReply<QDBusVariant> c = *w;
                            if (c.isError()) return answer(std::nullopt);
                            bool ok = false;
                            const int n = c.value().variant().toInt(&ok);
                            // toInt() clears ok for a value that is not a number. A count of 0
                            // passes and leads to an empty text, not to nullopt.
                            if (!ok || n < 0) return answer(std::nullopt);
                            auto get = QDBusMessage::createMethodCall(service, path,
                                                                      QStringLiteral("org.a11y.atspi.Text"),
                                                                      QStringLiteral("GetText"));
                            // Start and end offsets of the tail. A cluster can take several
                            // characters, so up to 8000 are fetched for 4000 clusters: n = 10000
                            // asks for 2000 to 10000, n = 300 for 0 to 300.
                            get << std::max(0, n - 8000) << n;
                            auto* w3 = new QDBusPendingCallWatcher(bus.asyncCall(get, textTimeoutMs), this);
                            connect(w3, &QDBusPendingCallWatcher::finished, this,
                                    [answer](QDBusPendingCallWatcher* w) {
                                        w->deleteLater();
                                        const QDBusPendingReply<QString> t = *w;
                                        if (t.isError()) return answer(std::nullopt);
                                        // The last 4000 grapheme clusters.
                                        const QString text = t.value();
                                        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
                                        finder.toEnd();
                                        int left = 4000;
                                        // Steps back one cluster at a time and stops at the start
                                        // of the text. With 5000 single-character clusters left
                                        // reaches 0 at position 1000; with 4000 or fewer the start
                                        // comes first and left stays above 0.
                                        while (left > 0 && finder.toPreviousBoundary() > 0)
                                            --left;
                                        // A positive left means the text ran out before the limit,
                                        // so all of it is kept.
                                        const int from = left > 0 ? 0 : int(finder.position());
                                        answer(text.mid(from).toStdString());
                                    });
                        });
            });
    // In case a reply never comes back at all.
    QTimer::singleShot(3 * textTimeoutMs + 50, this, [answer] { answer(std::nullopt); });
}

} // namespace platform
