// The real application object and real other apps' copies on the test's X server: a copied sum
// is recorded and answered, its Copy button is not answered again, a password manager's copy
// leaves no trace, an owner that never answers does not stop the island, and a picture is kept
// as a file.
#include "app/TuloApp.h"
#include "capture/Clips.h"
#include "island/Hub.h"
#include "island/PanelSlots.h"
#include "support/ClipOwnerProcess.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Another app owning the clipboard for the life of the object.
class Owner : public testing_support::ClipOwnerProcess {
public:
    explicit Owner(const QStringList& args) : ClipOwnerProcess(QStringLiteral(TULO_CLIP_OWNER), args) {}
};

// Runs the event loop until `done` holds or `seconds` pass (a safety net, not a timing check).
bool waitFor(const std::function<bool()>& done, double seconds = 15) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

void spin(double seconds) {
    waitFor([] { return false; }, seconds);
}

} // namespace

TEST(ClipboardApp, OtherAppsCopiesAreRecordedAnsweredAndLeftAloneWhenSecret) {
    TuloApp tulo;
    tulo.launch(false);
    Hub& hub = tulo.hub();
    auto* clips = qobject_cast<Clips*>(PanelSlots::instance().clips());
    ASSERT_NE(clips, nullptr);
    std::vector<std::string> shown;
    QObject::connect(&hub, &Hub::alertChanged, [&] {
        if (hub.alert()) shown.push_back(hub.alert()->title);
    });
    int ticks = 0;
    QObject::connect(&hub, &Hub::tickChanged, [&] { ++ticks; });
    // Let the greeting come and go so the answers are the next alerts.
    ASSERT_TRUE(waitFor([&] { return !shown.empty(); }));
    hub.dismissAlert();

    {
        Owner owner({"UTF8_STRING=2+2"});
        ASSERT_TRUE(owner.ready());
        ASSERT_TRUE(waitFor([&] { return hub.alert() && hub.alert()->title == "= 4"; }));
        ASSERT_EQ(clips->clips().size(), 1u);
        EXPECT_EQ(clips->clips()[0].text, "2+2");
        ASSERT_EQ(hub.alert()->actions.size(), 2u);
        EXPECT_EQ(hub.alert()->actions[1].title, "Copy");
        hub.runAlertAction(1);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4"));
    spin(1.0);
    EXPECT_EQ(clips->clips().size(), 1u); // our own write is not recorded

    {
        Owner owner({"UTF8_STRING=hunter2", "x-kde-passwordManagerHint=secret"});
        ASSERT_TRUE(owner.ready());
        spin(1.5);
        EXPECT_EQ(clips->clips().size(), 1u);
    }
    {
        // An owner that never answers: the island keeps ticking and the next copy is answered.
        const int before = ticks;
        Owner hang({"--hang", "UTF8_STRING=never"});
        ASSERT_TRUE(hang.ready());
        spin(2.5);
        EXPECT_GE(ticks, before + 2);
    }
    hub.dismissAlert();
    {
        Owner owner({"UTF8_STRING=3+3"});
        ASSERT_TRUE(owner.ready());
        ASSERT_TRUE(waitFor([&] { return hub.alert() && hub.alert()->title == "= 6"; }));
        EXPECT_EQ(clips->clips().front().text, "3+3");
    }
    {
        QTemporaryDir dir;
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        const QString png = dir.filePath(QStringLiteral("p.png"));
        ASSERT_TRUE(img.save(png));
        Owner owner({QStringLiteral("image/png@") + png});
        ASSERT_TRUE(owner.ready());
        ASSERT_TRUE(waitFor([&] { return clips->clips().front().kind == Clips::Clip::Kind::image; }));
        EXPECT_TRUE(std::filesystem::exists(*clips->clips().front().image));
    }
}
