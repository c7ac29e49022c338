// The real application object under the test's X server and session bus: it ticks, greets,
// and quits cleanly from the tray menu; a second copy hands its link over and exits.
#include "app/AppDelegate.h"
#include "app/TrayIcon.h"
#include "app/TuloApp.h"
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/Hub.h"
#include "island/IslandController.h"
#include "island/IslandPanel.h"
#include "island/IslandWindow.h"
#include "island/services/Neighbours.h"
#include "shell/Prompt.h"
#include "shell/Store.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(Startup, TicksGreetsAndQuitsFromTheTrayMenu) {
    TuloApp tulo;
    // The app only asks to quit; ending the event loop is left to its owner. Queued, so the quit
    // runs after the menu row's handlers have returned.
    QObject::connect(&tulo, &TuloApp::quitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);
    int ticks = 0;
    QObject::connect(&tulo.hub(), &Hub::tickChanged, [&] { ++ticks; });
    std::string greeting;
    // Connected before launch() so the first alert is not missed. The signal can come with no
    // alert present, and later alerts must not replace the first title.
    QObject::connect(&tulo.hub(), &Hub::alertChanged, [&] {
        if (tulo.hub().alert() && greeting.empty()) greeting = tulo.hub().alert()->title;
    });
    tulo.launch();
    ASSERT_NE(tulo.delegate().statusItem(), nullptr);

    bool quitFromMenu = false;
    // Runs inside exec() below, after three seconds in which the hub must tick at least twice and
    // greet. A failed ASSERT here leaves only this lambda; the loop then runs on until the safety
    // net ends it.
    QTimer::singleShot(3000, [&] {
        auto* quit = tulo.delegate().statusItem()->menu()->findChild<QAction*>(QStringLiteral("quit"));
        ASSERT_NE(quit, nullptr);
        EXPECT_EQ(quit->text(), QStringLiteral("Quit Tulo"));
        quitFromMenu = true;
        quit->trigger();
    });
    // Exit code 2 keeps a timeout apart from the menu's quit, which gives 0.
    QTimer::singleShot(15000, [] { QApplication::exit(2); }); // a safety net, not a timing check
    const int rc = QApplication::exec();

    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(quitFromMenu);
    EXPECT_GE(ticks, 2);
    // A fresh profile has no buddy yet: the greeting meets one.
    EXPECT_EQ(greeting, "Hi! I'm Tulo.");
}

TEST(Startup, ChoosingABuddyFromTheGreetingOpensTheNamePrompt) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // The app runs inside the test process, so its profile is chosen through this process's own
    // environment, before TuloApp is built. The fresh directory means no buddy is adopted yet.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    {
        // The inner block destroys the app before the variable is put back and before the
        // directory is removed.
        TuloApp tulo;
        tulo.launch(false);
        Hub& hub = tulo.hub();
        // One timer serves the three loops below, so the 20 seconds cover the whole test. It can
        // only fire while events are processed, which the loops do.
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(20000); // a safety net, not a timing check
        while (!(hub.alert() && hub.alert()->title == "Hi! I'm Tulo.") && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(hub.alert());
        // Checks the title at the same index that is run next, so a reordered alert fails here
        // instead of running some other action.
        ASSERT_EQ(hub.alert()->actions.at(0).title, "Choose your buddy…");
        hub.runAlertAction(0);
        // The prompt need not be up when runAlertAction returns, so events are processed until it
        // is.
        while (!Prompt::current() && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QWidget* prompt = Prompt::current();
        ASSERT_NE(prompt, nullptr);
        auto* field = prompt->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("Tulo"));
        auto* picker = prompt->findChild<QQuickWidget*>(QStringLiteral("picker"));
        ASSERT_NE(picker, nullptr);
        // A QQuickWidget has no root object when its QML failed to load, so the widget's presence
        // alone would not be enough.
        EXPECT_NE(picker->rootObject(), nullptr) << "the tiles loaded in the app";
        prompt->close(); // closing adopts as the character it is
        // Adoption may follow the close later, so it is waited for rather than checked at once.
        while (!hub.neighbours().buddy.isAdopted() && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_TRUE(hub.neighbours().buddy.isAdopted());
    }
    qputenv("XDG_CONFIG_HOME", before);
}

