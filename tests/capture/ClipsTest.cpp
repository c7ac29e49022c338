/*
 * Drives the clipboard history from a copy coming in to a clip going back out. Snapshots built by
 * the helpers go through record together with the name of the source app, and the newest entry
 * sits at index 0. The tests then pick, paste, copy, drag, remove or clear entries and look at the
 * board, the picture files and the logged calls. Indexes shift whenever an entry is added or
 * moved, so ids and clips needed later are copied first. Delays are tested by advancing the
 * fixture's clock in steps just short of and just past the limit.
 */
#include "capture/CaptureFixture.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

using Kind = Clips::Clip::Kind;
using platform::ClipboardSnapshot;

namespace {

class ClipsTest : public testing_support::CaptureFixture {
protected:
    // The bytes need not be a real image for tests that look just at the entry and its file, so a
    // short string will do. A test that needs the board to hold an image passes encoded PNG data
    // instead.
    ClipboardSnapshot picture(const std::string& bytes = "PNGBYTES") {
        ClipboardSnapshot s;
        s.ok = true;
        s.image = bytes;
        s.imageType = "image/png";
        return s;
    }
    // The text stays unset, not empty, unless alsoText is given, so a plain file copy carries no
    // text at all.
    ClipboardSnapshot filesCopy(std::vector<std::string> files, std::string alsoText = {}) {
        ClipboardSnapshot s;
        s.ok = true;
        s.files = std::move(files);
        if (!alsoText.empty()) s.text = alsoText;
        return s;
    }
    // The list is newest first, so one comparison checks the order as well as the contents.
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& c : clips().clips())
            out.push_back(c.title());
        return out;
    }
};

} // namespace

TEST_F(ClipsTest, RecordsOneEntryPerCopyWithRepeatsMergedExactly) {
    clips().record(text("hello"), "Notes");
    // Copied by value, because the next records put other entries at the front.
    const std::string firstId = clips().clips().front().id;
    clips().record(text("world"), "Notes");
    clips().record(text("hello"), "Mail");
    // Three copies leave two entries: the second "hello" goes to the front and the older one is
    // dropped.
    ASSERT_EQ(titles(), (std::vector<std::string>{"hello", "world"}));
    EXPECT_NE(clips().clips().front().id, firstId); // the repeat is a new entry
    EXPECT_EQ(clips().clips().front().app, "Mail");

    clips().record(text("Hello"), "");  // case counts
    clips().record(text(" hello"), ""); // so does a leading space: texts are kept as copied
    // The two entries from before plus "Hello" and " hello" make four, so neither was merged with
    // "hello".
    EXPECT_EQ(clips().clips().size(), 4u);
    EXPECT_EQ(clips().clips().front().text, " hello");

    // Files beat the text a file manager puts beside them; blank text gives way to a picture.
    clips().record(filesCopy({"/tmp/a.txt"}, "a.txt"), "Files");
    EXPECT_EQ(clips().clips().front().kind, Kind::files);
    auto blankWithPicture = picture();
    blankWithPicture.text = " \n\t ";
    clips().record(blankWithPicture, "");
    EXPECT_EQ(clips().clips().front().kind, Kind::image);
    auto blankOnly = text("  \n ");
    clips().record(blankOnly, "");
    EXPECT_EQ(clips().clips().front().kind, Kind::image); // nothing recorded
    auto secret = text("hunter2");
    // A marked snapshot must leave no entry although its text is ordinary; the picture still being
    // at the front shows it.
    secret.marked = true;
    clips().record(secret, "");
    EXPECT_EQ(clips().clips().front().kind, Kind::image);
}

