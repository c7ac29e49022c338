/*
 * Checks that a read returns a file's bytes whole or a status that says why not. The second test
 * walks through the refusals: things that are not regular files, a missing path, a file over the
 * limit, and symbolic links.
 */
#include "base/RegularFile.h"
#include "support/TestEnv.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using base::RegularFile;
using testing_support::ScratchDir;

namespace {
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace

TEST(RegularFile, ReadsARegularFileWhole) {
    ScratchDir dir;
    const std::string path = dir.path() + "/a.json";
    write(path, std::string("{}\0tail", 7));
    // The limit equals the size, and the bytes after the NUL must come back too.
    const auto r = RegularFile::read(path, 7);
    EXPECT_EQ(r.status, RegularFile::Status::ok);
    EXPECT_EQ(r.bytes, std::string("{}\0tail", 7));
}

TEST(RegularFile, RefusesWhatItMustNotReadWithoutBlocking) {
    ScratchDir dir;
    // Opening a FIFO for reading normally waits for a writer, and this one has none, so a plain
    // open would hang the test here.
    const std::string fifo = dir.path() + "/fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(RegularFile::read(fifo, 1024).status, RegularFile::Status::notRegular);
    // the FIFO is left where it is
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    EXPECT_EQ(RegularFile::read(dir.path(), 1024).status, RegularFile::Status::notRegular);
    EXPECT_EQ(RegularFile::read("/dev/zero", 1024).status, RegularFile::Status::notRegular);
    EXPECT_EQ(RegularFile::read(dir.path() + "/none", 1024).status, RegularFile::Status::missing);

    const std::string big = dir.path() + "/big";
    // The limit is inclusive: 1025 bytes are too large for 1024 and fine for 1025.
    write(big, std::string(1025, 'x'));
    EXPECT_EQ(RegularFile::read(big, 1024).status, RegularFile::Status::tooLarge);
    EXPECT_EQ(RegularFile::read(big, 1025).status, RegularFile::Status::ok);

    const std::string link = dir.path() + "/link";
    // A link is judged by what it points to, here the FIFO.
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    EXPECT_EQ(RegularFile::read(link, 1024).status, RegularFile::Status::notRegular);
    const std::string dangling = dir.path() + "/dangling";
    ASSERT_EQ(::symlink((dir.path() + "/gone").c_str(), dangling.c_str()), 0);
    // The link exists though its target does not, so the status differs from that of a path with
    // nothing there.
    EXPECT_EQ(RegularFile::read(dangling, 1024).status, RegularFile::Status::failed);
}
