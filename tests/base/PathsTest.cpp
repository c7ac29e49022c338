/*
 * Checks where the program puts its folders and how it writes, reads and moves aside its files.
 * The path functions follow the environment as it is at the time of the call, so a test sets
 * variables first and asks afterwards. File contents go through a scratch folder.
 */
#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::ScopedEnv;
using testing_support::ScratchDir;

TEST(Paths, FoldersFollowTheXdgVariables) {
    ScopedEnv data("XDG_DATA_HOME", "/x/data");
    // Without this variable the config folder falls back to .config under HOME.
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", "/x/home");
    EXPECT_EQ(base::paths::dataDir(), "/x/data/Tulo");
    EXPECT_EQ(base::paths::configDir(), "/x/home/.config/tulo");
    ScopedEnv relative("XDG_DATA_HOME", "relative/path"); // not absolute: ignored
    EXPECT_EQ(base::paths::dataDir(), "/x/home/.local/share/Tulo");
}

TEST(Paths, PrivateTempFilesAreOwnerOnly) {
    ScratchDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
    const auto file = base::paths::makeTempFile("shot", ".png");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.substr(file.size() - 4), ".png");
    struct stat st {};
    ASSERT_EQ(::stat(base::paths::privateTempDir().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, WriteReadAndSetAside) {
    ScratchDir dir;
    const auto path = dir.file("sub/store.json");
    // The folder "sub" has not been made yet, so the write has to create it.
    ASSERT_TRUE(base::writeAtomically(path, "one"));
    ASSERT_TRUE(base::writeAtomically(path, "two"));
    EXPECT_EQ(base::readFile(path, 100), "two");
    // The limit is in bytes and refuses the whole file: "two" has three, and a limit of 2 gives
    // nothing rather than "tw".
    EXPECT_FALSE(base::readFile(path, 2));
    EXPECT_FALSE(base::readFile(dir.file("missing"), 100));
    // The new name is the prefix, the given seconds and the old extension, in the same folder.
    const auto aside = base::setAside(path, "store-unreadable-", 1700000000);
    EXPECT_EQ(aside, dir.file("sub/store-unreadable-1700000000.json"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    ASSERT_TRUE(base::writeAtomically(path, "three"));
    // The same second again: a second name, never overwriting the first.
    EXPECT_EQ(base::setAside(path, "store-unreadable-", 1700000000), dir.file("sub/store-unreadable-1700000000-2.json"));
    EXPECT_EQ(base::readFile(aside, 100), "two");
}
