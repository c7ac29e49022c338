#pragma once
// The status item: an icon in the desktop's tray with the app's menu. The app runs without a
// tray too (bare X servers have none); then the icon simply is not shown. The menu's tree is
// built once from `MenuModel`; each opening refreshes its checks, the focus title and the
// recipe, desk and crew submenus. The panel's settings button opens the same menu with a right
// click, so it is reachable on a desktop without a tray host too.
#include "app/MenuModel.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QSystemTrayIcon;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<MenuState()> state;
        std::function<void(const MenuItem&)> run;
    };
    explicit TrayIcon(Hooks hooks = {}, QObject* parent = nullptr);
    ~TrayIcon() override;

    QMenu* menu() const { return menu_.get(); }
    bool visible() const;
    // What the menu does on opening; public for tests, which cannot open a tray.
    void refresh();

signals:
    void quitRequested();

private:
    Hooks hooks_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_ = nullptr;
    std::map<std::string, QAction*> actions_; // fixed rows by action and payload
    std::map<std::string, QMenu*> live_;      // the submenus filled on opening, by title

    void fill(QMenu* into, const std::vector<MenuItem>& items, bool liveTitles);
    QAction* add(QMenu* into, const MenuItem& item, bool liveTitles);
};
