/*
 * Drives Capture through its entrances: captureNow for the front page or the clipboard, accept for
 * drops, and store, keep, open and copy for payloads and items. Results are read back from the
 * tray, the files on disk, the fake pasteboard and the hub's alert. A new batch goes in front of
 * older items but keeps its own order inside, which the index checks rely on. Clipboard reads and
 * drop loads finish only when the test answers them, so several tests check what holds before and
 * after that moment.
 */
#include "capture/CaptureFixture.h"

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <sys/stat.h>

using Payload = Capture::Payload;
using platform::ClipboardSnapshot;

namespace {

class CaptureTest : public testing_support::CaptureFixture {
protected:
    // Encodes a 3 by 2 image in memory, giving bytes that really decode as a picture; the buffer
    // writes straight into png.
    static std::string pngBytes() {
        QImage img(3, 2, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return png.toStdString();
    }
    std::vector<std::string> trayTitles() {
        std::vector<std::string> out;
        for (const auto& item : store().items())
            out.push_back(item.title);
        return out;
    }
    void captureFromClipboard(ClipboardSnapshot contents) {
        // Set even for an empty snapshot, so the tests see a successful read of an empty clipboard
        // and not a failed read.
        contents.ok = true;
        reader.contents = std::move(contents);
        capture().captureNow();
        // captureNow only asks for the clipboard; the item or the alert comes once the reader
        // answers.
        reader.answerAll();
    }
};

} // namespace

TEST_F(CaptureTest, LinkTitlesAndItemsFromText) {
    const struct {
        std::string url, title;
    } titles[] = {
        {"https://www.example.com/", "example.com"},
        {"https://www.example.com", "example.com"},
        {"https://example.com/a", "example.com/a"},
        {"https://docs.www.example.com/a%20b", "docs.example.com/a b"},
        {"mailto:someone@example.com", "linksomeone@example.com"},
    };
    for (const auto& t : titles)
        EXPECT_EQ(Capture::linkTitle(t.url), t.title) << t.url;

    // Text becomes a link only if an address is all that is left after trimming; a word in front,
    // or a mere "http" prefix, keeps it text. A text title is the first line that isn't blank, cut
    // at 60 characters, so 200 letters give a title of 60.
    const struct {
        std::string text;
        CaptureItem::Kind kind;
        std::string title;
    } cases[] = {
        {"  https://example.com/a \n", CaptureItem::Kind::link, "example.com/a"},
        {"see https://example.com/a", CaptureItem::Kind::text, "see https://example.com/a"},
        {"\n\nfirst line\nsecond", CaptureItem::Kind::text, "first line"},
        {std::string(200, 'w'), CaptureItem::Kind::text, std::string(60, 'w')},
        {"httpnotaurl", CaptureItem::Kind::text, "httpnotaurl"},
    };
    for (const auto& c : cases) {
        const auto item = capture().makeItem(Payload::text(c.text), "Notes");
        ASSERT_TRUE(item) << c.text;
        EXPECT_EQ(item->kind, c.kind) << c.text;
        EXPECT_EQ(item->title, c.title) << c.text;
        EXPECT_EQ(item->source, "Notes");
    }
    // The cut applies to the title alone: the item still holds all 200 characters.
    EXPECT_EQ(capture().makeItem(Payload::text(std::string(200, 'w')), "")->text, std::string(200, 'w'));
    EXPECT_FALSE(capture().makeItem(Payload::text(" \n "), ""));
    const auto file = capture().makeItem(Payload::link("file:///tmp/My%20Report.pdf"), "");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->kind, CaptureItem::Kind::file); // the address decides, not the case
    EXPECT_EQ(file->path, "/tmp/My Report.pdf");
    EXPECT_EQ(file->title, "My Report.pdf");
}

