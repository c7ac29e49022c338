// The eyes drawn into images, one case per mood, and the shared frame clock that drives them.
#include "base/ManualScheduler.h"
#include "island/BuddyEye.h"
#include "island/FrameClock.h"
#include "platform/fake/FakeIdleTime.h"

#include <QPainter>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace {

const QColor tint(255, 40, 40);

QImage render(Mood mood, bool blink, EyeModel::Look look = {}, bool isRight = false, double t = 0) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QImage scratch;
    QPainter p(&image);
    BuddyEye::paintEye(p, QPointF(20, 20), EyeModel::drawing(mood, blink, look, t, isRight), tint, scratch);
    return image;
}

bool white(const QImage& image, double x, double y) {
    const QColor c = image.pixelColor(int(x), int(y));
    return c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

bool black(const QImage& image, double x, double y) {
    const QColor c = image.pixelColor(int(x), int(y));
    return c.alpha() > 200 && c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

bool glowing(const QImage& image, double x, double y) {
    const QColor c = image.pixelColor(int(x), int(y));
    return c.alpha() > 0 && c.red() > c.green() + 20;
}

int count(const QImage& image, bool (*test)(const QImage&, double, double)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image, x, y);
    return n;
}

} // namespace

TEST(EyeRenderTest, CalmEyeHasAPupilThatFollowsTheLookAndAGlow) {
    const QImage centred = render(Mood::calm, false);
    EXPECT_TRUE(black(centred, 20, 20));
    EXPECT_TRUE(white(centred, 20, 15)); // capsule 12 high
    EXPECT_FALSE(white(centred, 20, 27));
    EXPECT_TRUE(glowing(centred, 25.5, 20)); // just outside the 9-wide capsule
    EXPECT_FALSE(glowing(centred, 36, 20));

    const QImage right = render(Mood::calm, false, {2.6, 0});
    EXPECT_TRUE(black(right, 22, 20));
    EXPECT_TRUE(white(right, 18, 20));

    const QImage shut = render(Mood::calm, true);
    EXPECT_EQ(count(shut, black), 0);
    EXPECT_FALSE(white(shut, 20, 16));
    EXPECT_TRUE(white(shut, 20, 20));
}

TEST(EyeRenderTest, HappyEyeIsAnArchWithoutPupil) {
    for (bool blink : {false, true}) {
        const QImage happy = render(Mood::happy, blink, {2, 2});
        EXPECT_EQ(count(happy, black), 0);
        EXPECT_TRUE(white(happy, 20, 18.2)); // the arch's top, 0.2 of its height below the frame
        EXPECT_FALSE(white(happy, 20, 21));  // open below the arch
        EXPECT_TRUE(white(happy, 15.5, 22.5));
    }
}

TEST(EyeRenderTest, SurprisedEyeIsRoundAndNeverBlinks) {
    const QImage open = render(Mood::surprised, true, {1, 0});
    EXPECT_TRUE(black(open, 21, 20));
    EXPECT_TRUE(white(open, 15, 20));
    EXPECT_TRUE(white(open, 25, 20));
    EXPECT_TRUE(white(open, 20, 15));
}

TEST(EyeRenderTest, SleepyEyeIsASlitWithAZOnTheRightOnly) {
    const QImage left = render(Mood::sleepy, false, {}, false, 100);
    const QImage right = render(Mood::sleepy, false, {}, true, 100);
    EXPECT_TRUE(white(left, 20, 22));
    EXPECT_FALSE(white(left, 20, 19));
    EXPECT_EQ(count(left, black), 0);
    // The z sits up and to the right of the eye, in the tint.
    auto tinted = [](const QImage& image) {
        int n = 0;
        for (int y = 8; y < 19; ++y)
            for (int x = 26; x < 34; ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.alpha() > 120 && c.red() > 200 && c.green() < 120;
            }
        return n;
    };
    EXPECT_GT(tinted(right), 3);
    EXPECT_EQ(tinted(left), 0);
}

TEST(EyeRenderTest, TiredEyeLooksLowUnderALid) {
    const QImage tired = render(Mood::tired, false, {2, -2});
    EXPECT_TRUE(white(tired, 20, 18.5)); // the lid
    EXPECT_TRUE(black(tired, 21, 23.2)); // pupil low and half the gaze sideways, whatever the look height
    EXPECT_TRUE(white(tired, 17, 21));
    EXPECT_FALSE(white(tired, 20, 15));
}

