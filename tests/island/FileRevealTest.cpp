// "Show in Finder" on the session bus: a stand-in file manager on a connection of its own takes
// the ShowItems call; without one the file's folder is opened instead.
#include "island/FileReveal.h"

#include "support/TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

// Without the class info Qt would export the slot under an interface name derived from the class,
// and a call naming the file manager interface would not reach it.
class StandInFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

namespace {

// Returns whether done arrived at all; the signal's own answer goes to shown. The loop is the
// connection's context object, so the handler and its references to locals are dropped when this
// call returns and a second call starts afresh.
bool revealAndWait(FileReveal& reveal, const std::string& path, bool& shown) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&reveal, &FileReveal::done, &loop, [&](bool s) {
        shown = s;
        finished = true;
        loop.quit();
    });
    reveal.reveal(path);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // beyond the call's own time-out
    // done may already have fired inside reveal(), and a quit before exec() has no effect, so the
    // flag decides whether to wait.
    if (!finished) loop.exec();
    return finished;
}

TEST(FileReveal, TheFileManagerOnTheBusSelectsTheFileElseItsFolderOpens) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "tests run on a session bus of their own";
    testing_support::ScratchDir dir;
    const std::string file = dir.file("a report.pdf");
    std::ofstream(file) << "%PDF-1.4\n";
    std::vector<QUrl> folders;
    FileReveal reveal(QDBusConnection::sessionBus(), [&](const QUrl& f) { folders.push_back(f); });

    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fm"));
    StandInFileManager manager;
    // The object goes up before the name is claimed, so whoever finds the name also finds the
    // object.
    ASSERT_TRUE(bus.registerObject(QString::fromLatin1(FileReveal::objectPath), &manager,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QString::fromLatin1(FileReveal::service)));
    bool shown = false;
    ASSERT_TRUE(revealAndWait(reveal, file, shown));
    EXPECT_TRUE(shown);
    // The space in "a report.pdf" must travel as %20, hence the fully encoded form.
    EXPECT_EQ(manager.shown,
              QStringList{QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(folders.empty());

    bus.unregisterService(QString::fromLatin1(FileReveal::service));
    // shown is still true from the first round, so false below proves that the handler ran again.
    ASSERT_TRUE(revealAndWait(reveal, file, shown));
    EXPECT_FALSE(shown);
    EXPECT_EQ(folders, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(dir.path()))});
    QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
}

} // namespace

#include "FileRevealTest.moc"
