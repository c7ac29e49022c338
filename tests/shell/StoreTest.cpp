// The store: every operation's effect and whether it writes the file, the file's exact form,
// and what happens to a file that cannot be read.
#include "shell/Store.h"

#include "base/Log.h"
#include "base/ManualScheduler.h"
#include "shell/IsoDate.h"
#include "shell/StoreFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QProcess>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::readAll;
using testing_support::writeAll;
using Kind = CaptureItem::Kind;
namespace fs = std::filesystem;

namespace {

// Dereferences the parse result without a check, so pass only literals that parse.
isodate::Time at(const char* iso) {
    return *isodate::parse(iso);
}

// The title follows from the id ("a" gives "T a") and the date is fixed to a whole second. That
// matters because the file drops fractions: items made here compare equal after being saved and
// loaded again.
CaptureItem text(const std::string& id, std::string body = "x") {
    return CaptureItem{id, Kind::text, "T " + id, {}, {}, std::move(body), at("2024-05-01T09:30:00Z"),
                       {}, {}};
}
CaptureItem fileItem(const std::string& id, const std::string& path) {
    return CaptureItem{id, Kind::file, id, path, {}, {}, at("2024-05-01T09:30:00Z"), {}, {}};
}
CaptureItem linkItem(const std::string& id, const std::string& link) {
    return CaptureItem{id, Kind::link, id, {}, link, {}, at("2024-05-01T09:30:00Z"), {}, {}};
}
Workspace desk(const std::string& id, const std::string& name) {
    return Workspace{id, name, at("2024-05-01T09:30:00Z"), at("2024-05-01T09:30:00Z"), {}, {}, 1};
}

// Reduces items to their ids in order, so one comparison checks which items are there and how they
// are sorted.
std::vector<std::string> ids(const std::vector<CaptureItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i.id);
    return out;
}

// Log lines captured since SetUp. It outlives a single fixture, so SetUp empties it, and a test
// that counts lines per case must clear it itself.
std::vector<std::string> lines;
void collect(std::string_view line) {
    lines.emplace_back(line);
}

// Directory order is unspecified and the result isn't sorted, so index into it only after checking
// that it holds one name.
std::vector<std::string> unreadableFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("store-unreadable-"))
            out.push_back(e.path().filename().string());
    return out;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Gives 0 when stat fails, so a missing path fails a mode comparison instead of passing by
// accident. The mask drops the file type bits and keeps the permission, set-id and sticky bits.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Writes past `bytes` fail with EFBIG instead of ending the process: a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // This has to come before the limit: by default SIGXFSZ ends the process, and only with
        // the signal ignored does the write return an error.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Only the soft limit goes down. Keeping the hard limit lets the destructor raise the soft
        // one again without privileges. The limit covers the whole process, so keep the scope of
        // such an object small.
        const rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // Restored after the limit, so the low limit is never in force together with the default,
        // fatal handling of the signal.
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would put the old limit and handler back a second time, perhaps while the other
    // object still relies on its own.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Gives each test its own scratch folder, a clock that moves only by hand and a captured log. The
// store's folder doesn't exist at first, so tests that plant a file create it themselves. The
// clock starts at 2024-06-01T12:00:00Z, which is 1717243200 in Unix seconds, the number seen in
// the names of files set aside. The member order counts: dir is built from scratch.
class StoreTest : public ::testing::Test {
protected:
    testing_support::ScratchDir scratch;
    base::ManualScheduler clock{at("2024-06-01T12:00:00Z")};
    std::string dir = scratch.file("Tulo");

    void SetUp() override {
        lines.clear();
        base::setLogSink(collect);
    }
    void TearDown() override { base::setLogSink(nullptr); }

    std::string file() const { return dir + "/store.json"; }
    // Runs `op` on a store whose file was removed first, and tells whether the op wrote it.
    template <typename Op> bool writes(Store& store, Op op) {
        // With the file gone, its existence afterwards can only come from the op. The ops' effects
        // on the store add up from one call to the next, and after an op that doesn't write, the
        // folder is left without a file.
        fs::remove(file());
        op(store);
        return fs::exists(file());
    }
};

} // namespace

