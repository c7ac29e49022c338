// The Tray tab's model: which content row shows, the chips, the tile row and its subtitles and
// pictures (a table over the pure rules), the item menu per kind, and each view call reaching
// the right service, on a hub on fakes and a store in a scratch folder.
#include "island/TrayModel.h"

#include "island/HubFixture.h"
#include "island/ItemDrag.h"
#include "shell/Store.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <functional>

using testing_support::HubFixture;

namespace {

CaptureItem item(std::string id, CaptureItem::Kind kind = CaptureItem::Kind::link,
                 std::optional<std::string> desk = std::nullopt) {
    CaptureItem it;
    it.id = id;
    it.kind = kind;
    it.title = "Title " + id;
    if (kind == CaptureItem::Kind::link) it.link = "https://example.com/" + id;
    if (kind == CaptureItem::Kind::text) it.text = "Line one of " + id + "\nline two\nthree\nfour\nfive";
    if (kind == CaptureItem::Kind::file || kind == CaptureItem::Kind::image)
        it.path = "/nowhere/" + id + (kind == CaptureItem::Kind::image ? ".png" : ".pdf");
    it.workspaceID = std::move(desk);
    return it;
}

// An empty name becomes "Desk " plus the id, so desk("D1") reads "Desk D1"; tests pass a name only
// where the text shown is checked.
Workspace desk(std::string id, std::string name = "") {
    Workspace w;
    w.id = id;
    w.name = name.empty() ? "Desk " + id : name;
    return w;
}

// Each arrival gets the same default time, so the order of the list alone says which is newest.
services::Arrival arrival(std::string path, bool shot = false) {
    return {std::move(path), base::WallTime{}, shot};
}

// A kept item's tile is keyed by its id and an arrival's by its path, so one list of strings
// checks the order of the tiles and where each came from.
std::vector<std::string> keys(const TrayModel::Values& v) {
    std::vector<std::string> out;
    for (const auto& t : v.tiles)
        out.push_back(t.key);
    return out;
}

// Runs TrayModel::compute on plain values, with no hub, store or files, and checks for each row
// the content, the tile keys and which chips are lit.
TEST(TrayRules, ContentChipsAndTiles) {
    struct Case {
        std::string name;
        std::vector<CaptureItem> items;
        std::vector<Workspace> desks;
        std::vector<services::Arrival> arrivals;
        bool clipsEmpty = true;
        // Empty means no filter, which is the state that lights "All".
        std::optional<std::string> filter;
        TrayModel::Content content;
        std::vector<std::string> tiles;
        std::vector<std::string> chipsOn; // "All" first when it is on
    };
    // /dl/f0 to /dl/f7, newest first. The row that uses them expects only f0, f1 and f2, placed
    // before the kept item.
    std::vector<services::Arrival> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back(arrival("/dl/f" + std::to_string(i)));
    // More desks than there are chips, so that D6 can be the filter and still have no chip of its
    // own.
    std::vector<Workspace> seven;
    for (int i = 1; i <= 7; ++i)
        seven.push_back(desk("D" + std::to_string(i)));
    // The values are positional: name, items, desks, arrivals, clipsEmpty, filter, content, tiles,
    // lit chips. Two rows show that an empty result is not always the introduction: filter "D1"
    // with nothing filed but one arrival gives a tile row without tiles, while filter "nope" with
    // no arrivals gives the introduction although an item is kept.
    const std::vector<Case> cases{
        {"nothing at all gives the introduction",
         {},
         {},
         {},
         true,
         {},
         TrayModel::Content::intro,
         {},
         {"All"}},
        {"only clipboard history gives the hint",
         {},
         {},
         {},
         false,
         {},
         TrayModel::Content::hint,
         {},
         {"All"}},
        {"kept items give tiles",
         {item("a"), item("b")},
         {},
         {},
         true,
         {},
         TrayModel::Content::tiles,
         {"a", "b"},
         {"All"}},
        {"arrivals alone give tiles",
         {},
         {},
         {arrival("/dl/x")},
         true,
         {},
         TrayModel::Content::tiles,
         {"/dl/x"},
         {"All"}},
        {"a filter with nothing filed while arrivals exist gives an empty row",
         {item("a")},
         {desk("D1")},
         {arrival("/dl/x")},
         false,
         "D1",
         TrayModel::Content::tiles,
         {},
         {"D1"}},
        {"a filter hides arrivals and unfiled items",
         {item("a", CaptureItem::Kind::link, "D1"), item("b")},
         {desk("D1")},
         {arrival("/dl/x")},
         true,
         "D1",
         TrayModel::Content::tiles,
         {"a"},
         {"D1"}},
        {"eight arrivals give their three newest first",
         {item("a")},
         {},
         eight,
         true,
         {},
         TrayModel::Content::tiles,
         {"/dl/f0", "/dl/f1", "/dl/f2", "a"},
         {"All"}},
        {"seven desks give five chips",
         {item("a")},
         seven,
         {},
         true,
         {},
         TrayModel::Content::tiles,
         {"a"},
         {"All"}},
        {"a filter on the sixth desk lights no chip and not All",
         {item("a", CaptureItem::Kind::link, "D6")},
         seven,
         {},
         true,
         "D6",
         TrayModel::Content::tiles,
         {"a"},
         {}},
        {"a filter on a deleted desk lists nothing",
         {item("a", CaptureItem::Kind::link, "gone")},
         {},
         {},
         true,
         "nope",
         TrayModel::Content::intro,
         {},
         {}},
    };
    for (const Case& c : cases) {
        // The last value answers whether an item's file exists. Always saying yes keeps the disk
        // out of the table.
        const TrayModel::Values v = TrayModel::compute(
            {c.items, c.desks, c.arrivals, c.clipsEmpty, c.filter, [](const auto&) { return true; }});
        EXPECT_EQ(v.content, c.content) << c.name;
        EXPECT_EQ(keys(v), c.tiles) << c.name;
        // Collects what is lit in the form of chipsOn, "All" first and then desk ids. With filter
        // "D6" both sources are silent and the list stays empty, which tells a hidden desk's
        // filter apart from no filter.
        std::vector<std::string> on;
        if (v.allOn) on.push_back("All");
        for (const auto& chip : v.chips)
            if (chip.on) on.push_back(chip.id);
        EXPECT_EQ(on, c.chipsOn) << c.name;
        // Only an upper bound, checked on every row; the row with seven desks is the one that
        // presses against it.
        EXPECT_LE(v.chips.size(), TrayModel::chipLimit) << c.name;
    }
}

// One item per case, and the checks below go by position: 0 filed, 1 filed under a desk that does
// not exist, 2 missing file, 3 text, 4 image.
TEST(TrayRules, SubtitlesPicturesAndTheOneLookAtEachFile) {
    const std::vector<Workspace> desks{desk("D1", "Research")};
    std::vector<CaptureItem> items{
        item("filed", CaptureItem::Kind::link, "D1"), item("orphan", CaptureItem::Kind::link, "deleted desk"),
        item("gone", CaptureItem::Kind::file), item("note", CaptureItem::Kind::text),
        item("pic", CaptureItem::Kind::image)};
    items[2].title = "two\nlines.pdf";
    // Longer than the preview limit, so the cut text and the subtitle's count must differ: the
    // tile keeps previewLimit characters while the subtitle still counts all 1000.
    std::string longText(1000, 'x');
    items[3].text = longText;
    int looks = 0;
    // Counts its calls and reports only "gone" as missing. The look is asked for links and texts
    // too, so five items make exactly five calls.
    const auto v = TrayModel::compute({items, desks, {}, true, {}, [&](const CaptureItem& it) {
                                           ++looks;
                                           return it.id != "gone";
                                       }});
    EXPECT_EQ(looks, 5) << "each file is asked once per refresh";
    ASSERT_EQ(v.tiles.size(), 5u);
    EXPECT_EQ(v.tiles[0].subtitle, "Research");
    // The desk id matches none in the list, so the subtitle falls back to the link's host.
    EXPECT_EQ(v.tiles[1].subtitle, "example.com") << "a desk that is gone gives the ordinary subtitle";
    EXPECT_EQ(v.tiles[2].subtitle, "Moved or deleted");
    EXPECT_FALSE(v.tiles[2].exists);
    EXPECT_EQ(v.tiles[2].title, "two lines.pdf") << "one line";
    EXPECT_EQ(v.tiles[0].symbol, "link");
    EXPECT_FALSE(v.tiles[0].textual) << "a link shows its symbol";
    EXPECT_EQ(v.tiles[3].text.size(), TrayModel::previewLimit) << "a text lays out only its first characters";
    EXPECT_TRUE(v.tiles[3].textual) << "a text shows its text";
    EXPECT_EQ(v.tiles[3].subtitle, "1000 characters");
    EXPECT_TRUE(v.tiles[4].image);
    EXPECT_EQ(v.tiles[4].path, "/nowhere/pic.png");
}

// What a built menu shows, "-" for a separator, a submenu's rows after "name >".
std::vector<std::string> shown(const std::vector<MenuRow>& rows) {
    // build() hands over a menu the caller must delete. It is only walked here, never shown, and
    // the empty second argument means that no choice is listened for.
    std::unique_ptr<QMenu> menu(PopupMenu::build(rows, {}));
    std::vector<std::string> out;
    // A std::function rather than auto, because the lambda calls itself for submenus and needs a
    // name to do so.
    std::function<void(QMenu&, std::string)> walk = [&](QMenu& m, std::string indent) {
        for (QAction* a : m.actions()) {
            if (a->isSeparator()) {
                out.push_back(indent + "-");
            } else if (a->menu()) {
                out.push_back(indent + a->iconText().toStdString() + " >");
                // Two more spaces per level, so a desk under "File under" comes out as "  Home"
                // and cannot be mistaken for a top-level row.
                walk(*a->menu(), indent + "  ");
            } else {
                // iconText() is the text with mnemonics read: what the user sees.
                out.push_back(indent + a->iconText().toStdString());
            }
        }
    };
    walk(*menu, "");
    return out;
}

// Compares the complete list of rows for each kind, so an extra, missing or reordered row fails as
// well as a wrong label.
TEST(TrayRules, TheItemMenuPerKind) {
    // Qt takes a single "&" in an action's text as a mnemonic mark and drops it from what is
    // shown. "R&D" therefore comes out whole only if the menu escapes desk names.
    const std::vector<Workspace> desks{desk("D1", "R&D"), desk("D2", "Home")};
    const std::vector<std::string> tail{"File under >", "  Nothing", "  R&D",
                                        "  Home",       "-",         "Remove from tray"};
    // Puts a kind's own rows before the tail all kinds share. The head is taken by value, so each
    // call extends its own copy.
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    EXPECT_EQ(shown(TrayModel::itemMenu(item("l"), desks)), with({"Open", "Copy"}));
    EXPECT_EQ(shown(TrayModel::itemMenu(item("t", CaptureItem::Kind::text), desks)), with({"Open", "Copy"}));
    EXPECT_EQ(shown(TrayModel::itemMenu(item("p", CaptureItem::Kind::file), desks)),
              with({"Open", "Copy", "Show in Finder", "Read text"}));
    EXPECT_EQ(shown(TrayModel::itemMenu(item("i", CaptureItem::Kind::image), desks)),
              with({"Open", "Copy", "Show in Finder", "Read text"}));
    // Same kind as "p" above but with a .txt path, and "Read text" is gone: the path decides that
    // row, not the kind alone.
    CaptureItem doc = item("d", CaptureItem::Kind::file);
    doc.path = "/nowhere/notes.txt";
    EXPECT_EQ(shown(TrayModel::itemMenu(doc, desks)), with({"Open", "Copy", "Show in Finder"}));
}

// Joins a real Store and TrayModel to the fixture's hub, fakes and clock. What the model does
// shows up in one of four places: the store itself, fakes.log for service calls, desktop for what
// the opener passes on, and dragged for drags. Members are destroyed in reverse order, so the
// model goes before the store it refers to, and the store before its folder.
class TrayModelTest : public HubFixture {
protected:
    testing_support::ScratchDir scratch;
    std::unique_ptr<Store> store;
    std::vector<std::string> desktop; // what the opener handed to the desktop
    std::unique_ptr<TrayModel> model;
    std::vector<std::pair<std::string, std::vector<std::string>>> dragged; // formats per drag

