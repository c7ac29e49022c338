/*
 * Checks how the X11 clipboard reader turns another client's offer into one snapshot of text,
 * files or a picture. Each offer comes from a helper process, since the selection has to belong to
 * a different client, and it must be ready before the read begins. The read is asynchronous:
 * readNow starts it and runs the Qt event loop until the callback hands over the snapshot. The
 * cases cover which formats win, copies marked as secret, size caps, owners that stay silent and a
 * clipboard without an owner.
 */
#include "platform/x11/XcbClipboardReader.h"
#include "support/ClipOwnerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using platform::ClipboardSnapshot;
using platform::XcbClipboardReader;

namespace {

// Another app owning the clipboard for the life of the object.
class Owner : public testing_support::ClipOwnerProcess {
public:
    // Each argument describes one offered format: "UTF8_STRING=2+2" offers those literal bytes,
    // while "UTF8_STRING*300000" offers that many generated bytes, running a to z over and over.
    explicit Owner(const QStringList& args) : ClipOwnerProcess(QStringLiteral(TULO_CLIP_OWNER), args) {}
};

// Reads once and spins the event loop until the answer arrives (or 10 s pass).
std::optional<ClipboardSnapshot> readNow(XcbClipboardReader& reader, std::int64_t change = 1,
                                         std::vector<std::string> skip = {"org.nspasteboard.ConcealedType"}) {
    // Stays empty until the callback runs, so a nullopt result means no answer came in time. That
    // differs from an answer whose ok is false.
    std::optional<ClipboardSnapshot> got;
    reader.read(change, std::move(skip), [&](ClipboardSnapshot s) { got = std::move(s); });
    QElapsedTimer t;
    t.start();
    while (!got && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, so the short sleep keeps the wait
        // from using a whole core.
        QThread::msleep(2);
    }
    return got;
}

} // namespace

TEST(ClipboardReader, FileListsKeepLocalFilesInOrder) {
    const struct {
        const char* list;
        bool gnome;
        std::vector<std::string> files;
    } cases[] = {
        {"file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n", false, {"/tmp/a b.txt", "/tmp/c"}},
        {"# comment\nhttps://example.com/x\nfile:///tmp/only\n", false, {"/tmp/only"}},
        {"copy\nfile:///home/u/one\nfile:///home/u/two", true, {"/home/u/one", "/home/u/two"}},
        {"cut\nfile:///x", true, {"/x"}},
        {"file:///x", true, {}}, // the first line of the GNOME form is the verb, never a file
        {"", false, {}},
        {"not a url at all\nfile://host/share/f\n", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XcbClipboardReader::filesFrom(c.list, c.gnome), c.files) << c.list;
}

TEST(ClipboardReader, ReadsTextFilesAndPicturesOfAnotherApp) {
    XcbClipboardReader reader;
    {
        Owner owner({"UTF8_STRING=2+2", "TEXT=ignored"});
        ASSERT_TRUE(owner.ready());
        // The change number belongs to the caller and comes back in the snapshot, which lets an
        // answer be matched to its request.
        auto s = readNow(reader, 7);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->ok);
        EXPECT_EQ(s->change, 7);
        EXPECT_FALSE(s->marked);
        EXPECT_EQ(s->text, "2+2");
        EXPECT_TRUE(s->files.empty());
        EXPECT_TRUE(s->image.empty()); // text that is not blank: the picture is not asked for
    }
    {
        // Files and text are returned together, but the offered picture is left out when they are
        // present.
        Owner owner({"text/uri-list=file:///tmp/a.txt\r\n", "UTF8_STRING=a.txt", "image/png=PNGDATA"});
        ASSERT_TRUE(owner.ready());
        auto s = readNow(reader);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->files, std::vector<std::string>{"/tmp/a.txt"});
        EXPECT_EQ(s->text, "a.txt");
        EXPECT_TRUE(s->image.empty());
    }
    {
        // The text holds only blanks, so the picture is wanted after all. TIFF is offered first
        // and PNG still wins: the order of the offer does not decide.
        Owner owner({"UTF8_STRING= \n ", "image/tiff=TIFF", "image/png=PNG"});
        ASSERT_TRUE(owner.ready());
        auto s = readNow(reader);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->image, "PNG");
        EXPECT_EQ(s->imageType, "image/png");
    }
}