TEST_F(CaptureTest, TheBrowserRoadKeepsThePageAndNeverTheClipboard) {
    browsers.browserID = "org.mozilla.firefox";
    // The front app's id must equal browserID for the browser road to be taken.
    fakes.context.bundleIDValue = "org.mozilla.firefox";
    fakes.context.appNameValue = "Firefox";
    // Bait: had the clipboard been used, "ignored" would be in the tray. The zero pending reads
    // below show that the reader was not even asked.
    reader.contents.files = {"/tmp/ignored"};
    browsers.tab = services::BrowserTab{"https://www.example.com/news", "Today's news"};
    capture().captureNow();
    EXPECT_EQ(reader.pending(), 0u);
    ASSERT_EQ(trayTitles(), std::vector<std::string>{"Today's news"});
    EXPECT_EQ(store().items()[0].source, "Firefox");
    EXPECT_EQ(hub().tab(), Tab::tray);
    EXPECT_EQ(sounds.played.size(), 1u);

    // A page without a title falls back on the title made from its address, here "example.com".
    browsers.tab = services::BrowserTab{"https://example.com/", ""};
    capture().captureNow();
    EXPECT_EQ(trayTitles().front(), "example.com");

    // With no tab to read, an alert is expected, and its detail names the app from appNameValue.
    browsers.tab.reset();
    capture().captureNow();
    EXPECT_EQ(shownTitle(), "Couldn't read the page");
    EXPECT_EQ(hub().alert()->detail,
              "Allow Tulo to control Firefox in System Settings > Privacy > Automation.");
}

TEST_F(CaptureTest, TheClipboardRoadTakesFilesThenPicturesThenText) {
    fakes.context.appNameValue = "Files";
    // Files and a picture are both present, yet the tray gets just "a" and "b", named after the
    // last part of each path.
    ClipboardSnapshot both;
    both.files = {"/tmp/a", "/tmp/b"};
    both.image = pngBytes();
    both.imageType = "image/png";
    captureFromClipboard(both);
    EXPECT_EQ(trayTitles(), (std::vector<std::string>{"a", "b"}));

    ClipboardSnapshot picture = text("also text");
    picture.image = pngBytes();
    picture.imageType = "image/png";
    captureFromClipboard(picture);
    EXPECT_EQ(store().items().front().kind, CaptureItem::Kind::image);
    // Two files and one picture make 3, so the text beside the picture was not kept as a further
    // item.
    EXPECT_EQ(store().items().size(), 3u);

    captureFromClipboard(text("a note"));
    EXPECT_EQ(trayTitles().front(), "a note");

    captureFromClipboard(ClipboardSnapshot{});
    EXPECT_EQ(shownTitle(), "Nothing to capture");
    // The same title is expected again just below, so the first alert is closed before the next
    // capture.
    hub().dismissAlert();
    auto secret = text("hunter2");
    secret.marked = true;
    captureFromClipboard(secret); // a password manager's copy is an empty clipboard here
    EXPECT_EQ(shownTitle(), "Nothing to capture");
    hub().dismissAlert();

    // Blank text is on the clipboard, but makes no item.
    captureFromClipboard(text("  \n "));
    EXPECT_EQ(shownTitle(), "Couldn't keep that");
    // Two files, one picture and one note; the empty, marked and blank captures added nothing.
    EXPECT_EQ(store().items().size(), 4u);
}

TEST_F(CaptureTest, ANothingDropIsToldAfterTheDropZoneCloses) {
    hub().beginDrop();
    ASSERT_EQ(hub().phase(), Phase::drop);
    // Three spaces count as something dropped, so accept returns true although no item comes of
    // it. The hub leaves the drop phase at once, and the alert is looked for only after half a
    // second of virtual time.
    EXPECT_TRUE(capture().accept({}, "   "));
    EXPECT_EQ(hub().phase(), Phase::compact);
    clock.advance(0.5);
    EXPECT_EQ(shownTitle(), "Couldn't keep that");
    EXPECT_FALSE(capture().accept({}, "")); // an empty drop is not taken at all
}

TEST_F(CaptureTest, DropsKeepTheOrderTheirLoadsFinishIn) {
    // Sized up front because each load stores its done callback by index; the loads hold a
    // reference to this vector, so it must outlive them.
    std::vector<std::function<void(std::optional<Payload>)>> waiting(3);
    std::vector<Capture::Load> loads;
    for (int i = 0; i < 3; ++i)
        loads.push_back([&waiting, i](auto done) { waiting[static_cast<std::size_t>(i)] = std::move(done); });
    fakes.context.appNameValue = "Files";
    ASSERT_TRUE(capture().accept(std::move(loads)));
    fakes.context.appNameValue = "Other"; // the source is read when the drop lands
    // The answers come in the order 2, 0, 1, which gives the tray order third, first, second.
    // Nothing enters the tray until the last load has answered, so one slow load holds back the
    // whole drop.
    waiting[2](Payload::file("file:///tmp/third"));
    waiting[0](Payload::file("file:///tmp/first"));
    EXPECT_TRUE(store().items().empty());
    waiting[1](Payload::file("file:///tmp/second"));
    EXPECT_EQ(trayTitles(), (std::vector<std::string>{"third", "first", "second"}));
    EXPECT_EQ(store().items()[0].source, "Files");
}