    void SetUp() override {
        HubFixture::SetUp();
        store = std::make_unique<Store>(scratch.path() + "/data", clock);
        model = std::make_unique<TrayModel>(
            hub(), *store,
            Opener::Deps{[this](const QUrl& u) { desktop.push_back("open " + u.toString().toStdString()); },
                         [this](const std::string& t) { desktop.push_back("copy " + t); },
                         [this](const std::string& p) { desktop.push_back("reveal " + p); }});
        // Replaces the real drag, which would need a pointer and a drop target. The starter owns
        // the data it is given, so it records the first address and the formats and then deletes
        // it.
        itemdrag::setStarter([this](QObject*, QMimeData* mime) {
            std::vector<std::string> formats;
            for (const QString& f : mime->formats())
                formats.push_back(f.toStdString());
            // The address is "" when the data has none, so an empty drag still leaves an entry and
            // can be counted.
            dragged.push_back(
                {mime->urls().isEmpty() ? "" : mime->urls()[0].toString().toStdString(), formats});
            delete mime;
        });
    }
    // The starter outlives the test and its lambda holds this fixture, so it has to be cleared
    // before the fixture goes away.
    void TearDown() override { itemdrag::setStarter({}); }
    // Creates the file with one byte in it and returns its path. Tests that want a missing file
    // call scratch.file() directly, which gives a path and leaves the disk alone.
    std::string file(const std::string& name) {
        const std::string path = scratch.file(name);
        std::ofstream(path) << "x";
        return path;
    }
};

// Store and hub changes are checked straight after each call, with no event processing between:
// the model must have refreshed by the time the call returns.
TEST_F(TrayModelTest, RefreshesOnStoreAndHubChangesAndTheTick) {
    EXPECT_EQ(model->values().content, TrayModel::Content::intro);
    store->add({item("a")});
    EXPECT_EQ(model->values().tiles.size(), 1u);
    store->upsert(desk("D1"));
    EXPECT_EQ(model->values().chips.size(), 1u);
    model->showDesk("D1");
    EXPECT_EQ(hub().trayFilter(), std::optional<std::string>("D1"));
    // "a" was never filed, so the filter on D1 leaves no tile.
    EXPECT_TRUE(model->values().tiles.empty());
    model->showAll();
    EXPECT_EQ(hub().trayFilter(), std::nullopt);
    // Arrivals publish nothing: the tick brings them.
    fakes.arrivals.recentValue = {arrival("/dl/new.zip")};
    // Taken after the arrival is set but before any tick. Two ticks follow and the count may rise
    // by one only: the first finds new.zip, the second finds nothing different.
    const int before = model->changes();
    clock.advance(1.0);
    EXPECT_EQ(keys(model->values()), (std::vector<std::string>{"/dl/new.zip", "a"}));
    clock.advance(1.0);
    EXPECT_EQ(model->changes(), before + 1) << "an unchanged tick notifies nothing";
}

// Sends each choice by its menu id and looks for its effect where it belongs: open, copy and read
// in the services' log, reveal at the desktop, filing and removal in the store.
TEST_F(TrayModelTest, EachMenuChoiceReachesItsService) {
    const std::string pdf = file("paper.pdf");
    CaptureItem doc = item("doc", CaptureItem::Kind::file);
    doc.path = pdf;
    store->add({doc});
    store->upsert(desk("D1"));
    for (const char* choice : {"open", "copy", "read"})
        model->choose("doc", choice);
    EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"capture.open", "capture.copy", "lens.read"}));
    model->choose("doc", "reveal");
    EXPECT_EQ(desktop, std::vector<std::string>{"reveal " + pdf});
    // The desk id follows the colon. With nothing after it, as in "file:" below, the item is taken
    // off its desk.
    model->choose("doc", "file:D1");
    EXPECT_EQ(store->item("doc")->workspaceID, std::optional<std::string>("D1"));
    model->choose("doc", "file:");
    EXPECT_EQ(store->item("doc")->workspaceID, std::nullopt);
    model->choose("doc", "remove");
    // The item leaves the store, and with it the id that the last "open" tries; that is why the
    // count of opens stays at the one made earlier.
    EXPECT_FALSE(store->item("doc"));
    EXPECT_TRUE(std::filesystem::exists(pdf)) << "removing from the tray never touches the file";
    model->choose("doc", "open");
    EXPECT_EQ(fakes.log.count("capture.open"), 1) << "a choice for an item that left does nothing";
}

