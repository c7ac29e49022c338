// A small X client holding selected text in a focused line edit; prints "ready" once it has the
// keyboard focus, so a test can copy the selection with a real key chord.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setText(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("selected"));
    edit.resize(400, 40);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QTimer poll;
    bool told = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!edit.isActiveWindow()) {
            edit.activateWindow();
            return;
        }
        edit.selectAll();
        if (!told) {
            told = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });
    poll.start(50);
    return app.exec();
}
