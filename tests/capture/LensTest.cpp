/*
 * Drives the Lens with a fake recognizer and a fake PDF reader while the test itself plays the
 * worker thread. Work the Lens hands out waits in a queue until the test runs it, so the hub can
 * be checked both while a reading is pending and once it has ended. Results meant for the hub are
 * delivered at once, inside the queued work. Pictures are real PNG files in a scratch folder, and
 * the PDFs made from them are real too and are opened again with Poppler.
 */
#include "capture/Lens.h"

#include "island/HubFixture.h"
#include "platform/fake/FakePdfReader.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "shell/Store.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <deque>
#include <fstream>
#include <poppler-qt6.h>

namespace {

// The Lens works on the fixture's own fakes, so a test may set their answers after SetUp. lensPtr
// is declared after the store, the fakes and the queue, so it is destroyed before them; closures
// still waiting in the queue then outlive the Lens.
class LensTest : public testing_support::HubFixture {
protected:
    testing_support::ScratchDir scratch;
    std::unique_ptr<Store> storePtr;
    platform::FakeTextRecognizer recognizer;
    platform::FakePdfReader pdf;
    std::deque<Lens::Work> work; // the worker's queue, run by the test
    std::unique_ptr<Lens> lensPtr;
    // Incremented before use, so the first PDF of each test is PDF-1.
    int ids = 0;

