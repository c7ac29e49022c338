/*
 * Checks how new files in the downloads and screenshot folders become alerts, with a fake folder
 * listing and virtual time. A test changes the fake folders, lets the report delay pass and then
 * reads the alert off the hub. Arrivals compares each listing with the names it has already seen,
 * so what was there at refresh stays quiet. Buttons end in calls on Recorder or in the open
 * callback, where the test can look them up. An alert stays up until it is taken or a button is
 * pressed, so most steps remove it before the next file is put in.
 */
#include "capture/Arrivals.h"

#include "island/HubFixture.h"
#include "platform/fake/FakeFolders.h"
#include "platform/fake/FakeIconSource.h"
#include "shell/Store.h"
#include "shell/TuloConfig.h"
#include "support/TestEnv.h"

#include <QFileInfo>

namespace {

const std::string downloads = "/home/u/Downloads";
const std::string shots = "/home/u/Pictures/Screenshots";

// Fills all three service roles and writes down the calls the tests ask about as text, in one
// list, so their order across services can be checked too. The other methods do nothing.
struct Recorder final : services::Capture, services::Lens, services::Explainer {
    std::vector<std::string> calls;
    void captureNow() override {}
    bool accept(const std::vector<std::string>&, const std::string&) override { return false; }
    void keep(const std::vector<std::string>& paths, const std::string& source) override {
        // Records the first path only; at() throws on an empty list, so such a call fails the test
        // instead of being noted.
        calls.push_back("keep " + paths.at(0) + " as " + source);
    }
    void open(const CaptureItem&) override {}
    void copy(const CaptureItem&) override {}
    QMimeData* provider(const CaptureItem&) const override { return nullptr; }
    void read(const CaptureItem& item) override { calls.push_back("read " + item.id); }
    void makePDF(const std::vector<CaptureItem>&) override {}
    void makePDF(const std::vector<std::string>& paths) override {
        std::string s = "pdf";
        // Adds just the file names, cut after the last slash, to keep the expected text short.
        for (const auto& p : paths)
            s += " " + p.substr(p.find_last_of('/') + 1);
        calls.push_back(s);
    }
    void start() override {}
    void explain(const std::string& path, geo::Point near) override {
        // The coordinates are cut to whole numbers, so 120 prints as 120 and not as 120.000000.
        calls.push_back("explain " + path + " at " + std::to_string(int(near.x)) + "," +
                        std::to_string(int(near.y)));
    }
};

class ArrivalsTest : public testing_support::HubFixture {
protected:
    // The store's data and the icon pictures go here. It is declared before everything that uses
    // it, and arrivalsPtr comes last, so Arrivals is destroyed while the folders, icons and store
    // it refers to still exist.
    testing_support::ScratchDir scratch;
    std::unique_ptr<Store> storePtr;
    platform::FakeFolders folders;
    platform::FakeIconSource icons;
    Recorder rec;
    std::vector<std::string> opened;
    int iconFiles = 0;
    std::unique_ptr<Arrivals> arrivalsPtr;

    void SetUp() override {
        HubFixture::SetUp();
        storePtr = std::make_unique<Store>(scratch.path() + "/data", clock);
        // Both files are in place before refresh and so part of the first snapshot. A test that
        // saw either of them arrive would have found a broken comparison.
        folders.dirs[downloads] = {{"old.pdf", 10}};
        folders.dirs[shots] = {{"Screenshot old.png", 10}};
        // Both settings change what an alert offers: suggestions can turn a screenshot into the
        // PDF offer, intelligent brings the Explain button. They start off so that the plain
        // alerts can be checked, and single tests switch them on.
        configure([](TuloConfig& c) {
            c.suggestions = false;
            c.intelligent = false;
        });
        // The same recorder is passed for all three services. The store comes through a function,
        // and the last three callbacks give the point for Explain, note opened paths and hand out
        // a new icon file name on each call.
        arrivalsPtr = std::make_unique<Arrivals>(Arrivals::Deps{
            hub(), clock, folders, icons, rec, rec, rec, [this]() -> Store& { return *storePtr; },
            [] { return std::optional<std::string>(downloads); },
            [] { return std::optional<std::string>(shots); },
            [] {
                return geo::Point{120, 340};
            },
            [this](const std::string& p) { opened.push_back(p); },
            [this] { return scratch.file("icon-" + std::to_string(++iconFiles) + ".png"); }});
        arrivals().refresh();
    }
    Arrivals& arrivals() { return *arrivalsPtr; }
    // Changes a copy of the current settings and applies it whole, so fields the callback leaves
    // alone keep their values. It does not refresh Arrivals; a test that switches arrivals off or
    // on calls refresh itself.
    void configure(const std::function<void(TuloConfig&)>& change) {
        TuloConfig c = hub().config();
        change(c);
        hub().apply(c);
    }

