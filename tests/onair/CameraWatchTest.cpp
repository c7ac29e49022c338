// The look through /proc for a camera, with a file of the test's own standing in for the device.
#include "onair/CameraWatch.h"

#include "support/TestEnv.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using onair::CameraWatch;

// Checks the path test, the scan of a proc directory and the watcher built on it, with a child
// process holding an ordinary scratch file open. poll() returns what the last finished look found
// and may begin a new look, and wait() lets that look finish, so a fresh result is read as poll,
// wait, poll. The watch gets the path up to the number, such as "video", and finds "video3" from
// it.
TEST(CameraWatch, ACameraIsTheDevicePrefixAndDigitsOnly) {
    struct Case {
        const char* link;
        bool camera;
    };
    // After the prefix there must be at least one digit and nothing else: "/dev/video" has none,
    // and " (deleted)" spoils an otherwise good path. "/dev/vide" is shorter than the prefix, so
    // the comparison has to cope with that too.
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
    // A generous time bound: this is about what is seen, not how fast (the bounds are below).
    CameraWatch watch(dir.file("video"), "/proc", {4096, 1024, std::chrono::seconds(10)});
    watch.poll();
    watch.wait();
    EXPECT_FALSE(watch.poll());
    // The poll just made may have begun another look; it has to be over before the count is taken,
    // or the count could still move.
    watch.wait();
    // Nothing changed: polls make no new look.
    const int looks = watch.looks();
    for (int i = 0; i < 5; ++i)
        watch.poll();
    EXPECT_EQ(watch.looks(), looks);

    QProcess holder; // the device open as its standard input
    holder.setStandardInputFile(QString::fromStdString(device));
    holder.start("sleep", {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    // The new process is a change, so this poll begins a look; its result is read by the poll
    // after the wait.
    watch.poll();
    watch.wait();
    EXPECT_TRUE(watch.poll());
    watch.wait();

    holder.kill();
    // Waiting reaps the child, so its entry in /proc is gone before the next look.
    holder.waitForFinished();
    watch.poll();
    watch.wait();
    EXPECT_FALSE(watch.poll());
}

TEST(CameraWatch, WithoutACameraNodeNothingIsLookedForUntilOneComes) {
    testing_support::ScratchDir dir;
    CameraWatch watch(dir.file("video"), "/proc", {4096, 1024, std::chrono::seconds(10)});
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(watch.poll());
    // No file matches the prefix yet, so the polls above must not have cost a single scan.
    EXPECT_EQ(watch.looks(), 0);
    const std::string device = dir.file("video1");
    testing_support::writeAll(device, "");
    QProcess holder;
    holder.setStandardInputFile(QString::fromStdString(device));
    holder.start("sleep", {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    watch.poll();
    watch.wait();
    EXPECT_TRUE(watch.poll()) << "a node that came later is watched and looked for";
    holder.kill();
    holder.waitForFinished();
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
    const onair::CameraScan roomy{4096, 1024, std::chrono::seconds(10)};
    bool complete = false;
    // The scan skips the process whose id it is given. Here that is the test itself, so the
    // child's open file is found; in the next call the child is the one skipped, and the same file
    // goes unseen.
    EXPECT_TRUE(onair::scanForCamera("/proc", prefix, getpid(), roomy, &complete));
    EXPECT_FALSE(
        onair::scanForCamera("/proc", prefix, static_cast<pid_t>(holder.processId()), roomy, &complete))
        << "the process holding it is the one skipped";
    EXPECT_TRUE(complete);
    // With a first limit of 0 the look gives up at once. The false result then means "not found so
    // far", which is what the complete flag tells apart from a full look.
    EXPECT_FALSE(
        onair::scanForCamera("/proc", prefix, getpid(), {0, 1024, std::chrono::milliseconds(50)}, &complete));
    EXPECT_FALSE(complete) << "stopped at its bound";
    // A second limit of 0 also hides the holder, though it still has the file open. The complete
    // argument can be left out.
    EXPECT_FALSE(onair::scanForCamera("/proc", prefix, getpid(), {4096, 0, std::chrono::milliseconds(50)}));
    // A proc directory that does not exist gives false, not an error.
    EXPECT_FALSE(onair::scanForCamera(dir.file("no-proc"), prefix, getpid()));
    holder.kill();
    holder.waitForFinished();
}
