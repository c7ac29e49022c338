#pragma once
// The status item: an icon in the desktop's tray with the app's menu. The app runs without a
// tray too (bare X servers have none); then the icon simply is not shown.
#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    QMenu* menu() const { return menu_.get(); }
    bool visible() const;

signals:
    void quitRequested();

private:
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_ = nullptr;
};
