// Open at login: the autostart entry written and removed in a folder of the test's own, what
// counts as on, and the quoting of awkward program paths.
#include "app/LoginItem.h"

#include "base/AtomicFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks a login entry from both ends: the quoting of a program path as a plain function, then the
// file that set(true) leaves on disk and how on() judges it. Because on() goes by the file's
// content, a test can write that file itself and ask the same item again. A change that cannot be
// made has to come back as false from set().
TEST(LoginItemTest, ExecArgumentsAreQuotedAndEscapedForTheFile) {
    struct Case {
        const char* path;
        std::optional<std::string> exec;
    };
    // Inside quotes a quote, dollar, backtick or backslash gets a backslash, and the file's own
    // string escaping then doubles each one: $HOME ends up behind two backslashes, and one
    // backslash in the path becomes four. A percent sign is doubled but does not by itself force
    // quotes.
    const Case cases[] = {
        {"/usr/bin/tulo", "/usr/bin/tulo"},
        {"/opt/my apps/tulo", "\"/opt/my apps/tulo\""},
        {"/opt/100%/tulo", "/opt/100%%/tulo"},
        {"/opt/100% sure/tulo", "\"/opt/100%% sure/tulo\""},
        {"/opt/\"q\"/tulo", "\"/opt/\\\\\"q\\\\\"/tulo\""},
        {"/opt/$HOME/`x`", "\"/opt/\\\\$HOME/\\\\`x\\\\`\""},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
        {"/opt/line\nExec=/bin/evil", std::nullopt},
        {"/opt/cr\r", std::nullopt},
        {"/opt/tab\t", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopEntry::execArgument(c.path), c.exec) << c.path;
}

TEST(LoginItemTest, OnWritesTheEntryAndOffRemovesIt) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/autostart/com.dorvent.tulo.desktop";
    LoginItem item(file, "/opt/my apps/100%/tulo");
    EXPECT_FALSE(item.on());
    ASSERT_TRUE(item.set(true));
    EXPECT_TRUE(item.on());
    const auto text = base::readFile(file, 1 << 16);
    ASSERT_TRUE(text);
    // The newlines at both ends of the needle prove that Exec stands as a whole line of its own.
    EXPECT_NE(text->find("\nExec=\"/opt/my apps/100%%/tulo\"\n"), std::string::npos) << *text;
    EXPECT_EQ(text->rfind("[Desktop Entry]\n", 0), 0u);
    ASSERT_TRUE(item.set(false));
    EXPECT_FALSE(item.on());
    // Removing an entry that is not there counts as success, so switching off twice is fine.
    EXPECT_TRUE(item.set(false)); // already off

    // a path no entry can hold writes nothing
    LoginItem broken(file, "/opt/a\nb");
    EXPECT_FALSE(broken.set(true));
    EXPECT_FALSE(broken.on());
}

TEST(LoginItemTest, AnEntryThatHidesOrDisablesItselfIsOff) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/tulo.desktop";
    const LoginItem item(file, "/usr/bin/tulo");
    struct Case {
        const char* text;
        bool on;
    };
    // Only keys in the [Desktop Entry] group count, which is why the last case stays on. Spaces
    // around the equals sign and a trailing carriage return must not hide a value.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=tulo\n", true},
        {"[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\r\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\n[Desktop Action x]\nHidden=true\n", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(base::writeAtomically(file, c.text, false, 0644));
        EXPECT_EQ(item.on(), c.on) << c.text;
    }
}

TEST(LoginItemTest, AnAutostartPathThatIsNoFolderRefusesTheChange) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/autostart";
    ASSERT_TRUE(base::writeAtomically(folder, "not a folder", false));
    LoginItem item(folder + "/com.dorvent.tulo.desktop", "/usr/bin/tulo");
    EXPECT_FALSE(item.set(true));
    EXPECT_FALSE(item.on());
    // an entry that cannot be removed (here a folder with something in it) stays on
    const std::string stuck = dir.path().toStdString() + "/stuck.desktop";
    // A folder with a file in it cannot be unlinked or removed as empty, and unlike permission
    // bits this holds for root too.
    ASSERT_TRUE(base::writeAtomically(stuck + "/inside", "x", false));
    LoginItem kept(stuck, "/usr/bin/tulo");
    EXPECT_FALSE(kept.set(false));
}

TEST(LoginItemTest, AReadOnlyFolderRefusesTheChangeAndKeepsTheState) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/autostart";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    LoginItem item(folder + "/com.dorvent.tulo.desktop", "/usr/bin/tulo");
    // Mode 0500 still lets the folder be read and entered, but no name can be added or removed.
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    EXPECT_FALSE(item.set(true));
    EXPECT_FALSE(item.on());
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ASSERT_TRUE(item.set(true));
    // Deleting a file needs write permission on its folder, not on the file, so this blocks the
    // removal while on() can still read the entry.
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    EXPECT_FALSE(item.set(false));
    EXPECT_TRUE(item.on());
    ::chmod(folder.c_str(), 0700);
}

} // namespace