    void SetUp() override {
        HubFixture::SetUp();
        // The store gets a subfolder of its own, which keeps its files out of the scratch root,
        // whose listing some tests compare.
        storePtr = std::make_unique<Store>(scratch.path() + "/data", clock);
        // The first posting function queues its work and the second calls it on the spot. One
        // runAll therefore takes a reading the whole way, from the worker's step to the change in
        // the hub.
        lensPtr = std::make_unique<Lens>(
            Lens::Deps{hub(), [this]() -> Store& { return *storePtr; }, recognizer, pdf, sounds, clock,
                       [this](Lens::Work w) { work.push_back(std::move(w)); }, [](Lens::Work w) { w(); },
                       [this] { return "PDF-" + std::to_string(++ids); }});
    }
    Lens& lens() { return *lensPtr; }
    Store& store() { return *storePtr; }
    void runAll() {
        while (!work.empty()) {
            // The entry leaves the queue before it is called, so work that queues more work
            // doesn't disturb it, and the loop goes on to run the new entry too.
            auto w = std::move(work.front());
            work.pop_front();
            w();
        }
    }
    static CaptureItem fileItem(const std::string& id, const std::string& path) {
        CaptureItem item;
        item.id = id;
        item.kind = CaptureItem::Kind::file;
        item.title = id;
        item.path = path;
        return item;
    }
    std::string picture(const std::string& name, int width, int height, int dpi = 72) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (dpi > 0) { // else the default Qt gives a picture without one
            // PNG keeps resolution as whole dots per metre, hence the conversion: 72 / 0.0254 +
            // 0.5 is 2835.1 and becomes 2835, and 144 dpi becomes 5669.
            image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
            image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
        }
        const std::string path = scratch.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    std::string garbage(const std::string& name) {
        const std::string path = scratch.file(name);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the path is returned.
        std::ofstream(path) << "not a picture";
        return path;
    }
    // Page sizes in points, read back with Poppler.
    static std::vector<QSizeF> pages(const std::string& path) {
        std::vector<QSizeF> out;
        const auto doc = Poppler::Document::load(QString::fromStdString(path));
        // A file that doesn't open counts as having no pages, so a caller sees a failed comparison
        // and not a null dereference.
        if (!doc) return out;
        for (int i = 0; i < doc->numPages(); ++i)
            out.push_back(doc->page(i)->pageSizeF());
        return out;
    }
};

TEST_F(LensTest, ReadingShowsTheTrimmedTextOrTheNoTextLine) {
    const std::string image = picture("shot.png", 120, 40);
    // In the "never asked" cases the recognizer does have an answer ready. If an unreadable file
    // reached it, that text would be shown in place of Lens::noText and the case would fail.
    const struct {
        const char* label;
        std::string path;
        std::optional<std::string> recognized;
        std::string shown;
    } cases[] = {
        {"lines come back trimmed", image, std::string("  line one\nline two \n\n"), "line one\nline two"},
        {"blank text", image, std::string(" \n\t"), Lens::noText},
        {"recognition failed", image, std::nullopt, Lens::noText},
        {"not a picture", garbage("notes.png"), std::string("never asked"), Lens::noText},
        {"no file", scratch.file("gone.png"), std::string("never asked"), Lens::noText},
        {"a PDF that does not open", garbage("broken.PDF"), std::string("never asked"), Lens::noText},
    };
    for (const auto& c : cases) {
        recognizer.answer = c.recognized;
        lens().read(fileItem("I", c.path));
        EXPECT_TRUE(hub().lensBusy()) << c.label;
        // From the second case on, the hub still held the previous case's text, so this also shows
        // that read() clears it before the work has run.
        EXPECT_EQ(hub().lensText(), std::nullopt) << c.label;
        runAll();
        EXPECT_FALSE(hub().lensBusy()) << c.label;
        EXPECT_EQ(hub().lensText(), c.shown) << c.label;
    }
    // Every case used the id I, and the sheet holds it once however often it was read.
    EXPECT_EQ(hub().sheet(), std::vector<std::string>{"I"});
    EXPECT_EQ(hub().phase(), Phase::open);
    EXPECT_EQ(hub().tab(), Tab::tray);
}

TEST_F(LensTest, APdfGivesItsTextLayerCutAtTheLimitElseItsFirstPage) {
    const std::string text = scratch.file("long.pdf");
    // The three whitespace characters in front count towards the limit, which is why three fewer
    // letters than pdfTextLimit are left after trimming. There is no page picture to fall back on.
    pdf.docs[text] = {"\n  " + std::string(30000, 'a'), std::nullopt};
    lens().read(fileItem("L", text));
    runAll();
    EXPECT_EQ(hub().lensText(), std::string(Lens::pdfTextLimit - 3, 'a')); // cut first, trimmed after
    EXPECT_TRUE(pdf.pagesAsked.empty());

    const std::string scan = scratch.file("scan.pdf");
    // A text layer of nothing but whitespace, form feed included, counts as none, so the first
    // page is rendered and recognized.
    pdf.docs[scan] = {"\n \n\f\n", QImage(160, 200, QImage::Format_RGB32)};
    // Answers are picked by picture width: 160 gives "page one". The general answer would show up
    // if some other picture were sent.
    recognizer.byWidth = {{160, std::string("page one")}};
    recognizer.answer = std::string("another page");
    lens().read(fileItem("S", scan));
    runAll();
    EXPECT_EQ(hub().lensText(), "page one");
    ASSERT_EQ(pdf.pagesAsked.size(), 1u);
    EXPECT_EQ(pdf.pagesAsked[0], QSizeF(1600, 2000));
    // Just one recognition for both documents: the PDF with a text layer never got that far.
    EXPECT_EQ(recognizer.seen.size(), 1u);
}

TEST_F(LensTest, ReadingKeepsASheetThatShowsItemsAndIgnoresItemsWithoutAFile) {
    hub().setSheet({"A", "B"});
    lens().read(fileItem("C", picture("c.png", 10, 10)));
    EXPECT_EQ(hub().sheet(), (std::vector<std::string>{"A", "B"}));
    // Empties the queue, so that the check for no work further down speaks only of the link and
    // the text.
    runAll();

    // Puts the hub back to compact, with no sheet and no text. Whatever differs afterwards was
    // done by the two reads below.
    hub().collapse();
    hub().setSheet({});
    hub().setLensText(std::nullopt);
    CaptureItem link;
    link.id = "K";
    link.kind = CaptureItem::Kind::link;
    link.link = "https://example.com";
    CaptureItem text;
    text.id = "T";
    text.kind = CaptureItem::Kind::text;
    text.text = "words";
    for (const auto& item : {link, text})
        lens().read(item);
    EXPECT_TRUE(work.empty());
    EXPECT_FALSE(hub().lensBusy());
    EXPECT_TRUE(hub().sheet().empty());
    EXPECT_EQ(hub().phase(), Phase::compact);
}

TEST_F(LensTest, OnlyTheNewestReadingSpeaksAndItEndsTheBusyState) {
    // The widths 11 and 22 tell the pictures apart, so the text shown reveals which reading
    // delivered it.
    recognizer.byWidth = {{11, std::string("first")}, {22, std::string("second")}};
    const auto a = fileItem("A", picture("a.png", 11, 5));
    const auto b = fileItem("B", picture("b.png", 22, 5));
    for (const bool newestFirst : {true, false}) {
        lens().read(a);
        lens().read(b);
        ASSERT_EQ(work.size(), 2u);
        // Both entries are taken out and the emptied shells cleared, so that they can be called in
        // either order and the next round again finds exactly two.
        auto older = std::move(work[0]), newer = std::move(work[1]);
        work.clear();
        if (newestFirst) {
            newer();
            EXPECT_FALSE(hub().lensBusy());
            // The overtaken reading finishes last here and must not put "first" over the newer
            // text.
            older();
        } else {
            older();
            EXPECT_TRUE(hub().lensBusy()) << "an older reading ended the busy state";
            // In this round the hub had "second" left from the round before; the new reads cleared
            // it and the older result was dropped.
            EXPECT_EQ(hub().lensText(), std::nullopt);
            newer();
        }
        EXPECT_FALSE(hub().lensBusy());
        EXPECT_EQ(hub().lensText(), "second");
    }
}

TEST_F(LensTest, APdfOfPicturesHasAPagePerReadablePictureAtItsSize) {
    // Pages take each picture's own resolution (144 dpi: half the pixels), else 72 dpi.
    const std::vector<std::string> paths{picture("1.png", 100, 50), garbage("2.png"),
                                         picture("3.png", 300, 60, 144), picture("4.png", 400, 70, 0),
                                         picture("5.png", 500, 80)};
    std::vector<CaptureItem> items;
    for (std::size_t i = 0; i < paths.size(); ++i)
        items.push_back(fileItem("P" + std::to_string(i), paths[i]));
    lens().makePDF(items);
    runAll();
    ASSERT_EQ(store().items().size(), 1u);
    const CaptureItem& made = store().items()[0];
    EXPECT_EQ(made.id, "PDF-1");
    EXPECT_EQ(made.source, "Tulo");
    EXPECT_EQ(made.kind, CaptureItem::Kind::file);
    EXPECT_EQ(made.title, Lens::pdfName(clock.now()));
    EXPECT_EQ(*made.path, scratch.file(made.title)); // beside the first picture
    // The unreadable second file leaves no blank page and the others keep their order. The stored
    // densities are slightly off (2835 dots per metre is 72.009 dpi), so whole sizes such as 100
    // by 50 depend on rounding along the way.
    EXPECT_EQ(pages(*made.path), (std::vector<QSizeF>{{100, 50}, {150, 30}, {400, 70}, {500, 80}}));
    EXPECT_EQ(hub().sheet(), std::vector<std::string>{"PDF-1"});
    EXPECT_EQ(hub().tab(), Tab::tray);
    EXPECT_EQ(hub().mood(), Mood::happy);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"complete"});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(scratch.file(".tulo-pdf-"))));
    // The PDF is written under a temporary name first, and none may be left behind. Those names
    // start with a dot, so QDir lists them only with the Hidden flag.
    EXPECT_EQ(
        QDir(QString::fromStdString(scratch.path())).entryList({".tulo-pdf-*"}, QDir::Hidden | QDir::Files),
        QStringList());
}

