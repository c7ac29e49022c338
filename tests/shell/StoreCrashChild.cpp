// Helper program for the tests.
//   store_test_child store DIR   loads the store in DIR, says "go", then changes it in a tight
//                                loop until killed
//   store_test_child killed-write DIR
//                                loads the store in DIR and adds one item under a file-size
//                                limit that kills the process in the middle of the write
//   store_test_child clip TEXT   owns the clipboard with TEXT, says "ready", quits when stdin closes
//   store_test_child stalled-keychain
//                                takes the Secret Service's bus name and never answers, then
//                                reads and writes a secret with a 1 s time-out (run it inside
//                                its own dbus-run-session)
#include "CrashSequence.h"
#include "base/ManualScheduler.h"
#include "platform/x11/SecretServiceKeychain.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "store") == 0) {
        base::ManualScheduler clock;
        Store store(argv[2], clock);
        auto done = crash::changesDone(store.items());
        if (!done || store.memoryOnly()) return 3;
        std::puts("go"); // loaded: the test's random kill delay starts now
        std::fflush(stdout);
        for (long m = *done;; ++m)
            crash::apply(store, m);
    }
    if (argc == 3 && std::strcmp(argv[1], "killed-write") == 0) {
        base::ManualScheduler clock;
        Store store(argv[2], clock);
        // The kernel ends a process with SIGXFSZ when it writes past this limit: a crash at a
        // known point of the write, without a core file.
        const rlimit noCore{0, 0}, small{4096, 4096};
        if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &small) != 0) return 4;
        store.add(
            {crash::item(0),
             CaptureItem{
                 "big", CaptureItem::Kind::text, "Big", {}, {}, std::string(64 * 1024, 'b'), {}, {}, {}}});
        return 5; // the write went through: the limit did not hold
    }
    if (argc == 3 && std::strcmp(argv[1], "clip") == 0) {
        QGuiApplication app(argc, argv);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(argv[2]));
        std::puts("ready");
        std::fflush(stdout);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buf[64];
            if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) app.quit();
        });
        return app.exec();
    }
    if (argc == 2 && std::strcmp(argv[1], "stalled-keychain") == 0) {
        QCoreApplication app(argc, argv);
        // Swallows every call: a keyring that is stuck behind a prompt.
        struct Silent : QDBusVirtualObject {
            QString introspect(const QString&) const override { return {}; }
            bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
        } silent;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerVirtualObject("/", &silent, QDBusConnection::SubPath) ||
            !bus.registerService("org.freedesktop.secrets"))
            return 4;
        platform::SecretServiceKeychain keychain(1.0);
        const auto value = keychain.read("com.dorvent.tulo", "anthropic");
        const bool wrote = keychain.write("com.dorvent.tulo", "anthropic", "sk");
        std::printf("read %s, write %s\n", value ? "some" : "none", wrote ? "ok" : "failed");
        std::fflush(stdout);
        std::_Exit(0); // the stuck jobs stay with the keychain thread; nothing to tidy
    }
    std::fprintf(stderr,
                 "usage: store_test_child store DIR | killed-write DIR | clip TEXT | stalled-keychain\n");
    return 2;
}
