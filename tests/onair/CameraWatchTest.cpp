// The look through /proc for a camera, with a file of the test's own standing in for the device.
#include "onair/CameraWatch.h"

#include "support/TestEnv.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using onair::CameraWatch;

TEST(CameraWatch, ACameraIsTheDevicePrefixAndDigitsOnly) {
    struct Case {
        const char* link;
        bool camera;
    };
    for (const Case c : {Case{"/dev/video0", true}, Case{"/dev/video12", true}, Case{"/dev/video", false},
                         Case{"/dev/video0 (deleted)", false}, Case{"/dev/videox", false},
                         Case{"/dev/media0", false}, Case{"/dev/vide", false}, Case{"socket:[123]", false}}) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(onair::isCameraPath(c.link, "/dev/video"), c.camera);
    }
}

TEST(CameraWatch, AnotherProcessHoldingTheDeviceIsSeenWithinTwoPollsAndItsEndToo) {
    testing_support::ScratchDir dir;
    const std::string device = dir.file("video3");
    testing_support::writeAll(device, "");
    CameraWatch watch(dir.file("video"));
    watch.poll();
    watch.wait();
    EXPECT_FALSE(watch.poll());
    watch.wait();

    QProcess holder; // the device open as its standard input
    holder.setStandardInputFile(QString::fromStdString(device));
    holder.start("sleep", {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    watch.poll();
    watch.wait();
    EXPECT_TRUE(watch.poll());
    watch.wait();

    holder.kill();
    holder.waitForFinished();
    watch.poll();
    watch.wait();
    EXPECT_FALSE(watch.poll());
}

TEST(CameraWatch, OurOwnDescriptorsAndLooksPastTheirBoundsFindNothing) {
    testing_support::ScratchDir dir;
    const std::string device = dir.file("video0");
    testing_support::writeAll(device, "");
    QProcess holder;
    holder.setStandardInputFile(QString::fromStdString(device));
    holder.start("sleep", {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    const auto prefix = dir.file("video");
    EXPECT_TRUE(onair::scanForCamera("/proc", prefix, getpid()));
    EXPECT_FALSE(onair::scanForCamera("/proc", prefix, static_cast<pid_t>(holder.processId())))
        << "the process holding it is the one skipped";
    EXPECT_FALSE(onair::scanForCamera("/proc", prefix, getpid(), {0, 1024, std::chrono::milliseconds(50)}));
    EXPECT_FALSE(onair::scanForCamera("/proc", prefix, getpid(), {4096, 0, std::chrono::milliseconds(50)}));
    EXPECT_FALSE(onair::scanForCamera(dir.file("no-proc"), prefix, getpid()));
    holder.kill();
    holder.waitForFinished();
}
