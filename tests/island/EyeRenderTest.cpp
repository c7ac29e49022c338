// The eyes drawn into images, one case per mood, and the shared on-demand frame clock that drives them.
#include "base/ManualScheduler.h"
#include "island/BuddyEye.h"
#include "island/FrameClock.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakePointerMonitor.h"

#include <QPainter>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QColor tint(255, 40, 40);

QImage render(Mood mood, bool blink, EyeModel::Look look = {}, bool isRight = false, double t = 0) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    BuddyEye::Glow glow;
    QPainter p(&image);
    BuddyEye::paintEye(p, QPointF(20, 20), EyeModel::drawing(mood, blink, look, t, isRight), tint, glow);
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

TEST(EyeRenderTest, AKeptGlowDrawsWhatAFreshOneDrawsAndIsCastOnlyWhenTheWhiteChanges) {
    struct Frame {
        Mood mood;
        bool blink;
        EyeModel::Look look;
        QColor tint;
        bool recast; // the white of the eye, the tint or the pupil's own glow changed
    };
    const QColor other(40, 200, 90);
    const std::vector<Frame> frames = {
        {Mood::calm, false, {0, 0}, tint, true},
        {Mood::calm, false, {2.6, 0}, tint, false},
        {Mood::calm, false, {-1.5, 2.4}, tint, false},
        {Mood::calm, true, {-1.5, 2.4}, tint, true},
        {Mood::calm, false, {-1.5, 2.4}, tint, true},
        {Mood::calm, false, {-1.5, 2.4}, other, true},
        {Mood::surprised, false, {2.6, -2.4}, other, true},
        {Mood::surprised, false, {0, 1}, other, false},
        {Mood::tired, false, {2, 0}, other, true},
        {Mood::tired, false, {-2, 0}, other, true},
        {Mood::happy, false, {1, 1}, other, true},
    };
    BuddyEye::Glow kept;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const EyeModel::Drawing d = EyeModel::drawing(f.mood, f.blink, f.look, 0, false);
        auto paint = [&](BuddyEye::Glow& glow) {
            QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            BuddyEye::paintEye(p, QPointF(20, 20), d, f.tint, glow);
            return image;
        };
        const long long before = kept.casts;
        const QImage withKept = paint(kept);
        BuddyEye::Glow fresh;
        EXPECT_EQ(withKept, paint(fresh)) << "frame " << i;
        EXPECT_EQ(kept.casts - before, f.recast ? 1 : 0) << "frame " << i;
    }
}

namespace {

// Both eyes on an on-demand clock in virtual time, with a desktop that reports pointer motion and
// an idle time that grows until the next input.
struct EyeRig {
    base::ManualScheduler ticks;
    FrameClock clock{1.0 / 24, ticks, nullptr, FrameClock::Pace::onDemand};
    platform::FakeIdleTime idle;
    platform::FakePointerMonitor desktop;
    QPointF pointer{1000, 0};
    int pointerReads = 0;
    QQuickWindow window;
    BuddyEye left{window.contentItem()};
    BuddyEye right{window.contentItem()};

    EyeRig() {
        idle.clock = &ticks;
        clock.setIdleTime(&idle);
        clock.setPointerMonitor(&desktop);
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
        ticks.advance(0.1);
    }
    // A device moves the pointer: the desktop reports the motion, and it counts as input.
    void moveTo(QPointF p) {
        pointer = p;
        idle.input();
        desktop.move({p.x(), p.y()});
    }
    double frameTime() const { return FrameClock::referenceSeconds(ticks.now()); }
    // Virtual seconds until the frame time's place in the blink rhythm is `phase`.
    double untilPhase(double phase) const {
        double d = phase - std::fmod(frameTime(), 4.7);
        while (d <= 0)
            d += 4.7;
        return d;
    }
    long long framesDuring(double seconds) {
        const long long before = clock.frames();
        ticks.advance(seconds);
        return clock.frames() - before;
    }
    static bool shut(const BuddyEye& eye) { return eye.drawing().eye && eye.drawing().eye->height < 2; }
};

} // namespace