TEST_F(LensTest, ANewPdfNeverReplacesAFileOfItsName) {
    const std::string shot = picture("shot.png", 40, 30);
    const std::string name = Lens::pdfName(clock.now());
    std::ofstream(scratch.file(name)) << "mine";
    lens().makePDF(std::vector<std::string>{shot});
    // The clock stands still between the two calls, so both PDFs want the same name, which is
    // already taken by the file above.
    lens().makePDF(std::vector<std::string>{shot});
    runAll();
    // Drops the four characters of ".pdf", since the number goes in front of the suffix.
    const std::string stem = name.substr(0, name.size() - 4);
    ASSERT_EQ(store().items().size(), 2u);
    // The store lists the newest first: the second PDF, which found both the plain name and 2
    // taken, is at index 0.
    EXPECT_EQ(store().items()[0].path, scratch.file(stem + " 3.pdf"));
    EXPECT_EQ(store().items()[1].path, scratch.file(stem + " 2.pdf"));
    std::ifstream in(scratch.file(name));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
    EXPECT_EQ(pages(scratch.file(stem + " 2.pdf")).size(), 1u);
}

TEST_F(LensTest, WherePdfsGoWhenTheFolderCannotTakeThem) {
    // A picture reached through /proc/self/fd sits in a folder nobody can write to, root included.
    QFile shot(QString::fromStdString(picture("shot.png", 40, 30)));
    // The descriptor must stay open for the whole test, because the path below leads to the
    // picture only as long as it does.
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly));
    const std::string viaProc = "/proc/self/fd/" + std::to_string(shot.handle());
    lens().makePDF(std::vector<std::string>{viaProc});
    runAll();
    ASSERT_EQ(store().items().size(), 1u);
    EXPECT_EQ(*store().items()[0].path, store().capturesDir() + "/" + Lens::pdfName(clock.now()));

    // Neither there nor in the captures folder (a file stands in its place).
    ASSERT_TRUE(QDir(QString::fromStdString(store().capturesDir())).removeRecursively());
    // With a plain file at that path the folder can't be created again, whoever runs the test.
    std::ofstream(store().capturesDir()) << "x";
    lens().makePDF(std::vector<std::string>{viaProc});
    runAll();
    EXPECT_EQ(store().items().size(), 1u);
    EXPECT_EQ(shownTitle(), "Couldn't save the PDF");
    EXPECT_EQ(hub().alert()->detail, "");
}

