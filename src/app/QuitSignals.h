#pragma once
// SIGTERM, SIGINT and SIGHUP (logout, kill, Ctrl+C in a terminal) end the app the way the
// menu's "Quit Tulo" does, on the main thread: the handler only writes the signal's number to a
// pipe, which the event loop reads. One watcher at a time; the default actions come back when
// it goes.
#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;

    void drain();
};