TEST_F(ClipsTest, PicturesAreFilesThatGoWithTheirEntry) {
    clips().record(picture("ONE"), "");
    clips().record(picture("ONE"), ""); // the same picture twice: two entries, two files
    ASSERT_EQ(clips().clips().size(), 2u);
    // Index 0 is the newest, so first is the file of the later copy and second that of the older
    // one, which is pushed out first below.
    const std::string first = *clips().clips()[0].image, second = *clips().clips()[1].image;
    EXPECT_NE(first, second);
    EXPECT_EQ(fakes.log.count("intuition.copiedImage"), 2);
    EXPECT_EQ(first.substr(first.size() - 4), ".png");
    // The mask leaves the nine permission bits, and comparing them exactly means that group and
    // others must have no access at all.
    EXPECT_EQ(std::filesystem::status(first).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Nine more copies push the oldest picture out, and its file with it.
    for (int i = 0; i < 9; ++i)
        clips().record(text("t" + std::to_string(i)), "");
    // Two pictures and nine texts make 11, one above the limit of ten, so just the oldest entry
    // goes.
    EXPECT_EQ(clips().clips().size(), 10u);
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_TRUE(std::filesystem::exists(first));

    // The nine texts hold indexes 0 to 8, so the remaining picture is at 9.
    clips().remove(clips().clips()[9].id);
    EXPECT_FALSE(std::filesystem::exists(first));
    clips().record(picture(), "");
    // The path is copied out because clear destroys the entry that holds it.
    const std::string third = *clips().clips().front().image;
    clips().clear();
    EXPECT_TRUE(clips().clips().empty());
    EXPECT_FALSE(std::filesystem::exists(third));
}

// Constructing a Clips on a directory that already holds a picture must delete the picture but
// keep the directory: is_empty throws if the path does not exist.
TEST_F(ClipsTest, MakingTheHistoryEmptiesThePicturesOfTheLastRun) {
    const std::string dir = scratch.path() + "/old-clips";
    std::filesystem::create_directories(dir);
    writeFile("old-clips/left.png", "x");
    Clips fresh(Clips::Deps{clock, haptics, fakes.keys, fakes.context, fakes.intuition, hub(), dir});
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(ClipsTest, TitlesAreOneLine) {
    // The first case pins the details of the title: blanks at both ends go and each \n becomes a
    // space, while the \r before the second \n stays.
    const struct {
        ClipboardSnapshot copy;
        std::string title;
    } cases[] = {
        {text("  two\nlines\r\nhere  "), "two lines\r here"},
        {filesCopy({"/tmp/report.pdf"}), "report.pdf"},
        {filesCopy({"/a", "/b", "/c"}), "3 files"},
        {picture(), "Image"},
    };
    for (const auto& c : cases) {
        // Starting each case from an empty history makes the size check prove that this copy was
        // recorded, and not that an older entry is at the front.
        clips().clear();
        clips().record(c.copy, "");
        ASSERT_EQ(clips().clips().size(), 1u);
        EXPECT_EQ(clips().clips().front().title(), c.title);
    }
}

TEST_F(ClipsTest, PickingCopiesBackMovesToFrontAndBadgesForAMoment) {
    for (const char* t : {"c", "b", "a"})
        clips().record(text(t), "");
    ASSERT_EQ(titles(), (std::vector<std::string>{"a", "b", "c"}));
    // Picking the entry already at the front must leave the order as it is.
    clips().pick(clips().clips()[0]);
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "c"}));
    // Held by value, since pick reorders the list that the clip comes from.
    const Clips::Clip third = clips().clips()[2];
    clips().pick(third);
    EXPECT_EQ(titles(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(board.text(), "c");
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount()); // the watcher skips it
    // The moved entry keeps its id, unlike a repeated copy, which gets a new one.
    EXPECT_EQ(clips().justCopied(), third.id);
    // One haptic for each of the two picks so far, the one that moved nothing included.
    EXPECT_EQ(haptics.performed.size(), 2u);

    // A then B within 1.4 s: the badge moves to B and A's timer does not clear it.
    clock.advance(1.0);
    // The order is now c, a, b, so b is at index 2.
    const Clips::Clip b = clips().clips()[2];
    clips().pick(b);
    clock.advance(0.5); // 1.5 s after the first pick
    EXPECT_EQ(clips().justCopied(), b.id);
    // The second pick is now 0.5 + 0.89 = 1.39 s old, just inside the 1.4 s; the next step makes
    // it 1.41 s and the badge goes.
    clock.advance(0.89);
    EXPECT_EQ(clips().justCopied(), b.id);
    clock.advance(0.02);
    EXPECT_FALSE(clips().justCopied());
}

