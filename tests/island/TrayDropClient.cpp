// A second X client for the tray's drag test: a window at X Y W H that takes any drop and prints
// what it carried, one line per format ("format <name>"), then "uri <address>" for each address
// and "done", and exits. Prints "ready" once its window is on screen.
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

class Target : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), size()), QColor("#5a8a3a"));
        if (!ready_) {
            ready_ = true;
            QTimer::singleShot(0, [] {
                std::puts("ready");
                std::fflush(stdout);
            });
        }
    }
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            static_cast<QDropEvent*>(e)->acceptProposedAction();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            const QMimeData* mime = drop->mimeData();
            for (const QString& f : mime->formats())
                std::printf("format %s\n", qPrintable(f));
            for (const QUrl& u : mime->urls())
                std::printf("uri %s\n", qPrintable(u.toString()));
            std::puts("done");
            std::fflush(stdout);
            drop->acceptProposedAction();
            QTimer::singleShot(0, qApp, &QGuiApplication::quit);
            return true;
        }
        default:
            return QRasterWindow::event(e);
        }
    }

private:
    bool ready_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 5) return 2;
    Target target;
    target.setFlags(Qt::Window | Qt::FramelessWindowHint);
    target.setGeometry(atoi(argv[1]), atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    target.show();
    QTimer::singleShot(30000, &app, &QGuiApplication::quit);
    return app.exec();
}
