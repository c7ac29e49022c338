// The store: every operation's effect and whether it writes the file, the file's exact form,
// and what happens to a file that cannot be read.
#include "shell/Store.h"

#include "shell/IsoDate.h"
#include "shell/StoreFile.h"
#include "base/Log.h"
#include "base/ManualScheduler.h"
#include "support/TestEnv.h"

#include <QDir>
#include <filesystem>
#include <gtest/gtest.h>

using testing_support::readAll;
using testing_support::writeAll;
using Kind = CaptureItem::Kind;
namespace fs = std::filesystem;

namespace {

base::WallTime at(const char* iso) {
    return *isodate::parse(iso);
}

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

std::vector<std::string> ids(const std::vector<CaptureItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i.id);
    return out;
}

std::vector<std::string> lines;
void collect(std::string_view line) {
    lines.emplace_back(line);
}

std::vector<std::string> unreadableFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("store-unreadable-"))
            out.push_back(e.path().filename().string());
    return out;
}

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
    EXPECT_EQ(ids(store.items()), (std::vector<std::string>{"f-new", "l-new", "t-new", "t-old"}));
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
    EXPECT_EQ(store.items()[199].id, "old194");
}

TEST_F(StoreTest, ALargerFileLoadsWholeAndTheNextAddCutsIt) {
    StoreFile big;
    for (int i = 0; i < 250; ++i)
        big.items.push_back(text("i" + std::to_string(i)));
    fs::create_directories(dir);
    writeAll(file(), big.encode());
    Store store(dir, clock);
    EXPECT_EQ(store.items().size(), 250u);
    store.add({text("fresh")});
    EXPECT_EQ(store.items().size(), 200u);
    EXPECT_EQ(StoreFile::decode(readAll(file()))->items.size(), 200u);
}

TEST_F(StoreTest, WhichOperationsWriteTheFile) {
    Store store(dir, clock);
    store.add({text("a"), text("b")});
    store.upsert(desk("d1", "Work"));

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
    store.add({text("a"), text("b"), text("a")});
    store.upsert(desk("d1", "Work"));
    store.upsert(desk("d2", "Home"));
    EXPECT_EQ(store.workspaces()[0].id, "d2"); // a new desk comes first

    store.file("a", "d1"); // only the first item with the id
    EXPECT_EQ(store.items()[0].workspaceID, "d1");
    EXPECT_EQ(store.items()[2].workspaceID, std::nullopt);
    store.file("b", "d1");
    EXPECT_EQ(ids(store.items("d1")), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(store.items("").empty());
    store.file("b", std::nullopt);
    EXPECT_EQ(ids(store.items("d1")), (std::vector<std::string>{"a"}));

    // A desk saved again keeps its place; renaming leaves updatedAt alone.
    Workspace refrozen = desk("d1", "Work");
    refrozen.updatedAt = at("2024-07-01T00:00:00Z");
    store.upsert(refrozen);
    EXPECT_EQ(store.workspaces()[1], refrozen);
    store.rename("d1", "  Focus ");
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
    EXPECT_EQ(store.workspaceNamed("  deep work\t")->id, "d1");
    EXPECT_EQ(store.workspaceNamed("école")->id, "d3");
    EXPECT_EQ(store.workspaceNamed("Trailing"), std::nullopt); // the stored name is not trimmed
    EXPECT_EQ(store.workspaceNamed("deep"), std::nullopt);
    EXPECT_EQ(store.workspace("d2")->name, "Trailing ");
    EXPECT_EQ(store.workspace(std::nullopt), std::nullopt);
    EXPECT_EQ(store.workspace("D2"), std::nullopt);
}

TEST_F(StoreTest, TheFileIsPrettyPrintedInMemberOrderWithWholeSecondDates) {
    Store store(dir, clock);
    CaptureItem item = text("a", "hi");
    item.createdAt = at("2024-05-01T09:30:00Z") + std::chrono::milliseconds(750);
    store.upsert(desk("d1", "Work"));
    store.add({item});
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
    const std::string bad[] = {
        "not json",
        R"({"schemaVersion":1,"items":[{"id":"a","kind":"folder","title":"t","createdAt":"2024-05-01T09:30:00Z"}],"workspaces":[]})",
        R"({"schemaVersion":1,"items":[]})",
        R"({"items":[],"workspaces":[]})",
        R"({"schemaVersion":1,"items":[],"workspaces":[{"id":"w","name":"n","createdAt":"2024-05-01T09:30:00Z","updatedAt":"2024-05-01T09:30:00Z","apps":[],"tabs":[]}]})",
    };
    std::int64_t seconds = 1717243200; // 2024-06-01T12:00:00Z
    for (const auto& bytes : bad) {
        writeAll(file(), bytes);
        Store store(dir, clock);
        EXPECT_TRUE(store.items().empty()) << bytes;
        EXPECT_FALSE(store.memoryOnly());
        const std::string aside = dir + "/store-unreadable-" + std::to_string(seconds) + ".json";
        EXPECT_EQ(readAll(aside), bytes);
        EXPECT_FALSE(fs::exists(file()));
        store.add({text("new")});
        EXPECT_EQ(ids(StoreFile::decode(readAll(file()))->items), (std::vector<std::string>{"new"}));
        clock.advance(1);
        ++seconds;
    }
    // Any schema version reads.
    writeAll(file(), R"({"schemaVersion":7,"items":[],"workspaces":[]})");
    Store store(dir, clock);
    EXPECT_EQ(unreadableFiles(dir).size(), std::size(bad));
}

TEST_F(StoreTest, AnUnreadableFileThatCannotBeSetAsideIsNeverOverwritten) {
    fs::create_directories(dir);
    const std::string bytes = "{\"schemaVersion\":1,\"items\":[{\"id\":\"precious\"";
    writeAll(file(), bytes);
    // Every name the file could be set aside under is taken, so neither a move nor a copy works.
    const std::string base = dir + "/store-unreadable-1717243200";
    fs::create_directory(base + ".json");
    for (int n = 2; n < 1000; ++n)
        fs::create_directory(base + "-" + std::to_string(n) + ".json");

    Store store(dir, clock);
    EXPECT_TRUE(store.memoryOnly());
    store.add({text("a")});
    store.upsert(desk("d", "Desk"));
    store.remove("a");
    EXPECT_EQ(readAll(file()), bytes);
    EXPECT_EQ(store.workspaces().size(), 1u); // changes still work in memory
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("memory only"), std::string::npos);
}

TEST_F(StoreTest, AFailedSaveKeepsMemoryAndTheNextChangeTriesAgain) {
    Store store(dir, clock);
    store.add({text("a")});
    // A folder where the file should be makes every write fail.
    fs::remove(file());
    fs::create_directory(file());
    store.add({text("b")});
    store.add({text("c")});
    EXPECT_EQ(store.items().size(), 3u);
    EXPECT_EQ(lines.size(), 1u); // said once for the run of failures
    fs::remove(file());
    store.add({text("d")});
    EXPECT_EQ(StoreFile::decode(readAll(file()))->items.size(), 4u);
}