TEST_F(StoreTest, StartsEmptyWithCapturesAndWritesNothingUntilAChange) {
    Store store(dir, clock);
    EXPECT_TRUE(store.items().empty());
    EXPECT_TRUE(store.workspaces().empty());
    EXPECT_TRUE(fs::is_directory(dir + "/Captures"));
    EXPECT_EQ(store.capturesDir(), dir + "/Captures");
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(StoreTest, AddPutsNewItemsFirstAndDropsOlderItemsWithTheSamePathOrLink) {
    Store store(dir, clock);
    store.add({fileItem("f-old", "/a.txt"), linkItem("l-old", "https://x/"), text("t-old", "same")});
    int changes = 0;
    QObject::connect(&store, &Store::itemsChanged, [&] { ++changes; });
    store.add({fileItem("f-new", "/a.txt"), linkItem("l-new", "https://x/"), text("t-new", "same")});
    // f-old and l-old give way to the new items with their path and link, while t-old stays
    // although its text is the same: equal text doesn't count as a duplicate.
    EXPECT_EQ(ids(store.items()), (std::vector<std::string>{"f-new", "l-new", "t-new", "t-old"}));
    // One signal covers the whole call, however many items it added and dropped.
    EXPECT_EQ(changes, 1);

    // Two new items with one path in the same call are both kept.
    store.add({fileItem("p1", "/b.txt"), fileItem("p2", "/b.txt")});
    EXPECT_EQ(ids(store.items())[0], "p1");
    EXPECT_EQ(ids(store.items())[1], "p2");
}

TEST_F(StoreTest, AddKeepsTheNewest200) {
    Store store(dir, clock);
    std::vector<CaptureItem> old;
    for (int i = 0; i < 198; ++i)
        old.push_back(text("old" + std::to_string(i)));
    store.add(old);
    std::vector<CaptureItem> fresh;
    for (int i = 0; i < 5; ++i)
        fresh.push_back(text("new" + std::to_string(i)));
    store.add(fresh);
    ASSERT_EQ(store.items().size(), 200u);
    EXPECT_EQ(store.items()[0].id, "new0");
    EXPECT_EQ(store.items()[4].id, "new4");
    EXPECT_EQ(store.items()[5].id, "old0");
    // 5 new and 198 old items make 203, so the last three, old195 to old197, fall off. Index 199
    // then holds old194, since the five new items shift the old ones: 199 - 5 = 194.
    EXPECT_EQ(store.items()[199].id, "old194");
}

TEST_F(StoreTest, ALargerFileLoadsWholeAndTheNextAddCutsIt) {
    StoreFile big;
    for (int i = 0; i < 250; ++i)
        big.items.push_back(text("i" + std::to_string(i)));
    fs::create_directories(dir);
    writeAll(file(), big.encode());
    Store store(dir, clock);
    // Loading doesn't apply the cap of 200, so merely starting the store loses nothing. The cut
    // comes with the add below, which makes 251 items and keeps 200.
    EXPECT_EQ(store.items().size(), 250u);
    store.add({text("fresh")});
    EXPECT_EQ(store.items().size(), 200u);
    EXPECT_EQ(StoreFile::decode(readAll(file()))->items.size(), 200u);
}

TEST_F(StoreTest, WhichOperationsWriteTheFile) {
    Store store(dir, clock);
    store.add({text("a"), text("b")});
    store.upsert(desk("d1", "Work"));

    // Removing an unknown id still writes, as do deleting an unknown desk and adding an empty list
    // below. Filing or renaming an unknown id does not.
    EXPECT_TRUE(writes(store, [](Store& s) { s.remove("nobody"); }));
    EXPECT_TRUE(writes(store, [](Store& s) { s.remove("b"); }));
    EXPECT_FALSE(writes(store, [](Store& s) { s.file("nobody", "d1"); }));
    EXPECT_TRUE(writes(store, [](Store& s) { s.file("a", "d1"); }));
    EXPECT_FALSE(writes(store, [](Store& s) { s.rename("nobody", "X"); }));
    EXPECT_TRUE(writes(store, [](Store& s) { s.rename("d1", "Deep work"); }));
    EXPECT_TRUE(writes(store, [](Store& s) { s.upsert(desk("d2", "Home")); }));
    EXPECT_TRUE(writes(store, [](Store& s) { s.deleteWorkspace("nobody"); }));
    EXPECT_TRUE(writes(store, [](Store& s) { s.add({}); }));
    // Reads never write.
    EXPECT_FALSE(writes(store, [](Store& s) {
        (void)s.item("a");
        (void)s.items("d1");
        (void)s.workspaceNamed("home");
        (void)s.workspace("d2");
    }));

    // What was written is what a new store reads.
    store.remove("nobody");
    Store again(dir, clock);
    EXPECT_EQ(again.items(), store.items());
    EXPECT_EQ(again.workspaces(), store.workspaces());
}

TEST_F(StoreTest, FilingAndDesks) {
    Store store(dir, clock);
    // The id "a" appears twice on purpose: filing touches only the first match, while removal
    // takes them all.
    store.add({text("a"), text("b"), text("a")});
    store.upsert(desk("d1", "Work"));
    store.upsert(desk("d2", "Home"));
    EXPECT_EQ(store.workspaces()[0].id, "d2"); // a new desk comes first

    store.file("a", "d1"); // only the first item with the id
    EXPECT_EQ(store.items()[0].workspaceID, "d1");
    EXPECT_EQ(store.items()[2].workspaceID, std::nullopt);
    store.file("b", "d1");
    EXPECT_EQ(ids(store.items("d1")), (std::vector<std::string>{"a", "b"}));
    // Items off any desk have no workspaceID, which is not the same as an empty one, so an empty
    // id doesn't select them.
    EXPECT_TRUE(store.items("").empty());
    store.file("b", std::nullopt);
    EXPECT_EQ(ids(store.items("d1")), (std::vector<std::string>{"a"}));

    // A desk saved again keeps its place; renaming leaves updatedAt alone.
    Workspace refrozen = desk("d1", "Work");
    refrozen.updatedAt = at("2024-07-01T00:00:00Z");
    store.upsert(refrozen);
    // The desk saved again stays at index 1, behind d2, whereas a desk with a new id would have
    // gone to the front.
    EXPECT_EQ(store.workspaces()[1], refrozen);
    store.rename("d1", "  Focus ");
    // The name is kept exactly as given, spaces included.
    EXPECT_EQ(store.workspaces()[1].name, "  Focus ");
    EXPECT_EQ(store.workspaces()[1].updatedAt, refrozen.updatedAt);

    // Deleting a desk keeps its items in the tray, off any desk.
    store.deleteWorkspace("d1");
    EXPECT_EQ(store.workspaces().size(), 1u);
    EXPECT_EQ(store.items().size(), 3u);
    EXPECT_TRUE(store.items("d1").empty());
    EXPECT_EQ(store.items()[0].workspaceID, std::nullopt);

    store.remove("a"); // every item with the id
    EXPECT_EQ(ids(store.items()), (std::vector<std::string>{"b"}));
    EXPECT_EQ(store.item("b")->title, "T b");
    EXPECT_EQ(store.item("a"), std::nullopt);
}

TEST_F(StoreTest, FindsDesksByNameAndId) {
    Store store(dir, clock);
    store.upsert(desk("d1", "Deep Work"));
    store.upsert(desk("d2", "Trailing "));
    store.upsert(desk("d3", "ÉCOLE"));
    // The name asked for is trimmed and matched without regard to case, beyond ASCII too, as the
    // next line shows.
    EXPECT_EQ(store.workspaceNamed("  deep work\t")->id, "d1");
    EXPECT_EQ(store.workspaceNamed("école")->id, "d3");
    EXPECT_EQ(store.workspaceNamed("Trailing"), std::nullopt); // the stored name is not trimmed
    EXPECT_EQ(store.workspaceNamed("deep"), std::nullopt);
    EXPECT_EQ(store.workspace("d2")->name, "Trailing ");
    EXPECT_EQ(store.workspace(std::nullopt), std::nullopt);
    // Unlike names, ids are matched with case.
    EXPECT_EQ(store.workspace("D2"), std::nullopt);
}

TEST_F(StoreTest, TheFileIsPrettyPrintedInMemberOrderWithWholeSecondDates) {
    Store store(dir, clock);
    CaptureItem item = text("a", "hi");
    // The extra 750 ms must vanish in the file: 09:30:00.750 is written as 09:30:00, cut rather
    // than rounded up.
    item.createdAt = at("2024-05-01T09:30:00Z") + std::chrono::milliseconds(750);
    store.upsert(desk("d1", "Work"));
    store.add({item});
    // Compared byte for byte, so the order of members, the indentation and the missing final
    // newline are all part of the format. Optional members without a value, such as the item's
    // workspaceID, leave no key, while a desk's empty lists are written as [].
    EXPECT_EQ(readAll(file()), R"({
  "schemaVersion": 1,
  "items": [
    {
      "id": "a",
      "kind": "text",
      "title": "T a",
      "text": "hi",
      "createdAt": "2024-05-01T09:30:00Z"
    }
  ],
  "workspaces": [
    {
      "id": "d1",
      "name": "Work",
      "createdAt": "2024-05-01T09:30:00Z",
      "updatedAt": "2024-05-01T09:30:00Z",
      "apps": [],
      "tabs": [],
      "schemaVersion": 1
    }
  ]
})");
    Store again(dir, clock);
    EXPECT_EQ(again.items()[0].createdAt, at("2024-05-01T09:30:00Z")); // the fraction is gone
}