    // A copy of the parts of an alert that the tests compare, which outlives the alert.
    struct Seen {
        std::string symbol, title, detail;
        std::vector<std::string> buttons;
        std::optional<std::string> image, drag;
    };
    // Copies the alert, then takes it off the screen and moves the clock past the pause between
    // alerts, so that a waiting one is up for the next call. Gives nullopt when no alert is shown,
    // which the tests also use to prove silence. Since it moves time, other delays advance as
    // well.
    std::optional<Seen> take() {
        if (!hub().alert()) return std::nullopt;
        const IslandAlert& a = *hub().alert();
        // Everything is copied before dismissAlert, because a refers to the hub's own alert.
        Seen s{a.symbol, a.title, a.detail, {}, a.image, a.dragURL};
        // A star marks the primary button, so one list of texts checks names, order and the
        // primary one: {"Keep", "Open*"}.
        for (const auto& b : a.actions)
            s.buttons.push_back(b.title + (b.primary ? "*" : ""));
        hub().dismissAlert();
        clock.advance(Hub::alertPause + 0.01);
        return s;
    }
    // The title of the alert on screen, taken off it.
    std::string title() {
        const auto s = take();
        return s ? s->title : std::string("(none)");
    }
    // Finds the button by its title and runs it by position, which is what runAlertAction takes. A
    // failed ASSERT or FAIL here marks the test as failed but leaves only this helper, so the test
    // goes on to its next line.
    void press(const std::string& title) {
        ASSERT_TRUE(hub().alert());
        const auto& actions = hub().alert()->actions;
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actions[i].title == title) return hub().runAlertAction(static_cast<int>(i));
        FAIL() << "no button " << title;
    }
    // Names without their folder, in the order of recent(), newest first.
    std::vector<std::string> recentNames() {
        std::vector<std::string> out;
        for (const auto& a : arrivals().recent())
            out.push_back(a.url.substr(a.url.find_last_of('/') + 1));
        return out;
    }
};

TEST_F(ArrivalsTest, ANewFileArrivesAfterTheDelayAndOldOnesNever) {
    icons.setFileIcon(QImage(8, 8, QImage::Format_ARGB32));
    EXPECT_EQ(arrivals().watching(), (std::vector<std::string>{downloads, shots}));
    // 1500 bytes show as 2 KB: a KB is 1000 bytes here, and 1.5 is rounded up. With 1024 it would
    // be 1.46 and show as 1.
    folders.put(downloads, "setup.zip", 1500);
    // Stops just short of the delay and then covers the rest, so both an early and a late report
    // would fail.
    clock.advance(Arrivals::reportDelay - 0.01);
    EXPECT_FALSE(hub().alert());
    clock.advance(0.01);
    const auto seen = take();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->symbol, "arrow.down.circle.fill");
    EXPECT_EQ(seen->title, "setup.zip");
    EXPECT_EQ(seen->detail, "2 KB · drag it into any app");
    EXPECT_EQ(seen->buttons, (std::vector<std::string>{"Keep", "Open*"}));
    EXPECT_EQ(seen->drag, downloads + "/setup.zip");
    ASSERT_TRUE(seen->image);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(*seen->image)).isFile()); // the type icon as a picture
    EXPECT_EQ(recentNames(), std::vector<std::string>{"setup.zip"});
    EXPECT_EQ(hub().mood(), Mood::surprised);

    folders.put(downloads, "other.bin");
    clock.advance(Arrivals::reportDelay);
    // Open passes the full path to the callback and also closes the alert.
    press("Open");
    EXPECT_EQ(opened, std::vector<std::string>{downloads + "/other.bin"});
    EXPECT_FALSE(hub().alert());
}