TEST_F(LensTest, NothingReadableMakesNoPdfAndSaysNothing) {
    const std::string gone = picture("gone.png", 10, 10);
    std::remove(gone.c_str());
    // An item whose file has gone is dropped before anything is queued, as is the empty list
    // below.
    lens().makePDF(std::vector<CaptureItem>{fileItem("G", gone)});
    EXPECT_TRUE(work.empty());
    lens().makePDF(std::vector<std::string>{});
    EXPECT_TRUE(work.empty());
    // These files exist, so it takes decoding to find out that they are no pictures.
    lens().makePDF(std::vector<std::string>{garbage("a.png"), garbage("b.jpg")});
    runAll();
    EXPECT_TRUE(store().items().empty());
    EXPECT_FALSE(hub().alert());
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(LensTest, WorkThatStartsAfterTheLensIsGoneDoesNothing) {
    lens().read(fileItem("A", picture("a.png", 10, 10)));
    lens().makePDF(std::vector<std::string>{picture("b.png", 10, 10)});
    ASSERT_EQ(work.size(), 2u);
    // Both entries are still waiting and now have no Lens behind them, so each must find that out
    // before it uses anything of the Lens. The fakes and the store still exist, which lets the
    // checks below see that they were left alone.
    lensPtr.reset();
    runAll();
    EXPECT_TRUE(recognizer.seen.empty());
    EXPECT_TRUE(store().items().empty());
    EXPECT_EQ(QDir(QString::fromStdString(scratch.path())).entryList({"*.pdf"}, QDir::Files), QStringList());
}

} // namespace