TEST(EyeClockTest, AStillPointerCostsNoFramesBetweenBlinks) {
    EyeRig rig;
    rig.ticks.advance(rig.untilPhase(0.3)); // just after a blink
    EXPECT_EQ(rig.framesDuring(4.3), 0);    // until the next one is due
    EXPECT_TRUE(rig.clock.awake());         // a frame is coming for it

    // Each lid closes and opens once a cycle, on a handful of frames.
    const long long left0 = rig.left.changes();
    const long long right0 = rig.right.changes();
    const long long frames = rig.framesDuring(4.7);
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 4);
    EXPECT_EQ(rig.left.changes() - left0, 2);
    EXPECT_EQ(rig.right.changes() - right0, 2);
    EXPECT_EQ(rig.pointerReads, rig.clock.frames());
    EXPECT_EQ(rig.idle.reads, rig.clock.frames());
}

TEST(EyeClockTest, FramesWokenAtTheBlinksKeepTheBlinkTimetable) {
    EyeRig rig;
    struct Case {
        double phase;
        bool right, left;
    } cases[] = {{4.68, true, false}, {0.05, true, true}, {0.11, false, true}, {0.3, false, false}};
    for (int cycle = 0; cycle < 2; ++cycle)
        for (const auto& c : cases) {
            rig.ticks.advance(rig.untilPhase(c.phase));
            EXPECT_EQ(EyeRig::shut(rig.right), c.right) << c.phase;
            EXPECT_EQ(EyeRig::shut(rig.left), c.left) << c.phase;
        }
}

TEST(EyeClockTest, PointerMotionWakesTheClockAtMostOncePerFrame) {
    EyeRig rig;
    rig.ticks.advance(rig.untilPhase(0.3));
    // A device reports motion every 10 ms for a second; the pupils follow at 24 frames a second.
    // The user is busy meanwhile: the frames need not ask for the idle time.
    const long long before = rig.clock.frames();
    const int idleReads = rig.idle.reads;
    for (int i = 0; i < 100; ++i) {
        rig.moveTo(QPointF(1075 + 2.6 * i, 1061));
        rig.ticks.advance(0.01);
    }
    const long long frames = rig.clock.frames() - before;
    EXPECT_GE(frames, 23);
    EXPECT_LE(frames, 25);
    ASSERT_TRUE(rig.right.drawing().pupil);
    EXPECT_GT(rig.right.drawing().pupil->cx, 1.5);
    EXPECT_EQ(rig.idle.reads, idleReads);
    ASSERT_TRUE(rig.clock.idleSeconds());
    EXPECT_EQ(*rig.clock.idleSeconds(), 0);
    // The last motion still gets its frame, which both eyes share; then the clock rests.
    rig.moveTo(QPointF(600, 1061));
    rig.ticks.advance(0.05);
    EXPECT_EQ(rig.pointerReads, rig.clock.frames());
    ASSERT_TRUE(rig.right.drawing().pupil);
    EXPECT_NEAR(rig.right.drawing().pupil->cx, -0.8 * 2.6, 0.15); // drawn in quarter-point steps
    // One more frame finds the pointer still; then the desktop reports the next move again.
    EXPECT_LE(rig.framesDuring(0.1), 1);
    EXPECT_TRUE(rig.desktop.moved != nullptr);
    EXPECT_EQ(rig.framesDuring(2), 0);

    // The right eye's point is (1075, 1061); the pointer 130 points to its right.
    rig.moveTo(QPointF(1205, 1061));
    rig.ticks.advance(0.05);
    ASSERT_TRUE(rig.right.drawing().pupil);
    EXPECT_NEAR(rig.right.drawing().pupil->cx, 0.8 * 1.3, 0.1);
    EXPECT_NEAR(rig.right.drawing().pupil->cy, 0, 1e-9);
}

TEST(EyeClockTest, AMovingPointerRedrawsThePupilInHalfPointStepsAndARestingOneExactly) {
    EyeRig rig;
    rig.ticks.advance(rig.untilPhase(0.3));
    // The right eye's point is (1075, 1061). A pointer moving right on its level turns the look
    // by 0.25 a frame, the drawn pupil by 0.2: every frame shows a change.
    rig.moveTo(QPointF(1075, 1061));
    rig.ticks.advance(0.1);
    const long long before = rig.right.changes();
    for (int i = 1; i <= 12; ++i) {
        rig.moveTo(QPointF(1075 + 25 * i, 1061));
        rig.ticks.advance(1.0 / 24);
        ASSERT_TRUE(rig.right.drawing().pupil);
        // The look is 25 i / 100 points, up to the full reach of 2.6 (drawn as 2.5, in quarters).
        const double exact = 0.8 * std::min(0.25 * i, 2.5);
        EXPECT_LT(std::abs(rig.right.drawing().pupil->cx - exact), 0.5 + 1e-9) << "frame " << i;
    }
    const long long moving = rig.right.changes() - before;
    EXPECT_GE(moving, 3);
    EXPECT_LE(moving, 6) << "half as many repaints as frames, or fewer";
    // The frame that finds the pointer resting draws the pupil where it belongs.
    rig.ticks.advance(0.2);
    ASSERT_TRUE(rig.right.drawing().pupil);
    EXPECT_NEAR(rig.right.drawing().pupil->cx, 0.8 * 2.5, 1e-9);
}