// Goes through a real menu, where the test above calls choose() directly, so it also covers the
// way from a triggered row to the service.
TEST_F(TrayModelTest, TheRightClickMenuIsAWindowOfItsOwn) {
    store->add({item("a")});
    model->showMenu("a");
    ASSERT_NE(model->menu(), nullptr);
    EXPECT_TRUE(model->menu()->isWindow());
    EXPECT_TRUE(model->menu()->isVisible());
    // Rows are "Open", "Copy" and so on, so index 1 is "Copy".
    model->menu()->actions().at(1)->trigger(); // "Copy"
    // Gives anything the trigger queued a turn before the log is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(fakes.log.count("capture.copy"), 1);
}

TEST_F(TrayModelTest, TilesOpenDragAndKeep) {
    const std::string shot = file("Screenshot.png");
    const std::string zip = file("setup.zip");
    // A screenshot, an ordinary download and one whose file was never written. The model learns of
    // them only at the tick below, so the clock must advance before any tile is used.
    fakes.arrivals.recentValue = {arrival(shot, true), arrival(zip), arrival(scratch.file("gone.txt"))};
    store->add({item("a")});
    clock.advance(1.0);

    model->keepArrival(QString::fromStdString(shot));
    model->keepArrival(QString::fromStdString(zip));
    // Each arrival is kept by a call of its own, with its source as the second value: "Screenshot"
    // for the one flagged as a shot, "Downloads" for the other.
    EXPECT_EQ(fakes.capture.kept, (std::vector<std::pair<std::vector<std::string>, std::string>>{
                                      {{shot}, "Screenshot"}, {{zip}, "Downloads"}}));

    // The same call takes both kinds of key: a path goes to the desktop through the opener, while
    // an item's id goes to the capture service.
    model->openTile(QString::fromStdString(zip));
    model->openTile(QString::fromStdString(scratch.file("gone.txt")));
    EXPECT_EQ(desktop, std::vector<std::string>{"open file://" + zip}) << "a missing arrival does nothing";
    model->openTile("a");
    EXPECT_EQ(fakes.log.count("capture.open"), 1);

    // An arrival's drag leaves the buddy's mood alone; an item's makes it happy for a second.
    const Mood resting = hub().mood();
    model->dragTile(QString::fromStdString(zip));
    EXPECT_EQ(hub().mood(), resting);
    // The missing file still reaches the starter, with empty data. That is why three drags are
    // counted below and the second has no formats.
    model->dragTile(QString::fromStdString(scratch.file("gone.txt")));
    model->dragTile("a");
    EXPECT_EQ(hub().mood(), Mood::happy);
    // Just past the one second the happy mood lasts.
    clock.advance(1.01);
    EXPECT_EQ(hub().mood(), resting);
    ASSERT_EQ(dragged.size(), 3u);
    EXPECT_EQ(dragged[0].first, "file://" + zip);
    EXPECT_EQ(dragged[0].second, std::vector<std::string>{"text/uri-list"});
    EXPECT_EQ(dragged[1].second, std::vector<std::string>{}) << "an unreadable arrival drags nothing";
    EXPECT_EQ(dragged[2].first, "https://example.com/a");
}