TEST_F(StoreTest, AFileThatDoesNotParseIsSetAsideAndTheStoreStartsEmpty) {
    fs::create_directories(dir);
    // After plain non-JSON come an item of unknown kind, a file without workspaces, one without
    // schemaVersion and a desk without its own schemaVersion. A single bad record is enough for
    // the whole file to be refused.
    const std::string bad[] = {
        "not json",
        R"({"schemaVersion":1,"items":[{"id":"a","kind":"folder","title":"t","createdAt":"2024-05-01T09:30:00Z"}],"workspaces":[]})",
        R"({"schemaVersion":1,"items":[]})",
        R"({"items":[],"workspaces":[]})",
        R"({"schemaVersion":1,"items":[],"workspaces":[{"id":"w","name":"n","createdAt":"2024-05-01T09:30:00Z","updatedAt":"2024-05-01T09:30:00Z","apps":[],"tabs":[]}]})",
        // Nested far past the reader's depth bound inside a member it would skip.
        R"({"schemaVersion":1,"deep":)" + std::string(80000, '[') + std::string(80000, ']') +
            R"(,"items":[],"workspaces":[]})",
    };
    // Kept in step with the clock by hand, to predict the name each file is set aside under.
    std::int64_t seconds = 1717243200; // 2024-06-01T12:00:00Z
    for (const auto& bytes : bad) {
        writeAll(file(), bytes);
        Store store(dir, clock);
        EXPECT_TRUE(store.items().empty()) << bytes;
        EXPECT_FALSE(store.memoryOnly());
        const std::string aside = dir + "/store-unreadable-" + std::to_string(seconds) + ".json";
        EXPECT_EQ(readAll(aside), bytes);
        // The file was moved, not copied, so its place is free until the next change writes a new
        // one.
        EXPECT_FALSE(fs::exists(file()));
        store.add({text("new")});
        EXPECT_EQ(ids(StoreFile::decode(readAll(file()))->items), (std::vector<std::string>{"new"}));
        // A new second gives the next round a name of its own; otherwise the plain name would
        // already be taken.
        clock.advance(1);
        ++seconds;
    }
    // Any schema version reads.
    writeAll(file(), R"({"schemaVersion":7,"items":[],"workspaces":[]})");
    Store store(dir, clock);
    // The count still equals the number of bad files, so the file with version 7 was not set
    // aside.
    EXPECT_EQ(unreadableFiles(dir).size(), std::size(bad));
}