TEST(Startup, AnAdoptedBuddyWithACharacterIsGreetedByName) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    {
        // Writes the profile the app will read. The block ends before TuloApp is built, so the
        // writer is gone by then.
        base::JsonFileDefaults d(base::QtScheduler::shared());
        // Puts the adoption 30 hours back, more than a full day before this launch.
        d.setDate("tulo.adopted", base::WallClock::now() - std::chrono::hours(30));
        d.setText("tulo.avatar", "tulo");
        ASSERT_TRUE(d.flush());
    }
    // Lives outside the app's block because the signal handler writes to it and the last check
    // reads it after the app is gone.
    std::string greeting;
    {
        TuloApp tulo;
        QObject::connect(&tulo.hub(), &Hub::alertChanged, [&] {
            if (tulo.hub().alert() && greeting.empty()) greeting = tulo.hub().alert()->title;
        });
        tulo.launch(false);
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(20000); // a safety net, not a timing check
        while (greeting.empty() && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The Now tab shows the buddy's card, drawn with the island's own pill button.
        tulo.hub().open(true, Tab::now);
        QQuickItem* card = nullptr;
        while (!card && deadline.isActive()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // The root is fetched anew on each round, since it can be null until the panel has
            // loaded, and the card is looked for only once it exists.
            QQuickItem* root = tulo.island()->controller().panel().rootObject();
            card = root ? root->findChild<QQuickItem*>(QStringLiteral("buddyCard")) : nullptr;
        }
        ASSERT_NE(card, nullptr);
        auto* button = card->findChild<QQuickItem*>(QStringLiteral("breakButton"));
        ASSERT_NE(button, nullptr);
        // The button comes from QML, so its text is read by property name.
        EXPECT_EQ(button->property("text").toString(), QStringLiteral("Take 5"));
    }
    qputenv("XDG_CONFIG_HOME", before);
    EXPECT_EQ(greeting, "Tulo is here");
}

TEST(Startup, ADroppedFileIsKeptInTheTray) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile note(dir.filePath(QStringLiteral("note.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("hello");
    note.close();

    TuloApp tulo;
    tulo.launch(false);
    ASSERT_NE(tulo.island(), nullptr);
    Hub& hub = tulo.hub();
    // Alerts replace each other, so each one's detail is kept as it appears; the last check needs
    // the whole list.
    std::vector<std::string> said; // the details of every alert shown
    QObject::connect(&hub, &Hub::alertChanged, [&] {
        if (hub.alert()) said.push_back(hub.alert()->detail);
    });
    // The hub has to be in its drop phase before the controller is handed the files, as when
    // something is dragged over the island.
    hub.beginDrop();
    ASSERT_EQ(hub.phase(), Phase::drop);
    const std::vector<services::DropItem> files{
        {services::DropItem::Kind::file, QUrl::fromLocalFile(note.fileName()).toString().toStdString(), {}}};
    // Capture takes the file at once; the tray then opens on what was kept.
    ASSERT_TRUE(tulo.island()->controller().drop(files));
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(20000); // a safety net, not a timing check
    // Success from drop() does not mean the sheet is filled yet; this waits until an item is
    // listed.
    while (hub.sheet().empty() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(hub.sheet().size(), 1u);
    EXPECT_EQ(hub.tab(), Tab::tray);
    // The sheet lists keys, not items; the shared store has to know the key for the file to count
    // as kept.
    const auto kept = Store::shared().item(hub.sheet().front());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->path, note.fileName().toStdString());
    // That detail must not appear in any alert along the way, even if a later one replaced it.
    EXPECT_EQ(std::find(said.begin(), said.end(), "Try a file, a link, an image or some text."), said.end());
}

TEST(Startup, SecondLaunchHandsItsLinkToTheFirstAndExits) {
    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(TULO_BINARY), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    QByteArray out;
    // Each piece of output gets a new wait of up to ten seconds; the loop ends early if the
    // process exits.
    while (!out.contains("Tulo: started") && first.waitForReadyRead(10000))
        out += first.readAll();
    ASSERT_TRUE(out.contains("Tulo: started")) << out.toStdString();

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(TULO_BINARY), {QStringLiteral("tulo://open?x=1")});
    // The second copy has to end by itself, with code 0: handing over counts as success.
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("already running"));

    // `out` holds the first copy's output only, so a match shows that the link crossed over. It
    // keeps growing from the startup text, so no line is lost between the two loops.
    while (!out.contains("link arrived: tulo://open") && first.waitForReadyRead(5000))
        out += first.readAll();
    EXPECT_TRUE(out.contains("link arrived: tulo://open")) << out.toStdString();
    EXPECT_FALSE(out.contains("x=1")) << "queries are not logged";
    EXPECT_EQ(first.state(), QProcess::Running);
    // Ends the first copy and waits for it, so that it does not answer launches made by later
    // tests on the same bus.
    first.terminate();
    first.waitForFinished(5000);
}

} // namespace

