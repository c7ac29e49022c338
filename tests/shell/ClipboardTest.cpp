// The clipboard writer and the change count of the app's own last write.
#include "shell/Clipboard.h"

#include "platform/fake/FakePasteboard.h"
#include "platform/x11/QtPasteboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the event loop for a while so clipboard notices from the X server arrive.
void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(Clipboard, OwnWritesAreMarkedAndLaterCopiesAreNot) {
    platform::FakePasteboard board;
    Clipboard::usePasteboard(&board);
    board.simulateCopy({{"text/plain", "from the user"}});
    const auto userCount = board.changeCount();
    EXPECT_NE(Clipboard::ownChange(), userCount);

    Clipboard::copy("from the app");
    EXPECT_EQ(board.text(), "from the app");
    EXPECT_EQ(board.types(), std::vector<std::string>{"text/plain"});
    EXPECT_GT(board.changeCount(), userCount);
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());

    board.simulateCopy({{"text/plain", "user again"}});
    EXPECT_NE(Clipboard::ownChange(), board.changeCount());

    // Writers that put files on the clipboard themselves mark their write the same way.
    board.writeFiles({"/tmp/a.png"});
    Clipboard::markOwnWrite();
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    Clipboard::usePasteboard(nullptr);
}

TEST(Clipboard, RealClipboardCountsOwnAndOtherClientsWrites) {
    platform::QtPasteboard board;
    Clipboard::usePasteboard(&board);
    pump(100);
    const auto before = board.changeCount();
    Clipboard::copy("tulo test text");
    EXPECT_EQ(board.changeCount(), before + 1);
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_EQ(board.text(), "tulo test text");
    // The X server's notice of our own ownership change does not count as another change.
    pump(300);
    EXPECT_EQ(board.changeCount(), Clipboard::ownChange());

    // Another client takes the clipboard.
    QProcess other;
    other.start(TULO_CLIP_CHILD, {"clip", "from another client"});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    pump(300);
    EXPECT_GT(board.changeCount(), Clipboard::ownChange());
    EXPECT_EQ(board.text(), "from another client");
    other.closeWriteChannel(); // the child quits when its stdin closes
    other.kill();
    other.waitForFinished();
    Clipboard::usePasteboard(nullptr);
}
