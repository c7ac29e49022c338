// A kept file's tile dragged with the real pointer into another client on the X server arrives
// there as its file URL (never its bytes), and the buddy is happy while it goes.
#include "island/HubFixture.h"
#include "island/TrayModel.h"
#include "shell/Store.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <fstream>

// The QML module is linked in statically. This reference pulls its plugin into the program, so
// that "import Tulo.Island" below can be resolved.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

using testing_support::HubFixture;

namespace {

// Checks the condition before the deadline, so something already true returns at once. The
// condition runs many times, and the last use below relies on that to gather output as it goes.
bool waitFor(const std::function<bool()>& done, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QQuickItem* find(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find(child, name)) return found;
    return nullptr;
}

class TrayDrag : public HubFixture {};

TEST_F(TrayDrag, ATileDraggedIntoAnotherAppArrivesAsItsFileURL) {
    // The drag needs a real pointer and a second client, which only an X server offers here.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    testing_support::ScratchDir scratch;
    Store store(scratch.path() + "/data", clock);
    const std::string path = scratch.file("report 1.pdf");
    // The temporary stream closes at the end of the statement, so the contents are on disk before
    // the store or the drag needs the file.
    std::ofstream(path) << "%PDF-1.4\n";
    CaptureItem item;
    item.id = "doc";
    item.kind = CaptureItem::Kind::file;
    item.title = "report 1.pdf";
    item.path = path;
    store.add({item});

    registerLookQml();
    registerSymbolsQml();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The names have to be known to the context before create(), because the inline QML binds hub
    // and store to them.
    engine.rootContext()->setContextProperty(QStringLiteral("theHub"), &hub());
    engine.rootContext()->setContextProperty(QStringLiteral("theStore"), &store);
    QQuickWindow window;
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setColor(Qt::black);
    // Without a frame and placed at the screen's origin, the window's coordinates equal the
    // screen's, which xdotool uses. It ends at x = 600, clear of the drop client that is asked for
    // x = 800.
    window.setGeometry(0, 0, 600, 300);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tulo.Island\nTrayTab { width: 600; height: 300; hub: theHub; "
                      "store: theStore }",
                      QUrl(QStringLiteral("inline.qml")));
    // setParentItem() sets only the visual parent, so the pointer stays the owner. Declared last,
    // the item is destroyed before the component, the window and the engine.
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isExposed(); }));

    QProcess target;
    target.start(QStringLiteral(TULO_TRAY_DROP_CLIENT), {"800", "0", "300", "300"});
    // The pointer may start only once the client has said it is ready, or the drop could come too
    // early.
    ASSERT_TRUE(waitFor([&] { return target.canReadLine() && target.readLine().trimmed() == "ready"; }));

    // The tile row starts under the chip row: its first tile's picture is near (56, 75).
    QProcess pointer;
    // Runs as its own process, since this thread has to keep handling events during the drag. The
    // short move from (56, 80) to (70, 90) with the button held starts the drag, and the last two
    // positions, at x = 900 and 910, lie within the client's 800 to 1100. The pauses add up to 1.5
    // seconds and give both sides time to answer each step.
    pointer.start(QStringLiteral("xdotool"),
                  {"mousemove", "56",        "80",  "sleep",     "0.3",   "mousedown", "1",         "sleep",
                   "0.2",       "mousemove", "70",  "90",        "sleep", "0.2",       "mousemove", "300",
                   "120",       "sleep",     "0.2", "mousemove", "900",   "150",       "sleep",     "0.3",
                   "mousemove", "910",       "160", "sleep",     "0.3",   "mouseup",   "1"});
    bool happy = false;
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        // The mood is sampled on each pass and remembered once seen, because it may have changed
        // back by the time the client is done.
        happy = happy || hub().mood() == Mood::happy;
        // Output can arrive in pieces, so it is collected and searched as a whole.
        said += target.readAllStandardOutput();
        return said.contains("done");
    })) << said.toStdString();
    pointer.waitForFinished(5000);
    target.waitForFinished(5000);
    EXPECT_TRUE(said.contains("format text/uri-list")) << said.toStdString();
    EXPECT_TRUE(said.contains("uri " + QUrl::fromLocalFile(QString::fromStdString(path)).toString().toUtf8()))
        << said.toStdString();
    EXPECT_FALSE(said.contains("application/pdf")) << "the file's bytes never travel";
    EXPECT_TRUE(happy);
}

} // namespace
