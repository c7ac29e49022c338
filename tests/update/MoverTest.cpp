// The move out of the download, in a throw-away home: which install folders ask to move, and the
// move itself as the app makes it (the copy, the Trash, the desktop entry, the real xdg-mime).
#include "update/Mover.h"

#include "app/AppShell.h"
#include "app/LinkHandler.h"
#include "app/LoginItem.h"
#include "base/AtomicFile.h"
#include "island/HubFixture.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace update;
using testing_support::ScopedEnv;

namespace {

// Allows 10 s where the shared helper of the same name allows 4 s, since a move copies a tree and
// runs xdg-mime. The state is tested before the clock, so a condition that already holds succeeds
// even with no time left.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// An install folder as `cmake --install` lays it out, with `marker` naming the copy.
void installTree(const fs::path& root, const std::string& marker) {
    fs::create_directories(root / "bin/resources");
    fs::create_directories(root / "share/tulo");
    testing_support::writeAll((root / "bin/tulo").string(), "#!/bin/sh\n");
    fs::permissions(root / "bin/tulo", fs::perms(0755));
    testing_support::writeAll((root / "bin/resources/tulo").string(), "#!/bin/sh\n");
    fs::permissions(root / "bin/resources/tulo", fs::perms(0755));
    // The build number is what makes a folder count as an install; the offer test deletes this
    // file and expects no offer.
    testing_support::writeAll((root / "share/tulo/BUILD").string(), "7\n");
    // The marker is both the file's name and its content, so a test can tell which copy sits in a
    // place by looking for "new" or "old".
    testing_support::writeAll((root / "share/tulo" / marker).string(), marker);
    // The link's target is relative, so a copied tree points into itself and not back to the
    // download.
    fs::create_directory_symlink("share/tulo", root / "data");
}

// The child inherits this process's environment, so the answer comes from the fixture's throw-away
// home.
std::string defaultHandler() {
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {"query", "default", "x-scheme-handler/tulo"});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
}

} // namespace

