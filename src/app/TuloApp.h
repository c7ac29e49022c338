#pragma once
// The running app's objects, wired to the real backends (and stand-ins for the services not
// built yet), in the order start-up needs them. The entry point makes one; so does the start-up
// test, which runs it for real.
#include <QObject>
#include <QUrl>
#include <memory>

class AppDelegate;
class Engine;
class Hub;
class IslandWindow;

class TuloApp : public QObject {
    Q_OBJECT
public:
    explicit TuloApp(QObject* parent = nullptr);
    ~TuloApp() override;

    // Finishes launching: services, status item, the sweep and the greeting.
    void launch(bool statusItem = true);
    void openURL(const QUrl& url);

    Hub& hub();
    AppDelegate& delegate();
    // The island's window once launched.
    IslandWindow* island();

signals:
    void quitRequested();

private:
    struct Parts;
    std::unique_ptr<Parts> p_;
};