TEST_F(StoreTest, AnUnreadableFileThatCannotBeSetAsideIsNeverOverwritten) {
    fs::create_directories(dir);
    // Cut off in the middle of an item, so it can't be parsed, yet it holds data worth keeping.
    const std::string bytes = "{\"schemaVersion\":1,\"items\":[{\"id\":\"precious\"";
    writeAll(file(), bytes);
    // Every name the file could be set aside under is taken, so neither a move nor a copy works.
    const std::string base = dir + "/store-unreadable-1717243200";
    fs::create_directory(base + ".json");
    // The names tried are the plain one, then -2 up to -999. Folders take up all of them, so if
    // the store ever tries more names, this loop must grow with it.
    for (int n = 2; n < 1000; ++n)
        fs::create_directory(base + "-" + std::to_string(n) + ".json");

    Store store(dir, clock);
    EXPECT_TRUE(store.memoryOnly());
    store.add({text("a")});
    store.upsert(desk("d", "Desk"));
    store.remove("a");
    EXPECT_EQ(readAll(file()), bytes);
    EXPECT_EQ(store.workspaces().size(), 1u); // changes still work in memory
    // Start-up and three changes together give one line: running in memory only isn't reported
    // again at each change.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("memory only"), std::string::npos);
}

TEST_F(StoreTest, AFailedSaveKeepsMemoryAndTheNextChangeTriesAgain) {
    Store store(dir, clock);
    store.add({text("a")});
    // A folder where the file should be makes every write fail.
    fs::remove(file());
    // A file can't be renamed over a folder, so this blocks the save while the rest of the store's
    // folder stays writable.
    fs::create_directory(file());
    store.add({text("b")});
    store.add({text("c")});
    EXPECT_EQ(store.items().size(), 3u);
    EXPECT_EQ(lines.size(), 1u); // said once for the run of failures
    fs::remove(file());
    store.add({text("d")});
    // All four items are there, including b and c whose own saves failed, because a save writes
    // the whole state and not just the latest change.
    EXPECT_EQ(StoreFile::decode(readAll(file()))->items.size(), 4u);
}