TEST_F(ArrivalsTest, WhatCountsAsAScreenshotAndWhatIsIgnored) {
    const struct {
        const char* label;
        std::string dir, name;
        std::string symbol; // "" when nothing arrives
        std::vector<std::string> buttons;
    } cases[] = {
        {"Screen Shot in Downloads, any case",
         downloads,
         "sCREEN sHOT 2024.PNG",
         "camera.viewfinder",
         {"Keep", "Read text*"}},
        {"a picture named otherwise", downloads, "photo.png", "arrow.down.circle.fill", {"Keep", "Open*"}},
        {"a PDF reads its text", downloads, "paper.Pdf", "arrow.down.circle.fill", {"Keep", "Read text*"}},
        {"HEIC in the screenshot folder", shots, "IMG_1.heic", "camera.viewfinder", {"Keep", "Read text*"}},
        {"text in the screenshot folder", shots, "notes.txt", "", {}},
        {"GIF in the screenshot folder", shots, "anim.gif", "", {}},
        {"hidden names", downloads, ".DS_Store", "", {}},
        {"partial downloads", downloads, "big.iso.crdownload", "", {}},
        {"a download bundle", downloads, "App.download", "", {}},
    };
    // The files stay in the fake folders from case to case. That does no harm, as each name is new
    // once and then seen, and take() clears the screen for the next case.
    for (const auto& c : cases) {
        folders.put(c.dir, c.name);
        clock.advance(Arrivals::reportDelay);
        const auto seen = take();
        // An empty symbol stands for silence, so the loop checks that no alert came and skips the
        // comparisons.
        if (c.symbol.empty()) {
            EXPECT_FALSE(seen) << c.label;
            continue;
        }
        ASSERT_TRUE(seen) << c.label;
        EXPECT_EQ(seen->symbol, c.symbol) << c.label;
        EXPECT_EQ(seen->buttons, c.buttons) << c.label;
        if (c.symbol == "camera.viewfinder") {
            EXPECT_EQ(seen->detail, "Screenshot · drag it into any app") << c.label;
        }
    }
    // Turned on after the table, whose button lists hold for the setting being off.
    configure([](TuloConfig& c) { c.intelligent = true; });
    folders.put(shots, "Screenshot new.png");
    clock.advance(Arrivals::reportDelay);
    // A screenshot is its own picture, with no icon file written for it.
    EXPECT_EQ(hub().alert()->image, shots + "/Screenshot new.png");
    press("Explain");
    EXPECT_EQ(rec.calls.back(), "explain " + shots + "/Screenshot new.png at 120,340");
}

TEST_F(ArrivalsTest, ABrowserDownloadShowsItsSizeLiveThenArrivesUnderItsName) {
    // The partial file counts as incoming at once, without the report delay, and never as an
    // arrival under this name.
    folders.put(downloads, "report.pdf.crdownload", 5000);
    EXPECT_EQ(arrivals().incoming().size(), 1u);
    ASSERT_TRUE(arrivals().live());
    EXPECT_EQ(arrivals().live()->text, "5 KB");
    EXPECT_EQ(arrivals().live()->id, "incoming");
    clock.advance(Arrivals::reportDelay);
    EXPECT_FALSE(hub().alert());
    folders.dirs[downloads]["report.pdf.crdownload"] = 9000; // grows with no folder event
    // No event told of the growth, so only the poll can have found the new size.
    clock.advance(Arrivals::pollInterval);
    EXPECT_EQ(arrivals().live()->text, "9 KB");

    folders.rename(downloads, "report.pdf.crdownload", "report.pdf");
    EXPECT_FALSE(arrivals().live());
    // Counted after the rename's own event. If the poll went on, the 10 s below would raise the
    // number.
    const int listings = folders.listings;
    clock.advance(Arrivals::reportDelay);
    const auto seen = take();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, "report.pdf");
    EXPECT_EQ(seen->buttons, (std::vector<std::string>{"Keep", "Read text*"}));
    clock.advance(10);
    EXPECT_EQ(folders.listings, listings); // the poll stopped with the last partial
}