TEST_F(ClipsTest, PastingSendsTheChordOnlyWithKeyAccess) {
    clips().record(text("paste me"), "");
    const auto clip = clips().clips().front();
    clips().paste(clip);
    EXPECT_EQ(board.text(), "paste me");
    // Pasting puts the text on the board as pick does but shows no badge.
    EXPECT_FALSE(clips().justCopied());
    // The chord is sent with a delay: not yet at 0.14 s, but sent by 0.16 s.
    clock.advance(0.14);
    EXPECT_EQ(fakes.log.count("keys.send cmd+v"), 0);
    clock.advance(0.02);
    EXPECT_EQ(fakes.log.count("keys.send cmd+v"), 1);

    // Without key access the text is still copied, but the count of chords must stay at one even a
    // full second later, and the user is told to press the keys.
    fakes.context.trustedValue = false;
    clips().paste(clip);
    clock.advance(1);
    EXPECT_EQ(fakes.log.count("keys.send cmd+v"), 1);
    EXPECT_EQ(shownTitle(), "Copied. Press ⌘V");
}

TEST_F(ClipsTest, CopyingAPictureThatIsGoneLeavesTheClipboardEmpty) {
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray png;
    {
        // The scope ends the buffer's hold on png before the bytes are read.
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    clips().record(picture(png.toStdString()), "");
    clips().record(text("after"), "");
    // The text recorded afterwards is at index 0, so the picture is at 1. The clip is kept by
    // value because its file path is needed after the list changes.
    const auto pic = clips().clips()[1];
    clips().copy(pic);
    EXPECT_TRUE(board.image());
    std::filesystem::remove(*pic.image);
    // Puts known text on the board, so that finding no text afterwards proves the copy emptied it.
    board.writeText("something");
    // The copy above moved the picture to index 0, so this is the entry whose file was just
    // removed.
    clips().copy(clips().clips()[0]);
    EXPECT_FALSE(board.image());
    EXPECT_FALSE(board.text());
    // Emptying the board changes it too, and that change must also be marked as our own.
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());

    // The caller owns the returned object, so the unique_ptr deletes it, and reset below frees the
    // first before keeping the second.
    std::unique_ptr<QMimeData> out(clips().provider(clips().clips()[0]));
    EXPECT_TRUE(out->formats().isEmpty()); // a gone picture drags out nothing
    clips().record(filesCopy({"/tmp/one", "/tmp/two"}), "");
    out.reset(clips().provider(clips().clips()[0]));
    ASSERT_EQ(out->urls().size(), 1); // only the first file goes out
    EXPECT_EQ(out->urls()[0].toLocalFile(), "/tmp/one");
}

TEST_F(ClipsTest, TheRowReadsNumbersTitlesAndTooltips) {
    clips().record(text(std::string(250, 'x')), "Editor");
    clips().record(text("short"), "");
    auto* model = qvariant_cast<QAbstractListModel*>(clips().property("clips"));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 2);
    // Roles are looked up by name, so the test does not depend on their numeric values.
    const auto role = [&](const char* name) { return model->roleNames().key(name); };
    EXPECT_EQ(model->data(model->index(0), role("number")).toInt(), 1);
    EXPECT_EQ(model->data(model->index(1), role("number")).toInt(), 2);
    EXPECT_EQ(model->data(model->index(0), role("tooltip")).toString(), "short from ");
    // The 250 characters are cut to 200 before the app name is added, so a long text cannot push
    // the name out.
    EXPECT_EQ(model->data(model->index(1), role("tooltip")).toString(), QString(200, 'x') + " from Editor");
    // Row 2 is one past the end and must give an invalid value.
    EXPECT_FALSE(model->data(model->index(2), role("title")).isValid());
}
