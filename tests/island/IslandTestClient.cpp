// A second X client for the island window's end-to-end tests:
//   click X Y W H       a window that prints "pressed" at its first mouse press and exits
//   drag X Y W H PATH   a window that starts a file drag of PATH when pressed, then exits;
//                       prints "accepted" once a target has said it takes the drag
//   drag X Y W H PATH KINDS   the same drag carrying what KINDS names, joined by "+": "file"
//                       (PATH), "text" (the words "dropped words"), "png" (a 3 x 2 picture)
// Prints "ready" once its window is on screen.
#include <QBuffer>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

class Client : public QRasterWindow {
public:
    Client(bool drag, QString path, QString kinds)
        : drag_(drag), path_(std::move(path)),
          kinds_(kinds.isEmpty() ? QStringList{"file"} : kinds.split('+')) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), size()), QColor(drag_ ? "#3a6ea5" : "#c0c0c0"));
        if (!ready_) {
            ready_ = true;
            QTimer::singleShot(0, [] {
                std::puts("ready");
                std::fflush(stdout);
            });
        }
    }
    void mousePressEvent(QMouseEvent*) override {
        if (!drag_) {
            std::puts("pressed");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QGuiApplication::quit);
            return;
        }
        pressed_ = true;
    }
    void mouseMoveEvent(QMouseEvent*) override {
        if (!drag_ || !pressed_ || dragging_) return;
        dragging_ = true;
        auto* data = new QMimeData;
        if (kinds_.contains("file")) data->setUrls({QUrl::fromLocalFile(path_)});
        if (kinds_.contains("text")) data->setText(QStringLiteral("dropped words"));
        if (kinds_.contains("png")) {
            QImage picture(3, 2, QImage::Format_RGB32);
            picture.fill(Qt::magenta);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            data->setData(QStringLiteral("image/png"), png);
        }
        auto* d = new QDrag(this);
        d->setMimeData(data);
        // Letting go before this answer has arrived cancels the drag.
        QObject::connect(d, &QDrag::actionChanged, [said = false](Qt::DropAction action) mutable {
            if (said || action == Qt::IgnoreAction) return;
            said = true;
            std::puts("accepted");
            std::fflush(stdout);
        });
        const Qt::DropAction result = d->exec(Qt::CopyAction);
        std::printf("dropped %d\n", int(result));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QGuiApplication::quit);
    }

private:
    bool drag_;
    QString path_;
    QStringList kinds_;
    bool ready_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6) return 2;
    const bool drag = a[1] == QLatin1String("drag");
    Client w(drag, a.value(6), a.value(7));
    w.setGeometry(a[2].toInt(), a[3].toInt(), a[4].toInt(), a[5].toInt());
    w.show();
    QTimer::singleShot(20000, &app, &QGuiApplication::quit);
    return app.exec();
}