// A copy counts as marked when it offers a type from the skip list or when the password manager
// hint says secret. A hint too long to read also counts as marked, so doubt keeps the text unread;
// a hint of "public" lets it through.
TEST(ClipboardReader, MarkedAndSecretCopiesAreNotRead) {
    XcbClipboardReader reader;
    const struct {
        QStringList offer;
        bool marked;
    } cases[] = {
        {{"UTF8_STRING=hunter2", "org.nspasteboard.ConcealedType=1"}, true},
        {{"UTF8_STRING=hunter2", "x-kde-passwordManagerHint=secret"}, true},
        {{"UTF8_STRING=hunter2", "x-kde-passwordManagerHint*200"}, true}, // unreadable: over 64 bytes
        {{"UTF8_STRING=hello", "x-kde-passwordManagerHint=public"}, false},
    };
    for (const auto& c : cases) {
        Owner owner(c.offer);
        ASSERT_TRUE(owner.ready());
        auto s = readNow(reader);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->marked, c.marked) << c.offer.join(' ').toStdString();
        if (c.marked) {
            EXPECT_FALSE(s->text) << c.offer.join(' ').toStdString();
        }
    }
}

TEST(ClipboardReader, LargeTextArrivesOverIncrAndIsCut) {
    platform::ClipboardLimits limits;
    // The cap is 4194304 bytes, which puts the 300000-byte text below it and the 8000000-byte text
    // above it.
    limits.text = 4 * 1024 * 1024;
    XcbClipboardReader reader(limits);
    {
        Owner owner({"UTF8_STRING*300000"}); // over INCR, under the cap
        ASSERT_TRUE(owner.ready());
        auto s = readNow(reader);
        ASSERT_TRUE(s && s->text);
        EXPECT_EQ(s->text->size(), 300000u);
        EXPECT_FALSE(s->textCut);
        EXPECT_EQ(s->text->substr(0, 3), "abc");
        // The last byte shows that the chunks were joined in order with none lost: 299999 % 26 is
        // 11, so it must be 'l'.
        EXPECT_EQ((*s->text)[299999], static_cast<char>('a' + 299999 % 26));
    }
    {
        Owner owner({"UTF8_STRING*8000000"});
        ASSERT_TRUE(owner.ready());
        auto s = readNow(reader);
        ASSERT_TRUE(s && s->text);
        EXPECT_EQ(s->text->size(), limits.text);
        EXPECT_TRUE(s->textCut);
    }
    {
        platform::ClipboardLimits small;
        // Unlike text, which is cut at its cap, a picture of 5000 bytes against a cap of 1000 is
        // dropped whole, and the answer still counts as ok.
        small.image = 1000;
        XcbClipboardReader picky(small);
        Owner owner({"image/png*5000"}); // a picture over its cap is not taken
        ASSERT_TRUE(owner.ready());
        auto s = readNow(picky);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->ok);
        EXPECT_TRUE(s->image.empty());
    }
}

TEST(ClipboardReader, AnOwnerThatNeverAnswersIsGivenUp) {
    platform::ClipboardLimits limits;
    // Both limits lie far below the 10 s in readNow, so the answer comes from the reader giving up
    // and not from the test's own loop ending.
    limits.conversionMs = 300;
    limits.totalMs = 1000;
    XcbClipboardReader reader(limits);
    Owner owner({"--hang", "UTF8_STRING=never", "text/uri-list=file:///never"});
    ASSERT_TRUE(owner.ready());
    auto s = readNow(reader);
    ASSERT_TRUE(s); // an answer comes, with what could be read
    EXPECT_TRUE(s->ok);
    EXPECT_FALSE(s->text);
    EXPECT_TRUE(s->files.empty());
}

TEST(ClipboardReader, NobodyOwningTheClipboardGivesAnEmptyAnswer) {
    XcbClipboardReader reader;
    auto s = readNow(reader, 3);
    ASSERT_TRUE(s);
    // Here ok is false because there is no owner to ask; a silent owner, as in the test above,
    // still gives ok with empty contents.
    EXPECT_FALSE(s->ok);
    EXPECT_EQ(s->change, 3);
}