TEST_F(ArrivalsTest, FirefoxsPlaceholderWaitsForItsPartialToGo) {
    // Set without an event, so that the put below shows the placeholder and its partial together
    // in a single listing.
    folders.dirs[downloads]["paper.pdf"] = 0;
    folders.put(downloads, "paper.pdf.part", 400);
    clock.advance(5);
    EXPECT_FALSE(hub().alert());
    folders.dirs[downloads]["paper.pdf.part"] = 800;
    folders.notify(downloads); // more written: still held
    clock.advance(5);
    EXPECT_FALSE(hub().alert());
    folders.dirs[downloads]["paper.pdf"] = 800;
    folders.remove(downloads, "paper.pdf.part"); // renamed onto the placeholder
    // The delay starts when the partial goes, not when the placeholder first appeared more than 10
    // s earlier; otherwise the alert would be up by now.
    clock.advance(Arrivals::reportDelay - 0.01);
    EXPECT_FALSE(hub().alert());
    clock.advance(0.01);
    EXPECT_EQ(shownTitle(), "paper.pdf");
}

TEST_F(ArrivalsTest, RenamesReplacementsAndTheRecentList) {
    folders.put(downloads, "a.txt");
    clock.advance(Arrivals::reportDelay);
    take();
    // A renamed file has a name not seen before and so arrives again.
    folders.rename(downloads, "a.txt", "b.txt");
    clock.advance(Arrivals::reportDelay);
    EXPECT_EQ(title(), "b.txt");
    folders.put(downloads, "b.txt", 99); // replaced under a name already seen
    clock.advance(Arrivals::reportDelay);
    EXPECT_FALSE(take());

    folders.put(downloads, "c.txt");
    clock.advance(Arrivals::reportDelay);
    take();
    // Once a listing lacks the name it is forgotten, which lets the same name arrive a second
    // time. Compare the replacement above, where the name was never gone and nothing came.
    folders.remove(downloads, "b.txt");
    folders.put(downloads, "b.txt");
    clock.advance(Arrivals::reportDelay);
    take();
    // b.txt moves to the front instead of being listed twice, and a.txt stays although its file
    // has been renamed.
    EXPECT_EQ(recentNames(), (std::vector<std::string>{"b.txt", "c.txt", "a.txt"}));

    folders.put(downloads, "gone.txt");
    // Gone before its delay ran out, so there is nothing left to report.
    folders.remove(downloads, "gone.txt");
    clock.advance(Arrivals::reportDelay);
    EXPECT_FALSE(take());

    // Eight more on top of the three already listed make eleven. The list keeps the newest eight,
    // n7 down to n0, and drops the three older ones.
    for (int i = 0; i < 8; ++i) {
        folders.put(downloads, "n" + std::to_string(i));
        clock.advance(Arrivals::reportDelay);
        take();
    }
    ASSERT_EQ(arrivals().recent().size(), Arrivals::recentLimit);
    EXPECT_EQ(recentNames().front(), "n7");
    EXPECT_EQ(recentNames().back(), "n0");
}

TEST_F(ArrivalsTest, AFailedListingNeverMakesOldFilesArrive) {
    // From here the listing fails. If that were taken for an empty folder, the next good listing
    // would make old.pdf look new.
    folders.unlistable.insert(downloads);
    folders.put(downloads, "during.txt");
    clock.advance(Arrivals::reportDelay);
    EXPECT_FALSE(take());
    folders.unlistable.clear();
    folders.put(downloads, "after.txt");
    clock.advance(Arrivals::reportDelay);
    std::vector<std::string> titles;
    // One good listing brings two files, so their alerts wait in line; take() steps past the pause
    // each time until none is left.
    while (auto s = take())
        titles.push_back(s->title);
    // "old.pdf" was there from the start; the file added during the failure is new.
    EXPECT_EQ(titles, (std::vector<std::string>{"after.txt", "during.txt"}));

    // A folder never listed takes its first good listing as its snapshot.
    folders.dirs["/elsewhere"] = {{"x.png", 1}, {"y.png", 1}};
    // The folder cannot be listed when refresh runs below, so there is no snapshot to compare with
    // yet.
    folders.unlistable.insert("/elsewhere");
    configure([](TuloConfig&) {});
    auto moved =
        std::make_unique<Arrivals>(Arrivals::Deps{hub(),
                                                  clock,
                                                  folders,
                                                  icons,
                                                  rec,
                                                  rec,
                                                  rec,
                                                  [this]() -> Store& { return *storePtr; },
                                                  [] { return std::optional<std::string>("/elsewhere"); },
                                                  [] { return std::optional<std::string>(); },
                                                  {},
                                                  {},
                                                  {}});
    moved->refresh();
    folders.unlistable.clear();
    // The first listing that works shows x.png and y.png. They become the snapshot and are not
    // reported; z.png, added after it, is.
    folders.notify("/elsewhere");
    clock.advance(Arrivals::reportDelay);
    EXPECT_FALSE(take());
    folders.put("/elsewhere", "z.png");
    clock.advance(Arrivals::reportDelay);
    EXPECT_EQ(shownTitle(), "z.png");
}