TEST_F(StoreTest, StartUpRemovesTheLeftoverOfAKilledWriteAndNothingElse) {
    fs::create_directories(dir);
    // Files a person may keep beside the store, some of them in the form of older leftovers.
    const std::vector<std::string> theirs = {"store.json.backup",         "store.json.bak001",
                                             "store.json.Ab12Cd",         ".store.json.Ab12Cd",
                                             ".store.json.Ab12Cd.tmp",    "store.json.Ab12Cd.tulo-tmp",
                                             ".store.json.Ab12C.tulo-tmp"};
    for (const auto& name : theirs)
        writeAll(dir + "/" + name, name);
    // A valid, empty file, so that finding the store empty later shows the old content survived
    // the killed write.
    writeAll(file(), StoreFile{}.encode());

    // The write is cut short in a separate process because the signal that does it would end the
    // test program as well.
    QProcess child;
    child.start(TULO_STORE_CHILD, {"killed-write", QString::fromStdString(dir)});
    ASSERT_TRUE(child.waitForFinished(30000));
    // The child must die by the signal. An exit code of 5 would mean its write went through, and 4
    // that the limits could not be set.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "exit code " << child.exitCode();
    std::vector<std::string> left;
    for (const auto& name : namesIn(dir))
        if (name != "Captures" && name != "store.json" &&
            std::find(theirs.begin(), theirs.end(), name) == theirs.end())
            left.push_back(name);
    // The leftover is found by elimination, not by a name pattern, so this test needn't know how
    // temporary files are named.
    ASSERT_EQ(left.size(), 1u) << "the killed write left no temporary file";

    Store store(dir, clock);
    EXPECT_FALSE(fs::exists(dir + "/" + left[0])) << left[0];
    for (const auto& name : theirs)
        EXPECT_EQ(readAll(dir + "/" + name), name);
    EXPECT_TRUE(store.items().empty()); // the killed write never replaced the file
    EXPECT_TRUE(unreadableFiles(dir).empty());
}

