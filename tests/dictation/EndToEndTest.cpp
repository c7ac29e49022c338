// A take on a real X server: Right Ctrl held through XTest reaches the controller as raw keys,
// the scripted recogniser's words are pasted into a text field by Ctrl+V, the pasted write
// carries the clipboard managers' markers, and the earlier copy comes back afterwards.
#include "automation/Keys.h"
#include "base/QtScheduler.h"
#include "dictation/DictationFixture.h"
#include "dictation/HoldKey.h"
#include "platform/fake/FakeMediaPlayers.h"
#include "platform/x11/QtPasteboard.h"
#include "platform/x11/XTestKeySender.h"
#include "platform/x11/XcbDesktop.h"
#include "support/ClipOwnerProcess.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>

namespace testing_support {
namespace {

bool pump(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(5000);
}

class EndToEnd : public DictationFixture {};

TEST_F(EndToEnd, HoldingRightCtrlTypesTheWordsIntoTheFieldInFront) {
    platform::QtPasteboard clipboard;
    Clipboard::usePasteboard(&clipboard);
    ClipOwnerProcess owner(TULO_CLIP_OWNER, {"image/png=PNGBYTES", "text/plain=earlier"});
    ASSERT_TRUE(owner.ready());
    ASSERT_TRUE(pump([&] { return clipboard.text() == std::optional<std::string>("earlier"); }));

    QLineEdit field;
    field.resize(400, 40);
    field.show();
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(pump([&] { return field.hasFocus() && QApplication::focusWidget() == &field; }));

    base::QtScheduler time;
    platform::XcbDesktop desktop;
    platform::XTestKeySender sender;
    ASSERT_TRUE(sender.available());
    platform::FakeMediaPlayers media;
    automation::Keys keys(automation::Keys::Deps{
        sender, media, haptics, time, [] { return platform::AppKind::other; }, {}, {}, {}, {}});
    Dictation real(Dictation::Deps{time,
                                   defaults,
                                   hub(),
                                   [] { return false; },
                                   keys,
                                   sounds,
                                   mic,
                                   speech,
                                   [](std::function<void()> work) {
                                       QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
                                   },
                                   [&desktop](Dictation::KeyHandlers h) {
                                       const std::uint32_t hold = HoldKey::holdKeysym(std::nullopt);
                                       desktop.setRawKeyHandler([h, hold](std::uint32_t sym, bool press) {
                                           if (const auto e = HoldKey::map(sym, press, hold))
                                               e->kind == HoldKey::Event::Kind::flags
                                                   ? h.flags(e->code, e->fn)
                                                   : h.keyDown(e->code);
                                       });
                                   },
                                   {},
                                   {},
                                   {},
                                   [] { return std::nullopt; },
                                   {},
                                   {},
                                   [] { return platform::AppKind::other; },
                                   [] { return true; },
                                   {},
                                   {},
                                   {},
                                   recordings.path(),
                                   {}});
    real.start();
    (void)desktop.activeWindow(); // the key selection is in place

    xdotool({"keydown", "Control_R"});
    ASSERT_TRUE(pump([&] { return real.state() == State::listening; }));
    speech.last().say("hello from the test");
    pump([] { return false; }, 500); // held past a tap
    xdotool({"keyup", "Control_R"});
    ASSERT_TRUE(pump([&] { return real.state() == State::finishing; }));
    speech.last().say(std::nullopt, true);

    ASSERT_TRUE(pump([&] { return field.text() == "Hello from the test."; })) << field.text().toStdString();
    // Still our write for a moment: it carries the markers.
    const QStringList formats = QGuiApplication::clipboard()->mimeData()->formats();
    EXPECT_TRUE(formats.contains("org.nspasteboard.TransientType")) << formats.join(' ').toStdString();
    EXPECT_TRUE(formats.contains("x-kde-passwordManagerHint"));
    // The field read it, so the earlier copy is back half a second after the chord.
    ASSERT_TRUE(pump([&] { return clipboard.text() == std::optional<std::string>("earlier"); }, 3000));
    EXPECT_EQ(clipboard.data("image/png", 1 << 20), std::optional<std::string>("PNGBYTES"));
    EXPECT_TRUE(recordingsLeft().empty());
    Clipboard::usePasteboard(nullptr);
}

} // namespace
} // namespace testing_support
