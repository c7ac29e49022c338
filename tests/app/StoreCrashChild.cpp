// Helper program for the tests.
//   store_test_child store DIR   changes the store in DIR in a tight loop until killed
//   store_test_child clip TEXT   owns the clipboard with TEXT, says "ready", quits when stdin closes
#include "CrashSequence.h"
#include "base/ManualScheduler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "store") == 0) {
        base::ManualScheduler clock;
        Store store(argv[2], clock);
        auto done = crash::changesDone(store.items());
        if (!done || store.memoryOnly()) return 3;
        for (long m = *done;; ++m)
            crash::apply(store, m);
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
    std::fprintf(stderr, "usage: store_test_child store DIR | clip TEXT\n");
    return 2;
}