TEST_F(StoreTest, WhatIsNotARegularFileIsNeverReadMovedOrReplaced) {
    fs::create_directories(dir);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, fs::file_type::symlink},
    };
    for (const auto& c : cases) {
        // SetUp clears the log once per test, but each case here expects exactly one line of its
        // own.
        lines.clear();
        c.make(file());
        Store store(dir, clock); // a FIFO opened for reading would wait here for a writer
        EXPECT_TRUE(store.memoryOnly()) << c.what;
        store.add({text("a")});
        store.upsert(desk("d", "Desk"));
        EXPECT_EQ(store.items().size(), 1u) << c.what;
        // symlink_status looks at the link itself. Following it would report the device behind it
        // and miss a link that had been replaced by something else.
        EXPECT_EQ(fs::symlink_status(file()).type(), c.type) << c.what;
        EXPECT_TRUE(unreadableFiles(dir).empty()) << c.what;
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find("not a regular file"), std::string::npos) << lines[0];
        // Clears the path for the next case; remove also takes an empty folder and deletes a link
        // without touching its target.
        fs::remove(file());
    }
}

TEST_F(StoreTest, ItemsTooLargeForTheFileAreNotKept) {
    Store store(dir, clock);
    const auto mib = [](double n) { return static_cast<std::size_t>(n * 1024 * 1024); };
    // Two texts this size once made a file the next start refused whole.
    store.add({text("huge-1", std::string(mib(2), 'x')), text("huge-2", std::string(mib(2), 'y')),
               text("small", std::string(mib(0.5), 'z'))});
    // The two large items are left out one by one, and the small one from the same call is still
    // kept.
    EXPECT_EQ(ids(store.items()), (std::vector<std::string>{"small"}));
    Store again(dir, clock);
    EXPECT_EQ(ids(again.items()), (std::vector<std::string>{"small"}));
    // Escapes count: a text that grows six-fold in the file does not fit.
    EXPECT_FALSE(store.fits(text("controls", std::string(mib(0.25), '\x01'))));
    EXPECT_TRUE(store.fits(text("plain", std::string(mib(0.25), 'a'))));

    // At the bound exactly the record fits; one byte over it does not.
    const CaptureItem bare = text("b", "");
    // What the record takes with an empty text is subtracted from the bound. Each 'a' then adds
    // exactly one byte, so a text of this length lands on the bound.
    const std::size_t room = Store::Limits{}.itemBytes - bare.toJson().size();
    EXPECT_TRUE(store.fits(text("b", std::string(room, 'a'))));
    EXPECT_FALSE(store.fits(text("b", std::string(room + 1, 'a'))));
    CaptureItem sourced = text("b", std::string(room - 10, 'a'));
    EXPECT_TRUE(store.fits(sourced));
    // Ten bytes were left free above. The value alone takes ten with its quotes, and the member's
    // key comes on top, so the record goes over.
    sourced.source = "Terminal"; // every member counts
    EXPECT_FALSE(store.fits(sourced));
}

TEST_F(StoreTest, NoFileIsWrittenThatTheReaderWouldRefuse) {
    const Store::Limits limits{4096, 1024};
    Store store(dir, clock, limits);
    int failures = 0;
    QObject::connect(&store, &Store::saveFailed, [&] { ++failures; });
    // Desks have no bound of their own: the file's bound holds them back.
    int desks = 0;
    // Each desk takes more than 200 bytes, so 4096 bytes are full after fewer than 21 desks. The
    // bound of 100 only stops the loop if no save ever fails.
    while (failures == 0 && desks < 100)
        store.upsert(desk("desk-" + std::to_string(desks++), std::string(200, 'n')));
    ASSERT_EQ(failures, 1);
    const auto written = readAll(file());
    EXPECT_LE(written.size(), 4096u);
    // desks also counts the one whose save failed. The file keeps the last state that fitted,
    // which is one desk fewer.
    EXPECT_EQ(StoreFile::decode(written)->workspaces.size(), static_cast<std::size_t>(desks - 1));
    EXPECT_EQ(store.workspaces().size(), static_cast<std::size_t>(desks)); // memory keeps all
    // The same limits read back everything they let through.
    Store again(dir, clock, limits);
    EXPECT_EQ(again.workspaces().size(), static_cast<std::size_t>(desks - 1));
    EXPECT_TRUE(unreadableFiles(dir).empty());
    // Making room lets the next change save.
    store.deleteWorkspace("desk-0");
    store.deleteWorkspace("desk-1");
    // Memory held every desk, so after two deletions desks - 2 remain, and the one that couldn't
    // be saved before is now in the file.
    EXPECT_EQ(StoreFile::decode(readAll(file()))->workspaces.size(), static_cast<std::size_t>(desks - 2));
    EXPECT_EQ(failures, 1);
}