TEST_F(CaptureTest, TwoPicturesInOneSecondKeepTwoFiles) {
    // The clock stands still from here on, so both pictures get the same base name and must be
    // told apart. It also lets imageName below return the name that was used.
    clock.setWall(base::WallTime(std::chrono::seconds(1741356309)));
    // The third payload does not decode as a picture and is left out without stopping the other
    // two.
    capture().store({Payload::image(pngBytes()), Payload::image(pngBytes()), Payload::image("not an image")},
                    "");
    ASSERT_EQ(store().items().size(), 2u);
    const std::string a = *store().items()[0].path, b = *store().items()[1].path;
    EXPECT_NE(a, b);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(b));
    const std::string name = Capture::imageName(clock.now());
    EXPECT_TRUE(name.starts_with("Image ") && name.ends_with(".png") &&
                name.find(" at ") != std::string::npos)
        << name;
    EXPECT_EQ(store().items()[0].title, name);
    // Takes the 4 characters of ".png" off and puts the counter before the ending: "Image X.png"
    // is followed by "Image X 2.png".
    EXPECT_EQ(store().items()[1].title, name.substr(0, name.size() - 4) + " 2.png");
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside them.
    int files = 0;
    // A leftover from the refused third payload would show up in this count too.
    for (const auto& entry : std::filesystem::directory_iterator(store().capturesDir()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
}

TEST_F(CaptureTest, OpeningAndCopyingItems) {
    const std::string doc = writeFile("doc.txt", "hi");
    const std::string script = writeFile("run.sh", "#!/bin/sh\n");
    ::chmod(script.c_str(), 0755);
    // Unlike the script, this file gets no executable bit, so a check of permissions alone would
    // not hold it back.
    const std::string entry = writeFile("evil.desktop", "[Desktop Entry]\n");
    capture().keep({doc, script, entry}, "Downloads");
    ASSERT_EQ(store().items().size(), 3u);
    for (const auto& item : store().items())
        capture().open(item);
    // A script and a launcher are never run: the file manager shows them.
    EXPECT_EQ(opened, (std::vector<std::string>{"file " + doc, "reveal " + script, "reveal " + entry}));

    // Cleared so that the comparison after the loop covers links only: a single entry there proves
    // that none of the other three addresses was opened.
    opened.clear();
    auto link = *capture().makeItem(Payload::link("https://example.com/x"), "");
    capture().open(link);
    // Any other scheme could start a program or change the settings: it is copied instead.
    for (const char* other : {"javascript:alert(1)", "tulo://setup?c=e30", "file:///bin/sh"}) {
        // Written straight into the item, because makeItem would sort some of these differently; a
        // file address, for one, becomes a file item.
        link.link = other;
        capture().open(link);
        EXPECT_EQ(board.text(), std::optional<std::string>(other));
        EXPECT_EQ(shownTitle(), "Copied");
        hub().dismissAlert();
        clock.advance(Hub::alertPause);
    }
    EXPECT_EQ(opened, std::vector<std::string>{"url https://example.com/x"});

    // A picture that moved is still copied as its file, and opening it says so.
    const auto pic = store().items()[0];
    std::filesystem::remove(*pic.path);
    capture().copy(pic);
    EXPECT_EQ(board.filePaths(), std::vector<std::string>{doc});
    // The copy is recorded as the app's own change, which is how it can be told from a copy made
    // elsewhere.
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_EQ(shownTitle(), "Copied");
    hub().dismissAlert();
    capture().open(pic);
    EXPECT_EQ(shownTitle(), "That file moved");
}

TEST_F(CaptureTest, ADroppedPictureWithoutAnAddressIsKeptAsAPicture) {
    // Picture bytes win over the caption: one item is kept, and it is the image.
    ASSERT_TRUE(capture().accept({}, "caption", pngBytes()));
    ASSERT_EQ(store().items().size(), 1u);
    EXPECT_EQ(store().items()[0].kind, CaptureItem::Kind::image);
    // An address in the same drop wins, as it does for every dropped thing.
    ASSERT_TRUE(capture().accept({"https://example.com/pic.png"}, "", pngBytes()));
    EXPECT_EQ(store().items()[0].kind, CaptureItem::Kind::link);
    // With no address, text or picture there is nothing to take, so accept refuses.
    EXPECT_FALSE(capture().accept({}, "", ""));
}
