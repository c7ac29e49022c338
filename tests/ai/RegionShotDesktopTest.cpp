// Boxing a region on a real X server of its own: a window of known pixels under the picker, the
// pointer and keys driven through XTest by a second client, the written file read back.
#include "ai/RegionShot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

struct Device {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    ~Device() { xcb_disconnect(c); }
    void send(std::uint8_t type, std::uint8_t detail, int x = 0, int y = 0) {
        const xcb_window_t where = type == XCB_MOTION_NOTIFY ? root : XCB_NONE;
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, where, std::int16_t(x), std::int16_t(y), 0);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    void moveTo(int x, int y) { send(XCB_MOTION_NOTIFY, 0, x, y); }
    void button(bool down) { send(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1); }
    void key(std::uint8_t code) {
        send(XCB_KEY_PRESS, code);
        send(XCB_KEY_RELEASE, code);
    }
};

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Red on its left half, green on its right.
class Halves final : public QRasterWindow {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        p.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::green);
        painted = true;
    }
};

class RegionShotDesktopTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Device device;
    Halves window;
    RegionShot shot;
    std::optional<RegionPicker::Outcome> outcome;
    bool shown = false;
    std::string path;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        window.setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        ASSERT_TRUE(waitFor([this] { return window.painted; }));
        QCoreApplication::processEvents();
        path = dir.filePath("tulo-explain-1.png").toStdString();
        QObject::connect(&shot, &RegionShot::shown, [this] { shown = true; });
    }
    void pick() {
        device.moveTo(150, 150);
        shot.pick(path, [this](RegionPicker::Outcome o) { outcome = o; });
        ASSERT_TRUE(waitFor([this] { return shown; }));
        ASSERT_TRUE(shot.open());
    }
};

TEST_F(RegionShotDesktopTest, ADragWritesThePrivateCropOfTheFrozenScreen) {
    pick();
    device.button(true);
    device.moveTo(250, 200);
    device.moveTo(350, 250);
    device.button(false);
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, RegionPicker::Outcome::taken);
    EXPECT_FALSE(shot.open());

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QImage crop(QString::fromStdString(path));
    ASSERT_EQ(crop.size(), QSize(200, 100));
    // The window's halves meet at x = 300 on screen: 150 pixels into the crop.
    EXPECT_EQ(crop.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(crop.pixelColor(149, 99), QColor(Qt::red));
    EXPECT_EQ(crop.pixelColor(150, 0), QColor(Qt::green));
    EXPECT_EQ(crop.pixelColor(199, 99), QColor(Qt::green));
}

TEST_F(RegionShotDesktopTest, EscOrAClickWithoutADragLeavesNoFile) {
    const std::uint8_t escape = 9; // the server's default keymap
    for (bool byKey : {true, false}) {
        outcome.reset();
        shown = false;
        pick();
        if (byKey) {
            device.key(escape);
        } else {
            device.button(true);
            device.moveTo(151, 151);
            device.button(false);
        }
        ASSERT_TRUE(waitFor([this] { return outcome.has_value(); })) << (byKey ? "Esc" : "click");
        EXPECT_EQ(*outcome, RegionPicker::Outcome::cancelled);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        EXPECT_FALSE(shot.open());
    }
}

TEST_F(RegionShotDesktopTest, AnExistingFileIsNeverWrittenOver) {
    QFile taken(QString::fromStdString(path));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    EXPECT_FALSE(RegionShot::writePng(image, path));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "mine");
}

} // namespace

namespace {

// Logical boxes to a grab's device pixels, on a second screen and at two pixels per point.
TEST(RegionShotPixels, BoxesBecomeDevicePixelsOfTheirScreen) {
    struct Case {
        const char* name;
        QRect box, screen;
        double ratio;
        QSize grab;
        QRect expected;
    } cases[] = {
        {"primary", {10, 20, 30, 40}, {0, 0, 1920, 1080}, 1, {1920, 1080}, {10, 20, 30, 40}},
        {"second screen", {1930, 30, 100, 50}, {1920, 0, 1280, 800}, 1, {1280, 800}, {10, 30, 100, 50}},
        {"retina", {10, 20, 30, 40}, {0, 0, 1440, 900}, 2, {2880, 1800}, {20, 40, 60, 80}},
        {"cut at the edge",
         {1900, 1000, 100, 200},
         {0, 0, 1920, 1080},
         1,
         {1920, 1080},
         {1900, 1000, 20, 80}},
        {"elsewhere", {3000, 0, 10, 10}, {0, 0, 1920, 1080}, 1, {1920, 1080}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegionShot::devicePixels(c.box, c.screen, c.ratio, c.grab), c.expected) << c.name;
}

} // namespace
