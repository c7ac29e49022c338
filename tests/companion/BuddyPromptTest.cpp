// The name prompt for real, on an X server of its own under openbox: the greeting's "Choose your
// buddy…" opens it with the field focused and the tiles above it; typed keys, a click on a tile
// and Return adopt the buddy, and the welcome follows.
#include "companion/AvatarPick.h"
#include "companion/Buddy.h"
#include "companion/PickerWidget.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeIdleTime.h"
#include "shell/Prompt.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWidget>
#include <gtest/gtest.h>
#include <memory>

// Links in the plugin of the statically built module, without which the picker's QML could not
// import it.
Q_IMPORT_QML_PLUGIN(Tulo_CompanionPlugin)

using companion::Buddy;

namespace {

// Keeps the event loop turning until the condition holds or the time is up, in real time and not
// on the fixture's clock. Asking once more at the end lets a condition that came true in the last
// round still count.
template <typename Pred> bool waitFor(Pred done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool xdotool(const QStringList& args) {
    // execute() blocks until the tool exits and gives a negative value if it cannot start, so a
    // missing xdotool reads as false. The input it sends is handled only once events are
    // processed, hence the waitFor after each call.
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// Gathers every match, parents before children and siblings in child order, so an index into the
// result names a fixed tile.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (item->objectName() == name) out << item;
    for (QQuickItem* c : item->childItems())
        collect(c, name, out);
}

} // namespace

class BuddyPrompt : public testing_support::HubFixture {
protected:
    platform::FakeIdleTime idle;
    QProcess wm;
    std::unique_ptr<Buddy> buddy;

    void SetUp() override {
        HubFixture::SetUp();
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // This only says that the process runs; the check below waits until it manages windows.
        ASSERT_TRUE(wm.waitForStarted(5000));
        // Managed once the window manager has announced itself on the root window.
        ASSERT_TRUE(waitFor([] {
            QProcess xprop;
            // xprop is asked anew in each round, and its answer holds "window id" only once the
            // property is set.
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(2000);
            return xprop.readAll().contains("window id");
        })) << "openbox did not start";
        // The real prompt and picker are passed in, so the whole path from greeting to adoption is
        // exercised.
        buddy = std::make_unique<Buddy>(Buddy::Deps{hub(), clock, defaults, idle, fakes.focus, fakes.onAir,
                                                    fakes.shell, fakes.intuition, &Prompt::ask,
                                                    &companion::pickerWidget, "UTC"});
    }
    void TearDown() override {
        // An open prompt is reachable through a static call and could survive into the next test.
        // It is closed here, while the buddy is still alive, and the events are run so that the
        // closing takes effect.
        if (QWidget* w = Prompt::current()) w->close();
        QCoreApplication::processEvents();
        wm.kill();
        wm.waitForFinished(3000);
    }
    // Null while no prompt is open, so it can be polled.
    QLineEdit* field() { return Prompt::current() ? Prompt::current()->findChild<QLineEdit*>() : nullptr; }
};

TEST_F(BuddyPrompt, ChooseTypeClickJaxAndReturnAdoptsJaxWithThatName) {
    buddy->meet();
    ASSERT_EQ(shownTitle(), "Hi! I'm Tulo.");
    hub().runAlertAction(0); // "Choose your buddy…"
    ASSERT_TRUE(waitFor([&] {
        // Focus within the window is not enough: xdotool types into whichever window the X server
        // has active.
        return field() && field()->hasFocus() && field()->window()->isActiveWindow();
    })) << "the prompt is on screen with its field focused";
    QWidget* w = Prompt::current();
    EXPECT_EQ(field()->size(), QSize(320, 24));
    EXPECT_EQ(field()->text(), QStringLiteral("Tulo"));
    auto* picker = w->findChild<QQuickWidget*>(QStringLiteral("picker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->size(), QSize(320, 96));
    EXPECT_LT(picker->geometry().bottom(), field()->geometry().top()) << "the tiles sit above the field";
    ASSERT_NE(picker->rootObject(), nullptr);
    QList<QQuickItem*> chips;
    collect(picker->rootObject(), QStringLiteral("chip"), chips);
    ASSERT_EQ(chips.size(), 4);

    // The field starts with "Tulo", and the exact match below shows that typing replaces that name
    // instead of adding to it.
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("Captain")}));
    ASSERT_TRUE(waitFor([&] { return field()->text() == QStringLiteral("Captain"); }))
        << field()->text().toStdString();
    QQuickItem* jax = chips[1];
    // The tile's centre goes from item to scene, then from the picker widget to the screen,
    // because xdotool moves the pointer in screen coordinates.
    const QPoint at =
        picker->mapToGlobal(jax->mapToScene(QPointF(jax->width() / 2, jax->height() / 2)).toPoint());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    auto* pick = w->findChild<QQuickWidget*>()->rootObject()->property("model").value<AvatarPick*>();
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(waitFor([&] { return pick->pick() == Avatar::jax; })) << "the click picked Jax";
    EXPECT_EQ(field()->text(), QStringLiteral("Captain")) << "a typed name survives the switch";
    // The field must keep the focus after the click, or Return would not reach it.
    EXPECT_TRUE(field()->hasFocus());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([&] { return buddy->isAdopted(); }));
    EXPECT_EQ(buddy->character(), Avatar::jax);
    EXPECT_EQ(buddy->name(), "Captain");
    EXPECT_EQ(defaults.text(Buddy::avatarKey), "jax");
    EXPECT_TRUE(waitFor([] { return Prompt::current() == nullptr; }));
    // The welcome is timed on the fixture's clock, which stands still until it is advanced.
    clock.advance(0.6);
    EXPECT_EQ(shownTitle(), "Captain is home");
}

TEST_F(BuddyPrompt, ASecondAskRaisesTheOpenPromptAndEscapeStillAdopts) {
    buddy->namePrompt(true);
    ASSERT_TRUE(waitFor([&] { return field() != nullptr; }));
    QWidget* first = Prompt::current();
    // The second call must reuse the open window, whose adoption is still pending, and not replace
    // it with a rename.
    buddy->namePrompt(false); // the menu's rename while the adoption prompt is open
    EXPECT_EQ(Prompt::current(), first);
    ASSERT_TRUE(waitFor([&] { return field()->hasFocus(); }));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return buddy->isAdopted(); }));
    // Escape declines the choice, yet the buddy is adopted under the default name.
    EXPECT_EQ(buddy->name(), "Tulo");
    EXPECT_FALSE(defaults.text(Buddy::avatarKey)) << "no character saved: the offer comes next time";
}
