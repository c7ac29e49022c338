// The real application object quits the way the menu's "Quit Tulo" does on the signals a desktop
// sends at logout and on the key shown beside that entry, with pending settings written.
#include "app/AppDelegate.h"
#include "app/TrayIcon.h"
#include "app/TuloApp.h"
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Hub.h"
#include "shell/ConfigStore.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using testing_support::ScopedEnv;
using testing_support::ScratchDir;

namespace {

TEST(Quit, ASettingChangedJustBeforeSigtermIsInTheFile) {
    ScratchDir home;
    ScopedEnv config("XDG_CONFIG_HOME", home.file("config"));
    TuloApp tulo;
    QObject::connect(&tulo, &TuloApp::quitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);
    tulo.launch(false);
    // Well inside the half second the defaults wait before writing.
    tulo.hub().update([](TuloConfig& c) { c.accent = "#FF2D55"; });
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    QTimer::singleShot(15000, [] { QApplication::exit(2); }); // a safety net, not a timing check
    EXPECT_EQ(QApplication::exec(), 0);

    // Read back by a store of its own while the app still runs: the quit itself wrote it.
    base::ManualScheduler clock;
    base::JsonFileDefaults written(clock, home.file("config") + "/tulo/defaults.json");
    EXPECT_EQ(ConfigStore::load(written).accent, "#FF2D55");
}

TEST(Quit, CtrlQQuitsWhileTheTrayMenuIsOpen) {
    TuloApp tulo;
    QObject::connect(&tulo, &TuloApp::quitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);
    tulo.launch();
    ASSERT_NE(tulo.delegate().statusItem(), nullptr);
    QMenu* menu = tulo.delegate().statusItem()->menu();
    auto* quit = menu->findChild<QAction*>(QStringLiteral("quit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q)) << "the key shown beside it";
    bool triggered = false;
    QObject::connect(quit, &QAction::triggered, [&] { triggered = true; });

    menu->popup(QPoint(400, 300));
    // Real key presses through the X server, as a person types them; pressed again until the
    // open menu has its keyboard grab.
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        if (menu->isVisible() && menu->windowHandle() != nullptr && menu->windowHandle()->isExposed())
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("key"), QStringLiteral("ctrl+q")});
    });
    keys.start(300);
    QTimer::singleShot(15000, [] { QApplication::exit(2); }); // a safety net, not a timing check
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(triggered);
}

} // namespace
