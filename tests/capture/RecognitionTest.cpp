// The real engines: Tesseract on pictures drawn here, Poppler on PDFs written here.
#include "capture/Lens.h"
#include "island/HubFixture.h"
#include "platform/x11/PopplerPdfReader.h"
#include "platform/x11/ReadingModule.h"
#include "platform/x11/TesseractRecognizer.h"
#include "shell/Store.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Draws each string on its own baseline, at 110, 220 and so on, so the default height of 300 holds
// two lines. The font size is in pixels, which keeps the glyphs the same whatever the screen's
// resolution.
QImage lines(const QStringList& text, QColor ink, QColor paper, QSize size = {1200, 300}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(paper);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(56);
    p.setFont(font);
    p.setPen(ink);
    for (int i = 0; i < text.size(); ++i)
        p.drawText(60, 110 + i * 110, text[i]);
    return image;
}

TEST(Recognition, TwoLinesComeBackInOrderDarkOnLightAndLightOnDark) {
    platform::TesseractRecognizer tesseract;
    const struct {
        const char* label;
        QColor ink, paper;
    } cases[] = {{"dark on light", Qt::black, Qt::white},
                 {"light on dark", QColor(240, 240, 240), QColor(20, 24, 30)}};
    for (const auto& c : cases) {
        const auto text =
            tesseract.recognize(lines({"Quick brown fox", "jumps over 42 dogs"}, c.ink, c.paper), 0);
        ASSERT_TRUE(text) << c.label;
        EXPECT_EQ(*text, "Quick brown fox\njumps over 42 dogs") << c.label;
    }
    // An empty string means the picture was read and had no text; nullopt means there was nothing
    // to read, as with the null image.
    QImage blank(400, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(tesseract.recognize(blank, 72), "");
    EXPECT_EQ(tesseract.recognize(QImage(), 72), std::nullopt);
}

TEST(Recognition, PicturesArePreparedAsDarkOnLightGrey) {
    QImage dark(4, 4, QImage::Format_RGB32);
    dark.fill(QColor(10, 10, 10));
    // One white pixel on fifteen dark ones stands for light ink. The ground is the larger part, so
    // the picture counts as light on dark and is inverted: grey 10 becomes about 245 and white
    // about 0.
    dark.setPixelColor(0, 0, Qt::white);
    const QImage darkPrepared = platform::TesseractRecognizer::prepare(dark);
    EXPECT_EQ(darkPrepared.format(), QImage::Format_Grayscale8);
    EXPECT_GT(qGray(darkPrepared.pixel(1, 1)), 200); // the ground became light
    EXPECT_LT(qGray(darkPrepared.pixel(0, 0)), 50);  // the ink dark

    QImage clear(4, 4, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha. If the alpha were simply dropped, the ground would
    // turn black and the picture would be inverted, so it has to be laid on white first.
    clear.fill(Qt::transparent);
    clear.setPixelColor(0, 0, Qt::black);
    const QImage clearPrepared = platform::TesseractRecognizer::prepare(clear);
    EXPECT_EQ(qGray(clearPrepared.pixel(1, 1)), 255); // composed on white, not inverted
    EXPECT_EQ(qGray(clearPrepared.pixel(0, 0)), 0);
}

// Joins the real engines to a Lens whose two posting functions both run their work at once, so
// nothing has to be drained. The Lens is declared last because its initialiser uses the members
// above it. The id maker is left empty, since these tests only extract text and write PDFs and
// never add an item to the store.
class RealLensTest : public testing_support::HubFixture {
protected:
    testing_support::ScratchDir scratch;
    Store store{scratch.path() + "/data", clock};
    platform::TesseractRecognizer recognizer;
    platform::PopplerPdfReader pdf;
    Lens lens{Lens::Deps{hub(),
                         [this]() -> Store& { return store; },
                         recognizer,
                         pdf,
                         sounds,
                         clock,
                         [](Lens::Work w) { w(); },
                         [](Lens::Work w) { w(); },
                         {}}};
};

TEST_F(RealLensTest, APdfsTextLayerIsReadPageByPage) {
    const std::string path = scratch.file("text.pdf");
    {
        // The inner block matters: the painter is destroyed first, then the writer, and only then
        // is the PDF complete on disk and ready to be read.
        QPdfWriter writer(QString::fromStdString(path));
        QPainter p(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(20);
        p.setFont(font);
        p.drawText(QPointF(500, 800), QStringLiteral("Quarterly report"));
        writer.newPage();
        p.drawText(QPointF(500, 800), QStringLiteral("Second page"));
    }
    const auto text = lens.pdfText(path);
    ASSERT_TRUE(text);
    // Pages are joined by a line break, and whatever whitespace Poppler leaves at the ends is
    // trimmed by the Lens.
    EXPECT_EQ(*text, "Quarterly report\nSecond page");
    // A file that can't be opened gives nullopt, which differs from the empty string of a PDF
    // without text.
    EXPECT_EQ(pdf.text(scratch.file("missing.pdf"), 100), std::nullopt);
}

TEST_F(RealLensTest, AScannedPdfIsReadFromItsFirstPageOnly) {
    const std::vector<QImage> pages{lines({"Page one here"}, Qt::black, Qt::white),
                                    lines({"Page two here"}, Qt::black, Qt::white),
                                    lines({"Page three here"}, Qt::black, Qt::white)};
    const std::string path = scratch.file("scan.pdf");
    // The pages hold pictures alone, so the file has no text layer and pdfText has to go through
    // the recognizer.
    ASSERT_TRUE(Lens::writePDF(pages, path));
    // The page is scaled to fit inside the box with its shape kept. At 1200 by 300 the width
    // allows a factor of 1.33 and the height 6.67; the smaller one wins and gives 1600 by about
    // 400.
    const auto first = pdf.firstPage(path, QSizeF(1600, 2000));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 1600); // a wide page fits the width
    EXPECT_EQ(lens.pdfText(path), "Page one here");
}

// The app reaches both engines through a module opened on first use.
TEST(ReadingModule, OpensOnFirstUseAndReadsAsTheEnginesDo) {
    testing_support::ScratchDir scratch;
    const std::string pdfPath = scratch.file("scan.pdf");
    ASSERT_TRUE(Lens::writePDF({lines({"Page one here"}, Qt::black, Qt::white)}, pdfPath));

    // The paths are tried in order. The first doesn't exist, so this also covers moving on to the
    // next one; the second is supplied by the build.
    platform::ReadingModule module({scratch.file("nowhere.so"), TULO_READING_MODULE_PATH});
    platform::LoadedTextRecognizer recognizer(module);
    platform::LoadedPdfReader pdf(module);
    // Creating the module and both wrappers opens nothing yet; the first call to recognize does.
    EXPECT_FALSE(module.loaded());
    EXPECT_EQ(recognizer.recognize(lines({"Quick brown fox"}, Qt::black, Qt::white), 0), "Quick brown fox");
    EXPECT_TRUE(module.loaded());
    const auto page = pdf.firstPage(pdfPath, QSizeF(1600, 2000));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width(), 1600);
    // The scan opens but has no text layer, so the answer is an empty string, while the missing
    // file below gives nullopt.
    EXPECT_EQ(pdf.text(pdfPath, 100), "");
    EXPECT_EQ(pdf.text(scratch.file("missing.pdf"), 100), std::nullopt);
}

TEST(ReadingModule, AModuleThatDoesNotLoadReadsNothing) {
    testing_support::ScratchDir scratch;
    const std::string notAModule = scratch.file("fake.so");
    {
        // The block closes the file, so its bytes are written before the module tries to load it.
        QFile f(QString::fromStdString(notAModule));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    // One path has no file and the other has a file that is no library; neither may stop the
    // program.
    platform::ReadingModule module({scratch.file("nowhere.so"), notAModule});
    platform::LoadedTextRecognizer recognizer(module);
    platform::LoadedPdfReader pdf(module);
    // Without a module each wrapper answers nullopt, the same as for input that can't be read, so
    // callers need no separate case for it.
    EXPECT_EQ(recognizer.recognize(lines({"Quick brown fox"}, Qt::black, Qt::white), 0), std::nullopt);
    EXPECT_EQ(pdf.text(notAModule, 100), std::nullopt);
    EXPECT_EQ(pdf.firstPage(notAModule, QSizeF(100, 100)), std::nullopt);
    EXPECT_FALSE(module.loaded());
}

} // namespace