TEST_F(ArrivalsTest, ThreeScreenshotsInTenMinutesAreOfferedAsOnePdf) {
    configure([](TuloConfig& c) { c.suggestions = true; });
    // The shots come a little over a minute apart, so all three fall well inside ten minutes. The
    // first two still get their ordinary alerts.
    for (const char* name : {"Screenshot 1.png", "Screenshot 2.png"}) {
        folders.put(shots, name);
        clock.advance(Arrivals::reportDelay);
        EXPECT_EQ(title(), name);
        clock.advance(60);
    }
    folders.put(shots, "Screenshot 3.png");
    clock.advance(Arrivals::reportDelay);
    ASSERT_TRUE(hub().alert());
    // The offer takes the place of the third screenshot's own alert.
    EXPECT_EQ(hub().alert()->title, "3 screenshots in a row");
    EXPECT_EQ(hub().alert()->detail, "Make them one PDF you can drop into a chat?");
    EXPECT_EQ(hub().alert()->image, shots + "/Screenshot 3.png");
    EXPECT_EQ(hub().alert()->duration, 9);
    press("Make PDF");
    // The files go in the order they were taken, oldest first, with the two whose alerts were
    // already dismissed.
    EXPECT_EQ(rec.calls.back(), "pdf Screenshot 1.png Screenshot 2.png Screenshot 3.png");
    EXPECT_FALSE(hub().alert());

    clock.advance(60);
    folders.put(shots, "Screenshot 4.png");
    clock.advance(Arrivals::reportDelay);
    EXPECT_EQ(title(), "Screenshot 4.png"); // an offer at most every ten minutes
}

TEST_F(ArrivalsTest, ReadTextKeepsTheScreenshotThenReadsItsItem) {
    const std::string path = shots + "/Screenshot r.png";
    // Recorder's keep stores nothing, so the item that keeping would have made is put into the
    // store by hand, with the path of the file that is about to arrive.
    CaptureItem kept;
    kept.id = "KEPT";
    kept.kind = CaptureItem::Kind::image;
    kept.title = "Screenshot r.png";
    kept.path = path;
    storePtr->add({kept});
    folders.put(shots, "Screenshot r.png");
    clock.advance(Arrivals::reportDelay);
    press("Read text");
    // The order matters: reading needs a stored item, so the file is kept first and its item is
    // then looked up in the store. The id KEPT shows that the right one was found.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"keep " + path + " as Screenshot", "read KEPT"}));
    EXPECT_FALSE(hub().alert());

    folders.put(downloads, "d.bin");
    clock.advance(Arrivals::reportDelay);
    press("Keep");
    // The source named with the file tells a download from a screenshot.
    EXPECT_EQ(rec.calls.back(), "keep " + downloads + "/d.bin as Downloads");
}

TEST_F(ArrivalsTest, RefreshReArmsOnlyWhenTheFoldersChange) {
    // Shows whether refresh keeps the old snapshot. Had the refresh below taken a new one, this
    // file would count as already seen and its alert would never come.
    folders.dirs[downloads]["quiet.txt"] = 1; // no event yet
    configure([](TuloConfig&) {});
    arrivals().refresh(); // the same folders: the snapshot stays
    folders.notify(downloads);
    clock.advance(Arrivals::reportDelay);
    EXPECT_EQ(title(), "quiet.txt");
    EXPECT_FALSE(arrivals().recent().empty());

    // Switching off has to drop everything: the watched folders, the recent list and the watches
    // held by the folder service. The later refresh then starts from nothing.
    configure([](TuloConfig& c) { c.arrivals = false; });
    arrivals().refresh();
    EXPECT_TRUE(arrivals().watching().empty());
    EXPECT_TRUE(arrivals().recent().empty());
    EXPECT_TRUE(folders.watched.empty());

    folders.dirs[downloads]["while-off.txt"] = 1;
    configure([](TuloConfig& c) { c.arrivals = true; });
    arrivals().refresh(); // a fresh snapshot: what came meanwhile is not new
    folders.notify(downloads);
    clock.advance(Arrivals::reportDelay);
    EXPECT_FALSE(take());
}

} // namespace