TEST(MoverRules, WhichInstallFoldersRunFromTheDownload) {
    // The places are given in order: home, Downloads and the temporary folder, which is empty
    // here. The rows show that /tmp counts even so, while /var/scratch counts only when it is
    // passed as the temporary folder.
    const MovePlaces user{"/home/u", "/home/u/Downloads", ""};
    struct Row {
        const char* root;
        MovePlaces places;
        bool moves;
    } rows[] = {
        {"/home/u/Downloads/Tulo", user, true},
        {"/home/u/Downloads/deep/er/Tulo/", user, true},
        {"/home/u/Downloads", user, true},
        {"/home/u/Downloads2/Tulo", user, false}, // whole components only
        {"/tmp/Tulo", user, true},
        {"/tmpfiles/Tulo", user, false},
        {"/var/scratch/x/Tulo", {"/home/u", "/home/u/Downloads", "/var/scratch"}, true},
        {"/var/scratch/x/Tulo", user, false},
        {"/home/u/.local/opt/tulo", user, false},
        {"/opt/tulo", user, false},
        {"/home/u/Apps/Tulo", user, false},
        // the destination never asks again, even in a home under /tmp
        {"/tmp/h/.local/opt/tulo", {"/tmp/h", "/tmp/h/Downloads", ""}, false},
        {"/tmp/h/.local/opt/tulo/", {"/tmp/h", "/tmp/h/Downloads", ""}, false},
        // a Download folder set to the home folder is no Download folder
        {"/home/u/Apps/Tulo", {"/home/u", "/home/u", ""}, false},
        {"/home/u/Apps/Tulo", {"/home/u", "", ""}, false},
        {"", user, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(runsFromDownload(row.root, row.places), row.moves)
            << row.root << " (downloads " << row.places.downloads << ", tmp " << row.places.tmp << ")";
}

// The order of the members matters. The scratch folder comes first because home is built from it,
// and the overrides follow because they are built from home. Destruction runs backwards: the mover
// goes first, then the variables are restored, and the folder is removed last.
class MoverFixture : public testing_support::HubFixture {
protected:
    explicit MoverFixture(const char* homeName) : home(fs::path(scratch.path()) / homeName) {}
    testing_support::ScratchDir scratch;
    fs::path home;
    ScopedEnv homeEnv{"HOME", home.string()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", (home / ".local/share").string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / ".config").string()};
    // Points at a folder that is never made, so desktop entries installed on the machine cannot
    // answer for the app.
    ScopedEnv dataDirs{"XDG_DATA_DIRS", (home / "none").string()};
    fs::path download = home / "Downloads/Tulo";
    fs::path dest = home / ".local/opt/tulo";
    std::vector<std::string> relaunched;
    std::unique_ptr<Mover> mover;

    void SetUp() override {
        HubFixture::SetUp();
        fs::create_directories(home / ".config");
        fs::create_directories(home / ".local/share");
    }
    // Builds the mover with the app's own dependencies, except that a relaunch is recorded in
    // relaunched and starts nothing. Each call destroys the previous mover, so references from
    // earlier calls must not be used afterwards.
    Mover& make(const fs::path& program) {
        mover = std::make_unique<Mover>(
            AppShell::moverDeps(hub(), QCoreApplication::instance(), program.string(),
                                [this](const std::string& p) { relaunched.push_back(p); }));
        return *mover;
    }
    fs::path entry() const { return home / ".local/share/applications/com.dorvent.tulo.desktop"; }
    fs::path trash() const { return home / ".local/share/Trash/files"; }
    // Lists whatever lies beside the installed copy, such as a half-made one. The parent folder
    // must exist, since directory_iterator throws otherwise.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dest.parent_path()))
            if (e.path() != dest) names.push_back(e.path().filename().string());
        return names;
    }
};

class MoverTest : public MoverFixture {
protected:
    MoverTest() : MoverFixture("home") {}
};

// A home with a space: the Exec line must quote the moved program. (xdg-mime's own look-up
// splits paths at spaces, so the handler is asked of xdg-mime with the plain home only.)
class SpacedHomeMoverTest : public MoverFixture {
protected:
    SpacedHomeMoverTest() : MoverFixture("my home") {}
};

TEST_F(MoverTest, OnlyAnInstallFolderInTheDownloadIsOffered) {
    installTree(download, "new");
    installTree(home / "Downloads/Other", "unbuilt");
    // This tree is complete but for its build number, so the missing file alone decides its row.
    fs::remove(home / "Downloads/Other/share/tulo/BUILD");
    fs::create_directories(home / "Downloads/build/src/app");
    testing_support::writeAll((home / "Downloads/build/src/app/tulo").string(), "#!/bin/sh\n");
    fs::create_directories(home / "bin");
    // The link itself lies outside Downloads, so the row passes only if the program's path is
    // resolved first.
    fs::create_symlink(download / "bin/tulo", home / "bin/tulo");
    struct Row {
        fs::path program;
        bool moves;
    } rows[] = {
        {download / "bin/tulo", true},
        {home / "bin/tulo", true},                      // a link to the download is the download
        {home / "Downloads/Other/bin/tulo", false},     // no build number: not an install folder
        {home / "Downloads/build/src/app/tulo", false}, // a build tree
        {download / "bin/missing", false},
    };
    for (const Row& row : rows) {
        Mover& m = make(row.program);
        EXPECT_EQ(m.needsMove(), row.moves) << row.program;
        m.offer();
        EXPECT_EQ(shownTitle(), row.moves ? Mover::offerTitle : "(none)") << row.program;
        // Clears the alert so that the next row does not read this one's title.
        hub().dismissAlert();
    }
}

TEST_F(MoverTest, MoveWithoutAnOldCopyCopiesRegistersAndStartsTheCopy) {
    installTree(download, "new");
    Mover& m = make(download / "bin/tulo");
    m.offer();
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->symbol, "arrow.down.app");
    EXPECT_EQ(hub().alert()->detail, Mover::offerDetail);
    EXPECT_EQ(hub().alert()->duration, 30);
    ASSERT_EQ(hub().alert()->actions.size(), 2u);
    EXPECT_EQ(hub().alert()->actions[0].title, "Not now");
    EXPECT_FALSE(hub().alert()->actions[0].primary);
    EXPECT_EQ(hub().alert()->actions[1].title, "Move");
    EXPECT_TRUE(hub().alert()->actions[1].primary);
    // Index 1 is the "Move" action checked above; running it must also take the offer down.
    hub().runAlertAction(1);
    EXPECT_EQ(shownTitle(), "(none)");
    // The relaunch is the signal waited for, so the copy and the registration checked below must
    // be finished before it happens.
    ASSERT_TRUE(waitFor([&] { return !relaunched.empty(); }));

    const std::string program = (dest / "bin/tulo").string();
    EXPECT_EQ(relaunched, std::vector<std::string>{program});
    EXPECT_EQ(testing_support::readAll((dest / "share/tulo/new").string()), "new");
    // The copy has to keep the execute bit, or the relaunched program could not start.
    EXPECT_EQ(fs::status(dest / "bin/tulo").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // The link must arrive as a link with its relative target, not as a second copy of the data.
    EXPECT_EQ(fs::read_symlink(dest / "data"), "share/tulo");
    EXPECT_TRUE(fs::exists(download / "bin/tulo")); // the download stays where it was
    EXPECT_TRUE(leftovers().empty());
    EXPECT_FALSE(fs::exists(trash()));
    // This replaces the mover that m refers to, so m is not used after this line.
    EXPECT_FALSE(make(dest / "bin/tulo").needsMove());
    // No login entry was there, so none is made.
    EXPECT_FALSE(fs::exists(home / ".config/autostart/com.dorvent.tulo.desktop"));

    const std::string text = testing_support::readAll(entry().string());
    // The line breaks on both sides make this match the whole line, so a quoted path or an extra
    // argument would fail.
    EXPECT_NE(text.find("\nExec=" + program + " %u\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=" + (dest / "share/tulo/tulo.svg").string() + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nMimeType=x-scheme-handler/tulo;\n"), std::string::npos);
    EXPECT_EQ(text.find("NoDisplay"), std::string::npos);
    EXPECT_EQ(LinkHandler::programOf(entry().string()), program);
    EXPECT_EQ(defaultHandler(), "com.dorvent.tulo.desktop");
}

TEST_F(SpacedHomeMoverTest, AnOldCopyGoesToTheTrashAndTheLoginEntryFollows) {
    installTree(download, "new");
    // The old copy sits at the destination itself, so the move has to clear it away before the new
    // one can take its name.
    installTree(dest, "old");
    const fs::path autostart = home / ".config/autostart/com.dorvent.tulo.desktop";
    // Open at login was turned on while running from the download.
    ASSERT_TRUE(LoginItem(autostart.string(), (download / "bin/tulo").string()).set(true));
    // Calls move() directly, without the offer and its button.
    make(download / "bin/tulo").move();
    ASSERT_TRUE(waitFor([&] { return !relaunched.empty(); }));

    EXPECT_TRUE(fs::exists(dest / "share/tulo/new"));
    EXPECT_FALSE(fs::exists(dest / "share/tulo/old"));
    // The old folder keeps its name in the Trash, and its files/tulo pairs with
    // info/tulo.trashinfo, the record a file manager needs to restore it.
    EXPECT_EQ(testing_support::readAll((trash() / "tulo/share/tulo/old").string()), "old");
    EXPECT_TRUE(fs::exists(home / ".local/share/Trash/info/tulo.trashinfo"));
    EXPECT_TRUE(leftovers().empty());
    const std::string program = (dest / "bin/tulo").string();
    // The login entry named the program in the download, so it must now name the moved one.
    EXPECT_EQ(LinkHandler::programOf(autostart.string()), program);
    EXPECT_TRUE(LoginItem(autostart.string(), "").on());
    const std::string text = testing_support::readAll(entry().string());
    // The quotes enclose the path with its space but not %u, which has to stay outside to be
    // replaced by the link. programOf() below gives the path back without the quotes.
    EXPECT_NE(text.find("\nExec=\"" + program + "\" %u\n"), std::string::npos) << text;
    EXPECT_EQ(LinkHandler::programOf(entry().string()), program);
}

TEST_F(MoverTest, AFailedCopyKeepsTheOldInstallAndSaysSo) {
    installTree(download, "new");
    installTree(dest, "old");
    // A pipe cannot be copied: the copy fails halfway, as a full disk would.
    ASSERT_EQ(::mkfifo((download / "share/tulo/pipe").c_str(), 0600), 0);
    Mover& m = make(download / "bin/tulo");
    m.move();
    // A failed move relaunches nothing, so the alert is what ends the wait. No offer was made, so
    // an alert left from one cannot end it early.
    ASSERT_TRUE(waitFor([&] { return hub().alert().has_value(); }));

    EXPECT_EQ(hub().alert()->title, Mover::failedTitle);
    EXPECT_EQ(hub().alert()->detail, Mover::failedDetail);
    EXPECT_EQ(hub().alert()->symbol, "exclamationmark.triangle");
    EXPECT_EQ(hub().alert()->duration, 6);
    // The old install is still whole and the Trash is still absent, which shows that the copy must
    // succeed before the old one is touched.
    EXPECT_EQ(testing_support::readAll((dest / "share/tulo/old").string()), "old");
    EXPECT_FALSE(fs::exists(dest / "share/tulo/new"));
    // The partial copy must be gone too.
    EXPECT_TRUE(leftovers().empty());
    EXPECT_FALSE(fs::exists(trash()));
    // Registration comes after the copy, so a failure leaves no desktop entry for a program that
    // was not installed.
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_TRUE(relaunched.empty());
    EXPECT_FALSE(m.moving()); // and a second try may follow
}
