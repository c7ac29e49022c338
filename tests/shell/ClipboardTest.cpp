// The clipboard writer and the change count of the app's own last write.
#include "shell/Clipboard.h"

#include "platform/fake/FakePasteboard.h"
#include "platform/x11/QtPasteboard.h"
#include "platform/x11/XcbClipboardReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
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

TEST(Clipboard, FilesTheAppCopiesAreOfferedAsBothFileListsAndTheChangeIsAnnounced) {
    platform::QtPasteboard board;
    int changes = 0;
    board.setChangeHandler([&] { ++changes; });
    board.writeFiles({"/tmp/one file.txt", "/tmp/two"});
    pump(100);
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(board.ownedByUs());

    // Read back as another app does, over a connection of its own.
    platform::XcbClipboardReader reader;
    std::optional<platform::ClipboardSnapshot> got;
    reader.read(1, {}, [&](platform::ClipboardSnapshot s) { got = std::move(s); });
    for (int i = 0; i < 500 && !got; ++i)
        pump(10);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->files, (std::vector<std::string>{"/tmp/one file.txt", "/tmp/two"}));
    const auto has = [&](const char* type) {
        return std::find(got->types.begin(), got->types.end(), type) != got->types.end();
    };
    EXPECT_TRUE(has("text/uri-list"));
    EXPECT_TRUE(has("x-special/gnome-copied-files"));
    EXPECT_EQ(
        platform::XcbClipboardReader::filesFrom(*board.data("x-special/gnome-copied-files", 4096), true),
        got->files);
}
