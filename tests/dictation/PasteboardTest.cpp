// The clipboard's snapshot, restore and marked write on a real X server, read back by another
// client (xclip) while our event loop serves the clipboard.
#include "platform/x11/QtPasteboard.h"
#include "support/ClipOwnerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Another client reads one target of the clipboard; our event loop runs meanwhile.
QByteArray xclip(const QString& target) {
    QProcess p;
    p.start("xclip", {"-selection", "clipboard", "-o", "-t", target});
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(10);
    }
    return p.readAllStandardOutput();
}

std::string typeValue(const platform::PasteboardSnapshot& s, const std::string& type) {
    for (const auto& item : s)
        for (const auto& [t, bytes] : item.types)
            if (t == type) return bytes;
    return "(none)";
}

TEST(DictationPasteboard, AMarkedWriteIsServedAndTheEarlierCopyComesBack) {
    platform::QtPasteboard board;
    testing_support::ClipOwnerProcess owner(TULO_CLIP_OWNER, {"image/png=PNGBYTES", "text/plain=before"});
    ASSERT_TRUE(owner.ready());
    QElapsedTimer t;
    t.start();
    while (board.types().empty() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    const auto saved = board.snapshot(1 << 20);
    EXPECT_EQ(typeValue(saved, "image/png"), "PNGBYTES");
    EXPECT_EQ(typeValue(saved, "text/plain"), "before");
    EXPECT_EQ(typeValue(board.snapshot(4), "image/png"), "(none)"); // over the limit: left out

    int fetched = 0;
    board.writeMarkedText("dictated words",
                          {{"org.nspasteboard.TransientType", ""}, {"x-kde-passwordManagerHint", "secret"}},
                          [&] { ++fetched; });
    EXPECT_TRUE(board.ownedByUs());
    const QByteArray targets = xclip("TARGETS");
    EXPECT_TRUE(targets.contains("org.nspasteboard.TransientType")) << targets.toStdString();
    EXPECT_EQ(xclip("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(fetched, 0); // the markers are no read of the text
    EXPECT_EQ(xclip("UTF8_STRING"), "dictated words");
    QCoreApplication::processEvents();
    EXPECT_EQ(fetched, 1);
    xclip("UTF8_STRING");
    QCoreApplication::processEvents();
    EXPECT_EQ(fetched, 1); // told once

    board.restore(saved);
    EXPECT_EQ(xclip("image/png"), "PNGBYTES");
    EXPECT_EQ(xclip("text/plain"), "before");
    EXPECT_FALSE(xclip("TARGETS").contains("TransientType"));
    board.restore({});
    EXPECT_TRUE(board.types().empty());
}

} // namespace