namespace {

struct EyeRig {
    base::ManualScheduler ticks;
    FrameClock clock{1.0 / 24, ticks};
    platform::FakeIdleTime idle;
    QPointF pointer{1000, 0};
    int pointerReads = 0;
    QQuickWindow window;
    BuddyEye left{window.contentItem()};
    BuddyEye right{window.contentItem()};

    EyeRig() {
        clock.setIdleTime(&idle);
        clock.setPointerSource([this]() -> std::optional<QPointF> {
            ++pointerReads;
            return pointer;
        });
        for (BuddyEye* eye : {&left, &right}) {
            eye->setCenterX(960);
            eye->setScreenTop(1080);
            eye->setCutHeight(38);
            eye->setSize(QSizeF(32, 32));
        }
        left.setScreenOffset(-115);
        right.setScreenOffset(115);
        left.setClock(&clock);
        right.setClock(&clock);
    }
};

} // namespace

TEST(EyeClockTest, BothEyesShareOneClockThatSamplesOncePerFrame) {
    EyeRig rig;
    ASSERT_TRUE(rig.clock.running());
    const long long before = rig.clock.frames();
    rig.ticks.advance(1.0);
    const long long frames = rig.clock.frames() - before;
    EXPECT_GE(frames, 23);
    EXPECT_LE(frames, 25);
    EXPECT_EQ(rig.pointerReads, rig.clock.frames());
    EXPECT_EQ(rig.idle.reads, rig.clock.frames());
}

TEST(EyeClockTest, EyesLookAtThePointerAndFallAsleepWhileTheUserIsAway) {
    EyeRig rig;
    // The right eye's point is (1075, 1061); the pointer 130 points to its right.
    rig.pointer = QPointF(1205, 1061);
    rig.ticks.advance(2.0);
    ASSERT_TRUE(rig.right.drawing().pupil);
    EXPECT_NEAR(rig.right.drawing().pupil->cx, 0.8 * 1.3, 0.1); // drawn in quarter-point steps
    EXPECT_NEAR(rig.right.drawing().pupil->cy, 0, 1e-9);

    rig.idle.idle = 151;
    rig.ticks.advance(0.05);
    EXPECT_EQ(rig.left.shownMood(), Mood::sleepy);
    EXPECT_TRUE(rig.right.drawing().zed);
    EXPECT_FALSE(rig.left.drawing().zed);

    rig.idle.idle = 0.2;
    rig.ticks.advance(0.05);
    EXPECT_EQ(rig.left.shownMood(), Mood::calm);

    rig.left.setMood(static_cast<int>(Mood::happy));
    rig.idle.idle = 500;
    rig.ticks.advance(0.05);
    EXPECT_EQ(rig.left.shownMood(), Mood::happy);
}

TEST(EyeClockTest, StillEyesSkipFramesBetweenBlinks) {
    EyeRig rig;
    rig.ticks.advance(0.2);
    const long long left0 = rig.left.changes();
    const long long right0 = rig.right.changes();
    rig.ticks.advance(4.7); // one blink cycle: the lid closes and opens once
    EXPECT_LE(rig.left.changes() - left0, 2);
    EXPECT_LE(rig.right.changes() - right0, 2);
    EXPECT_GE(rig.left.changes() - left0, 2);

    // Asleep, only the right eye's rising z moves.
    rig.idle.idle = 200;
    rig.ticks.advance(0.1);
    const long long left1 = rig.left.changes();
    const long long right1 = rig.right.changes();
    rig.ticks.advance(1.0);
    EXPECT_EQ(rig.left.changes() - left1, 0);
    EXPECT_GE(rig.right.changes() - right1, 20);
}

TEST(EyeClockTest, HiddenEyesReleaseTheClock) {
    EyeRig rig;
    rig.left.setVisible(false);
    EXPECT_TRUE(rig.clock.running());
    rig.right.setVisible(false);
    EXPECT_FALSE(rig.clock.running());
    const long long frames = rig.clock.frames();
    rig.ticks.advance(3);
    EXPECT_EQ(rig.clock.frames(), frames);
    rig.right.setVisible(true);
    EXPECT_TRUE(rig.clock.running());
}