namespace {

// The menu's permissions row opens the walkthrough's window; a build without a feed address says
// it has none.
TEST(Startup, PermissionsAndUpdateRowsSayWhatTheyCanDo) {
    TuloApp tulo;
    tulo.launch();
    ASSERT_NE(tulo.delegate().statusItem(), nullptr);
    Hub& hub = tulo.hub();
    std::vector<std::string> said;
    QObject::connect(&hub, &Hub::alertChanged, [&] {
        if (hub.alert()) said.push_back(hub.alert()->detail);
    });
    QMenu* menu = tulo.delegate().statusItem()->menu();
    // Emitted by hand: the menu gets the refresh it has on opening, without being popped up on the
    // screen.
    emit menu->aboutToShow();
    for (const QString& text : {QStringLiteral("Permissions…"), QStringLiteral("Check for updates…")}) {
        QAction* row = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == text) row = a;
        ASSERT_NE(row, nullptr) << text.toStdString();
        row->trigger();
    }
    // Matches a whole detail exactly, among all alerts since the connection above.
    const auto heard = [&](const char* detail) {
        return std::find(said.begin(), said.end(), detail) != said.end();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(20000); // a safety net, not a timing check
    // Told apart by title and exact size as well as visibility, since the app can have other
    // top-level windows.
    const auto walkthrough = [] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && w->title() == QStringLiteral("Tulo") && w->size() == QSize(520, 560))
                return true;
        return false;
    };
    // Waits for both results in one loop, as the window and the alert may come in either order.
    while (!(walkthrough() && heard("This build has no update address.")) && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(walkthrough());
    EXPECT_TRUE(heard("This build has no update address."));
    // Searches inside each text, unlike `heard`, so any sentence containing these words fails the
    // test.
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& d) { return d.find("later update") != std::string::npos; }),
              0);
}

} // namespace

namespace {

// Depth-first search through the visual children, the item itself included. findChild follows
// QObject parents instead and can miss items made by a QML Repeater. Null in gives null out, so
// calls can be nested: a row first, then something inside it.
QQuickItem* namedItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* c : item->childItems())
        if (QQuickItem* found = namedItem(c, name)) return found;
    return nullptr;
}

// The walkthrough in the running app reads the desktop: with the accessibility bus off its row
// offers "Allow", and pressing it switches the bus on and the row to "Allowed".
TEST(Startup, ThePermissionsWindowShowsTheDesktopAndAllowTurnsAccessibilityOn) {
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The memory backend keeps settings inside the process, so the launcher neither reads nor
    // changes the user's stored ones.
    env.insert("GSETTINGS_BACKEND", "memory");
    launcher.setProcessEnvironment(env);
    launcher.start("/usr/libexec/at-spi-bus-launcher", {});
    ASSERT_TRUE(launcher.waitForStarted(5000));
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(20000); // a safety net, not a timing check
    // Asks once more after the loop, so a condition met just at the deadline still counts; false
    // means time ran out. All waits in this test share the one deadline.
    const auto until = [&](const std::function<bool()>& done) {
        while (!done() && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    };
    // A started process has not necessarily taken its bus name yet, and the app is to find the
    // service there from the beginning.
    ASSERT_TRUE(until([] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.a11y.Bus").value();
    }));
    {
        TuloApp tulo;
        tulo.launch();
        ASSERT_NE(tulo.delegate().statusItem(), nullptr);
        QMenu* menu = tulo.delegate().statusItem()->menu();
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Permissions…")) a->trigger();
        QQuickView* view = nullptr;
        // The cast picks out the QQuickView among the windows, because its root item is needed to
        // reach the rows.
        ASSERT_TRUE(until([&] {
            for (QWindow* w : QGuiApplication::topLevelWindows())
                if (auto* v = qobject_cast<QQuickView*>(w);
                    v && v->isVisible() && v->size() == QSize(520, 560))
                    view = v;
            return view != nullptr;
        }));
        // Buttons and labels are looked up inside their row, since the same object names occur in
        // other rows: row_screen has an allowedLabel too.
        QQuickItem* row = namedItem(view->rootObject(), QStringLiteral("row_accessibility"));
        ASSERT_NE(row, nullptr);
        QQuickItem* allow = namedItem(row, QStringLiteral("allowButton"));
        // Being in the tree is not enough: visibility is what shows the row's state, and it may
        // change only after the desktop has been read.
        ASSERT_TRUE(until([&] { return allow->isVisible(); }));
        // The screen needs nothing under X11.
        EXPECT_TRUE(namedItem(namedItem(view->rootObject(), QStringLiteral("row_screen")),
                              QStringLiteral("allowedLabel"))
                        ->isVisible());
        // Emits the button's signal by name, so the test depends on neither pointer position nor
        // layout.
        QMetaObject::invokeMethod(allow, "clicked");
        EXPECT_TRUE(until([&] { return namedItem(row, QStringLiteral("allowedLabel"))->isVisible(); }));
    }
    // Stopped only after the app's block has ended, so the accessibility bus does not vanish under
    // a running app.
    launcher.terminate();
    launcher.waitForFinished(3000);
}

} // namespace