TEST(EyeClockTest, EyesFallAsleepWhenTheUserHasBeenAwayAndWakeOnInput) {
    EyeRig rig; // the last input was at virtual time 0
    rig.ticks.advance(149.99 - rig.ticks.monotonic());
    EXPECT_EQ(rig.left.shownMood(), Mood::calm);
    rig.ticks.advance(1.0 / 24 + 0.03); // past 150 s, within a frame
    EXPECT_EQ(rig.left.shownMood(), Mood::sleepy);
    EXPECT_EQ(rig.right.shownMood(), Mood::sleepy);
    EXPECT_TRUE(rig.right.drawing().zed);
    EXPECT_FALSE(rig.left.drawing().zed);

    // Asleep, only the right eye's rising z moves, on every frame.
    const long long left1 = rig.left.changes();
    const long long right1 = rig.right.changes();
    rig.ticks.advance(1.0);
    EXPECT_EQ(rig.left.changes() - left1, 0);
    EXPECT_GE(rig.right.changes() - right1, 20);

    // A key (no motion) wakes the eyes at the next frame, and the clock rests again.
    rig.idle.input();
    rig.ticks.advance(0.05);
    EXPECT_EQ(rig.left.shownMood(), Mood::calm);
    rig.ticks.advance(rig.untilPhase(0.3));
    EXPECT_EQ(rig.framesDuring(4.3), 0);

    // Asleep again, pointer motion wakes them.
    rig.ticks.advance(151);
    ASSERT_EQ(rig.left.shownMood(), Mood::sleepy);
    rig.moveTo(QPointF(1205, 1061));
    rig.ticks.advance(0.05);
    EXPECT_EQ(rig.left.shownMood(), Mood::calm);
    ASSERT_TRUE(rig.right.drawing().pupil);
    EXPECT_NEAR(rig.right.drawing().pupil->cx, 0.8 * 1.3, 0.1);
}

TEST(EyeClockTest, AMoodChangeWakesTheClockAndAStillFaceRests) {
    EyeRig rig;
    rig.left.setMood(static_cast<int>(Mood::happy));
    rig.right.setMood(static_cast<int>(Mood::happy));
    rig.ticks.advance(0.05);
    EXPECT_EQ(rig.left.shownMood(), Mood::happy);
    // Happy eyes neither blink nor fall asleep: no frame at all while the user is away.
    EXPECT_EQ(rig.framesDuring(200), 0);
    EXPECT_FALSE(rig.clock.awake());
    EXPECT_EQ(rig.left.shownMood(), Mood::happy);

    // Back to calm after 200 s away: asleep at once.
    rig.left.setMood(static_cast<int>(Mood::calm));
    rig.right.setMood(static_cast<int>(Mood::calm));
    rig.ticks.advance(0.05);
    EXPECT_EQ(rig.left.shownMood(), Mood::sleepy);
    EXPECT_TRUE(rig.right.drawing().zed);

    rig.idle.input();
    rig.ticks.advance(0.05);
    rig.left.setMood(static_cast<int>(Mood::surprised));
    rig.ticks.advance(0.05);
    EXPECT_EQ(rig.left.shownMood(), Mood::surprised);
    EXPECT_EQ(rig.right.shownMood(), Mood::calm);
}

TEST(EyeClockTest, HiddenEyesReleaseTheClockAndTheMotion) {
    EyeRig rig;
    EXPECT_TRUE(rig.desktop.moved != nullptr);
    rig.left.setVisible(false);
    EXPECT_TRUE(rig.clock.running());
    rig.right.setVisible(false);
    EXPECT_FALSE(rig.clock.running());
    EXPECT_TRUE(rig.desktop.moved == nullptr); // the desktop stops reporting motion
    const long long frames = rig.clock.frames();
    rig.ticks.advance(10);
    EXPECT_EQ(rig.clock.frames(), frames);
    rig.right.setVisible(true);
    EXPECT_TRUE(rig.clock.running());
    EXPECT_TRUE(rig.desktop.moved != nullptr);
    EXPECT_GT(rig.clock.frames(), frames);
}
