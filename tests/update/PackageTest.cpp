/*
 * Runs install() on real signed archives against an install folder in scratch, then reads the disk
 * to see what changed. The fixture lays out build 1 under opt/tulo. A test writes a package,
 * request() signs those bytes, and install() either swaps the tree or refuses it. The package has
 * to be written before request() is called, since the signature covers the file as it is at that
 * moment. Two further tests call installRoot() and verifySignature() directly.
 */
#include "update/Package.h"

#include "PackageFixture.h"

#include <gtest/gtest.h>

using namespace update;
using namespace update_test;

// The package lies beside opt, not in it, so whatever else turns up in opt was put there by
// install().
class PackageTest : public ::testing::Test {
protected:
    fs::path scratch;
    TestKey key;
    std::string root;
    std::string package;

    // mkdtemp writes the unique name over the X's in place, hence the mutable string and the
    // assignment to scratch afterwards.
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "tulo-package-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(t.data()));
        scratch = t;
        fs::create_directories(scratch / "opt");
        root = installTree(scratch / "opt", 1);
        package = (scratch / "Tulo.tar.gz").string();
    }
    void TearDown() override { fs::remove_all(scratch); }

    // Signs whatever is at `package` now, with the running build set to 1. A test changes single
    // fields of the result to make its case.
    Install request(int offered = 2) const {
        return Install{package, key.sign(package), key.publicKey(), root, offered, 1, Limits{}};
    }
};

TEST_F(PackageTest, AVerifiedNewerPackageIsSwappedInAndTheOldCopyKept) {
    writePackage(package, release(2, {{Entry::link, "Tulo/bin/tulo-link", "tulo"},
                                      {Entry::link, "Tulo/share/tulo/up", "../../bin/tulo"}}));
    const Outcome outcome = install(request());
    ASSERT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_EQ(installedBuild(root), 2);
    EXPECT_EQ(slurp(fs::path(root) / "bin/tulo"), "#!/bin/sh\necho build 2\n");
    EXPECT_EQ(fs::read_symlink(fs::path(root) / "share/tulo/up"), "../../bin/tulo");
    EXPECT_EQ(installedBuild(root + ".previous"), 1);
    EXPECT_TRUE(others(scratch / "opt", {"tulo", "tulo.previous"}).empty()) << "nothing staged is left";

    // The next update replaces the previous copy.
    writePackage(package, release(3));
    // A fresh request is needed because the old signature belongs to build 2's bytes. The running
    // build moves to 2 so that 3 counts as the step up.
    Install next = request(3);
    next.running = 2;
    ASSERT_TRUE(install(next).ok);
    EXPECT_EQ(installedBuild(root), 3);
    EXPECT_EQ(installedBuild(root + ".previous"), 2);
}

// Each case breaks one thing and leaves the rest valid, so a refusal points at the rule named in
// `what`. The install is never rebuilt between cases: one that slipped through would fail the
// later ones too.
TEST_F(PackageTest, ARefusedPackageLeavesTheInstallAsItWasAndNothingStaged) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int offered = 2;
        bool foreignKey = false;
        bool altered = false;
        std::size_t maxEntries = 20000;
    };
    const std::vector<Case> cases = {
        {"signed by another key", release(2), 2, true},
        {"altered after signing", release(2), 2, false, true},
        {"climbs out", release(2, {{Entry::file, "Tulo/../escaped", "x"}})},
        {"absolute name", release(2, {{Entry::file, "/tmp/tulo-escaped", "x"}})},
        {"outside the folder", release(2, {{Entry::file, "Other/x", "x"}})},
        {"link out of the tree", release(2, {{Entry::link, "Tulo/bin/out", "../../../etc"}})},
        {"absolute link", release(2, {{Entry::link, "Tulo/bin/out", "/etc/passwd"}})},
        {"write through a link",
         release(2, {{Entry::link, "Tulo/dir", "bin"}, {Entry::file, "Tulo/dir/x", "x"}})},
        {"hard link", release(2, {{Entry::hardlink, "Tulo/bin/again", "Tulo/bin/tulo"}})},
        {"another build than offered", release(3)},
        {"not newer", release(1), 1},
        {"no program", {{Entry::folder, "Tulo/", ""}, {Entry::file, "Tulo/share/tulo/BUILD", "2"}}},
        {"too many entries", release(2), 2, false, false, 3},
        {"not a package", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.entries.empty())
            std::ofstream(package) << "<html>not found</html>";
        else
            writePackage(package, c.entries);
        // Even the HTML page gets a good signature here, so that case has to fail on its contents
        // and not on its key.
        Install r = request(c.offered);
        if (c.foreignKey) r.signature = TestKey(9).sign(package);
        // Comes after request() has signed: one byte near the end is overwritten and the length
        // stays the same.
        if (c.altered) {
            std::fstream f(package, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(-5, std::ios::end);
            f.put('\x55');
        }
        // release(2) writes five entries, so a cap of 3 is passed before the tree is complete.
        r.limits.entries = c.maxEntries;
        EXPECT_FALSE(install(r).ok);
        EXPECT_EQ(installedBuild(root), 1);
        EXPECT_EQ(slurp(fs::path(root) / "bin/tulo"), "#!/bin/sh\necho old\n");
        EXPECT_TRUE(others(scratch / "opt", {"tulo"}).empty()) << "nothing staged is left";
        EXPECT_FALSE(fs::exists(scratch / "escaped"));
        EXPECT_FALSE(fs::exists("/tmp/tulo-escaped"));
    }
}

TEST_F(PackageTest, OnlyAWritableInstallFolderCanReplaceItself) {
    EXPECT_EQ(installRoot(root + "/bin/tulo"), fs::canonical(root).string());
    fs::create_directories(scratch / "build/src/app");
    std::ofstream(scratch / "build/src/app/tulo") << "x";
    EXPECT_FALSE(installRoot((scratch / "build/src/app/tulo").string())) << "a build tree";
    // The same program path was accepted at the top of the test; the missing BUILD file is the one
    // difference.
    fs::remove(fs::path(root) / "share/tulo/BUILD");
    EXPECT_FALSE(installRoot(root + "/bin/tulo")) << "no build number";
}

TEST_F(PackageTest, SignaturesAreCheckedAsWrittenNotTrustedOnTheirForm) {
    writePackage(package, release(2));
    const std::string good = key.sign(package);
    EXPECT_TRUE(verifySignature(package, good, key.publicKey()));
    EXPECT_TRUE(verifySignature(package, good + "\n", key.publicKey())) << "a trailing line break";
    EXPECT_FALSE(verifySignature(package, "", key.publicKey()));
    // Four base64 characters are three bytes, so this still decodes, but to 61 bytes where a
    // signature has 64.
    EXPECT_FALSE(verifySignature(package, good.substr(4), key.publicKey()));
    EXPECT_FALSE(verifySignature(package, good, TestKey(9).publicKey()));
    EXPECT_FALSE(verifySignature((scratch / "missing").string(), good, key.publicKey()));
}