// Checks the data built for a drag on its own, without a model or a drag. mime() returns an object
// the caller owns, so each reset() frees the previous one.
TEST(ItemDrag, OnlyAddressesAndTextLeave) {
    CaptureItem gone = item("g", CaptureItem::Kind::image);
    std::unique_ptr<QMimeData> m(itemdrag::mime(gone));
    EXPECT_EQ(m->formats(), QStringList{"text/uri-list"}) << "a gone file still carries its URL, never bytes";
    EXPECT_EQ(m->urls().at(0).toLocalFile(), "/nowhere/g.png");
    m.reset(itemdrag::mime(item("l")));
    EXPECT_EQ(m->urls().at(0).toString(), "https://example.com/l");
    // A link travels both as an address and as text, so a target that takes only text can use it
    // too.
    EXPECT_EQ(m->text(), "https://example.com/l");
    CaptureItem note = item("t", CaptureItem::Kind::text);
    // The accented letter takes two bytes in UTF-8, so a wrong encoding would show in the
    // comparison of bytes.
    note.text = "héllo";
    m.reset(itemdrag::mime(note));
    EXPECT_EQ(m->data("text/plain;charset=utf-8"), QByteArray("héllo"));
    EXPECT_TRUE(m->urls().isEmpty());
    CaptureItem bad = item("b");
    // An address that cannot be parsed yields no formats at all; it is not passed on as plain text
    // instead.
    bad.link = "not an address";
    m.reset(itemdrag::mime(bad));
    EXPECT_TRUE(m->formats().isEmpty());
}

} // namespace