TEST_F(StoreTest, AFileOfALaterVersionIsCopiedAsideBeforeItIsFirstRewritten) {
    fs::create_directories(dir);
    std::int64_t seconds = 1717243200; // 2024-06-01T12:00:00Z
    for (const int version : {2, 99}) {
        // The members shelves and pinned are not among those the store writes, so a rewrite would
        // lose them. They are what makes the copy necessary.
        const std::string bytes =
            R"({"schemaVersion":)" + std::to_string(version) +
            R"(,"shelves":[{"id":"s"}],"items":[{"id":"a","kind":"text","title":"t","text":"kept",)"
            R"("createdAt":"2024-05-01T09:30:00Z","pinned":true}],"workspaces":[]})";
        writeAll(file(), bytes);
        // Clears away the copy from the round before, so that the count below is for this version
        // alone.
        for (const auto& name : unreadableFiles(dir))
            fs::remove(dir + "/" + name);
        {
            Store store(dir, clock);
            EXPECT_EQ(ids(store.items()), (std::vector<std::string>{"a"})); // shown as it is
        }
        EXPECT_EQ(readAll(file()), bytes); // a start alone copies and writes nothing
        EXPECT_TRUE(unreadableFiles(dir).empty());

        Store store(dir, clock);
        store.add({text("b")});
        // A second rewrite, which must not make a second copy: by now the file is in the store's
        // own version.
        store.remove("nobody");
        const auto copies = unreadableFiles(dir);
        ASSERT_EQ(copies.size(), 1u) << version;
        EXPECT_EQ(copies[0], "store-unreadable-" + std::to_string(seconds) + ".json");
        EXPECT_EQ(readAll(dir + "/" + copies[0]), bytes);
        const auto now = StoreFile::decode(readAll(file()));
        ASSERT_TRUE(now);
        // The rewritten file carries version 1 whatever it had before, so it no longer calls for a
        // copy when next loaded.
        EXPECT_EQ(now->schemaVersion, 1);
        EXPECT_EQ(ids(now->items), (std::vector<std::string>{"b", "a"}));
        clock.advance(97); // the next round copies under a name of its own
        seconds += 97;
    }

    // A copy that cannot be made leaves the file alone and keeps the changes in memory.
    const std::string bytes = R"({"schemaVersion":3,"items":[],"workspaces":[],"more":{}})";
    writeAll(file(), bytes);
    const std::string base = dir + "/store-unreadable-" + std::to_string(seconds);
    fs::create_directory(base + ".json");
    for (int n = 2; n < 1000; ++n)
        fs::create_directory(base + "-" + std::to_string(n) + ".json");
    Store store(dir, clock);
    store.add({text("c")});
    store.add({text("d")});
    // Checked after the changes, since the file itself loads well and the copy is first needed
    // when a change wants to save.
    EXPECT_TRUE(store.memoryOnly());
    EXPECT_EQ(store.items().size(), 2u);
    EXPECT_EQ(readAll(file()), bytes);
}

TEST_F(StoreTest, TheFirstFailedSaveAfterAGoodOneIsToldOnce) {
    struct Fault {
        const char* what;
        // Sets up the fault and returns a handle whose release undoes it, so a scope around the
        // handle marks exactly how long saves fail.
        std::function<std::shared_ptr<void>()> inject; // undone when the result goes
    };
    std::vector<Fault> faults = {
        {"a folder in the file's place",
         [this]() -> std::shared_ptr<void> {
             fs::remove(file());
             fs::create_directory(file());
             // A shared_ptr made from a null pointer and a deleter still runs the deleter when its
             // last owner goes, so no object is needed to carry the clean-up.
             return std::shared_ptr<void>(nullptr, [this](void*) { fs::remove(file()); });
         }},
        {"a full disk", []() -> std::shared_ptr<void> { return std::make_shared<FileSizeLimit>(64); }},
    };
    // Root writes into a read-only folder all the same.
    if (::geteuid() != 0)
        faults.push_back({"a read-only folder", [this]() -> std::shared_ptr<void> {
                              // Read and execute still allow listing the folder and reaching the
                              // files in it, but not creating or renaming any, which a save
                              // depends on.
                              fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
                              return std::shared_ptr<void>(
                                  nullptr, [this](void*) { fs::permissions(dir, fs::perms::owner_all); });
                          }});
    for (const auto& fault : faults) {
        fs::remove_all(dir);
        Store store(dir, clock);
        int told = 0;
        QObject::connect(&store, &Store::saveFailed, [&] { ++told; });
        store.add({text("a")});
        {
            const auto undo = fault.inject();
            store.add({text("b")});
            EXPECT_EQ(told, 1) << fault.what;
            store.add({text("c")});
            store.remove("a");
            EXPECT_EQ(told, 1) << fault.what; // once for the run of failures
        }
        store.add({text("d")}); // works again
        // The first good save brings in everything that happened during the failures: b and c were
        // added, and a is gone.
        EXPECT_EQ(ids(StoreFile::decode(readAll(file()))->items), (std::vector<std::string>{"d", "c", "b"}))
            << fault.what;
        {
            const auto undo = fault.inject();
            store.remove("b");
            // The good save in between ended the first run, so this failure counts as the start of
            // another.
            EXPECT_EQ(told, 2) << fault.what; // a new run of failures is told again
        }
    }

    // Failing from the very first save is told too.
    fs::remove_all(dir);
    {
        FileSizeLimit full(64);
        // Created under the limit as well: making folders isn't bound by a file-size limit, so
        // only the save fails.
        Store store(dir, clock);
        int told = 0;
        QObject::connect(&store, &Store::saveFailed, [&] { ++told; });
        store.add({text("a")});
        EXPECT_EQ(told, 1);
    }
}

TEST_F(StoreTest, TheSharedStoreTellsTheAppOfAFailedSave) {
    // Set before this test first asks for the shared store, so that it works in the scratch folder
    // and not in the user's own data.
    testing_support::ScopedEnv data("XDG_DATA_HOME", scratch.file("data"));
    int told = 0;
    Store::setSharedSaveFailed([&] { ++told; });
    {
        FileSizeLimit full(64);
        Store::shared().add({text("a")});
    }
    // The callback refers to the local variable told, so it has to be cleared before the test
    // returns.
    Store::setSharedSaveFailed({});
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Store::shared().dir(), scratch.file("data") + "/Tulo");
}

TEST_F(StoreTest, FoldersAreMadePrivateAndTheFileIsTheUsersAlone) {
    // Under this umask, folders made with default permissions would be 0755. Finding 0700 below
    // therefore shows that the store restricts them itself. The umask belongs to the whole
    // process, so it is put back right after the store is built.
    const mode_t old = ::umask(022);
    const std::string deep = scratch.file("new/Tulo");
    Store store(deep, clock);
    ::umask(old);
    EXPECT_EQ(modeOf(deep), 0700u);
    EXPECT_EQ(modeOf(deep + "/Captures"), 0700u);
    // The missing parent folder is made private too, not just the store's own.
    EXPECT_EQ(modeOf(scratch.file("new")), 0700u);
    store.add({text("a")});
    EXPECT_EQ(modeOf(deep + "/store.json"), 0600u);
}
