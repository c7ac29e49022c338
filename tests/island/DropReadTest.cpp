// Reading a drag into drop items: which type wins for the island and for a chip, what becomes a
// file or a URL, the bounds that refuse a drop, and the copy out of real QMimeData.
#include "island/DropRead.h"

#include "island/DropTarget.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>

using services::DropItem;
using Kind = services::DropItem::Kind;

namespace {

// Shorthands for expected items. Files and URLs carry everything in their value, so the bytes stay
// empty.
DropItem file(std::string url) {
    return {Kind::file, std::move(url), {}};
}
DropItem url(std::string u) {
    return {Kind::url, std::move(u), {}};
}

// Writes each unit with its low byte first, the order mozUrls() reads. For example é, 0x00E9,
// becomes E9 00. A character outside the basic plane is two units and gives four bytes.
std::string utf16(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xff));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// A map keeps its keys sorted, so the types are always offered alphabetically. The winner in the
// tests below can therefore not be due to the order in which a case lists them.
DropRead::Offer offer(std::map<std::string, std::string> data) {
    DropRead::Offer o;
    for (const auto& [type, bytes] : data)
        o.types.push_back(type);
    // The map is captured by copy because the offer outlives this call's argument. at() throws for
    // a type that was not offered, so a reader asking for one would fail the test.
    o.data = [data](const std::string& type) -> std::optional<std::string> { return data.at(type); };
    return o;
}

// Turns items into one line for comparing. A picture shows its type and byte count, as in "image
// image/png (100 bytes)".
std::string describe(const std::vector<DropItem>& items) {
    std::string s;
    for (const auto& i : items) {
        // Indexed by the enum's value, so the names must stay in the order in which Kind declares
        // them.
        static const char* names[] = {"file", "url", "image", "text"};
        s += std::string(s.empty() ? "" : " | ") + names[int(i.kind)] + " " + i.value;
        if (!i.bytes.empty()) s += " (" + std::to_string(i.bytes.size()) + " bytes)";
    }
    return s;
}

TEST(DropRead, AddressesBecomeFilesOrUrls) {
    struct Case {
        const char* address;
        std::optional<DropItem> item;
    };
    const std::vector<Case> cases{
        {"file:///home/me/a%20b.txt", file("file:///home/me/a%20b.txt")},
        {"file://localhost/home/me/x", file("file:///home/me/x")},
        {"FILE://LocalHost/tmp/y", file("file:///tmp/y")},
        {"file:/tmp/z", file("file:///tmp/z")},
        {"file://fileserver/share/doc.txt", std::nullopt}, // another machine's file is never a file here
        {"file://", std::nullopt},
        {"https://example.com/a?b=c", url("https://example.com/a?b=c")},
        {"mailto:me@example.com", url("mailto:me@example.com")},
        {"javascript:alert(1)", url("javascript:alert(1)")}, // kept as text of a link, never run
        {"  https://example.com/  ", url("https://example.com/")},
        {"example.com/no-scheme", std::nullopt},
        {"1http://bad-scheme", std::nullopt},
        {"", std::nullopt},
        {"https://example.com/\xff", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropRead::fromAddress(c.address), c.item) << c.address;
}

TEST(DropRead, UriListsAndMozUrls) {
    // Lines may end in CRLF or in LF alone. Comments and blank lines are skipped, so five lines
    // leave two addresses.
    EXPECT_EQ(DropRead::uriList("# comment\r\nfile:///a\r\n\r\nhttps://b/\n"),
              (std::vector<std::string>{"file:///a", "https://b/"}));
    EXPECT_TRUE(DropRead::uriList("").empty());
    // Address and title pairs, in UTF-16; a title is never taken as an address.
    EXPECT_EQ(DropRead::mozUrls(utf16(u"https://example.com/\nExample — page\nhttps://x.org/\u00e9\nT")),
              (std::vector<std::string>{"https://example.com/", "https://x.org/é"}));
    // The emoji is a surrogate pair in UTF-16. Its two units have to be joined into one character
    // before it is written as UTF-8.
    EXPECT_EQ(DropRead::mozUrls(utf16(u"https://a/\U0001F600\n")), (std::vector<std::string>{"https://a/😀"}));
    // The length is given because the text contains a zero byte. Three bytes hold one whole unit,
    // h, and half of another.
    EXPECT_EQ(DropRead::mozUrls(std::string("h\0t", 3)).size(), 1u) << "an odd byte at the end is dropped";
}

// read() goes through the types in its own order of preference and moves on when one gives no
// item.
TEST(DropRead, TheFirstTypeThatGivesSomethingWinsPerTarget) {
    const std::string png(100, 'p');
    struct Case {
        const char* name;
        std::map<std::string, std::string> offered;
        DropRead::Target target;
        std::string items;
    };
    using T = DropRead::Target;
    // In the first case text/plain is offered before text/uri-list, and the list still wins. The
    // stray byte becomes U+FFFD, which is EF BF BD in UTF-8. That literal is split because "\xffb"
    // would be read as one longer hex escape.
    const std::vector<Case> cases{
        {"files and a link from a file manager",
         {{"text/uri-list", "file:///a\nhttps://b/\n"}, {"text/plain", "a"}},
         T::island,
         "file file:///a | url https://b/"},
        {"a browser's link before its text",
         {{"text/x-moz-url", utf16(u"https://m/\nTitle")}, {"text/plain", "t"}},
         T::island,
         "url https://m/"},
        {"a picture before text on the island",
         {{"image/png", png}, {"text/plain", "caption"}},
         T::island,
         "image image/png (100 bytes)"},
        {"JPEG only", {{"image/jpeg", "jj"}}, T::island, "image image/jpeg (2 bytes)"},
        {"a chip never takes a picture: its text instead",
         {{"image/png", png}, {"text/plain", "caption"}},
         T::chip,
         "text caption"},
        {"a picture alone on a chip gives nothing", {{"image/png", png}}, T::chip, ""},
        {"UTF-8 text before plain text",
         {{"text/plain;charset=utf-8", "ü"}, {"text/plain", "u"}},
         T::chip,
         "text ü"},
        {"an empty URI list falls through to text",
         {{"text/uri-list", "# nothing\n"}, {"text/plain", "x"}},
         T::island,
         "text x"},
        {"a remote file falls through to text",
         {{"text/uri-list", "file://nas/a\n"}, {"text/plain", "x"}},
         T::island,
         "text x"},
        {"a stray byte in text is replaced",
         {{"text/plain", "a\xff"
                         "b"}},
         T::island,
         "text a\xEF\xBF\xBD"
         "b"},
        {"types the target does not take", {{"application/octet-stream", "x"}}, T::island, ""},
    };
    for (const auto& c : cases) {
        const DropRead::Result r = DropRead::read(offer(c.offered), c.target);
        // Finding nothing to take is not a refusal: the result is then empty with refused unset.
        // Only a bound that is passed sets it.
        EXPECT_FALSE(r.refused) << c.name;
        EXPECT_EQ(describe(r.items), c.items) << c.name;
    }
}

TEST(DropRead, OverItsBoundRefusesTheWholeDrop) {
    // Small bounds let each case sit right at a limit or just past it without large data.
    DropRead::Limits small;
    small.urls = 3;
    small.uriListBytes = 64;
    small.textBytes = 8;
    small.imageBytes = 16;
    struct Case {
        const char* name;
        std::map<std::string, std::string> offered;
        bool refused;
    };
    // Four short links take 44 bytes, under the 64 allowed, so only their number refuses them. The
    // single long link takes 8 + 60 + 1 = 69 bytes. The browser's link is over the same bound
    // because each character counts two bytes in UTF-16. Exactly at a bound still passes, as with
    // eight bytes of text.
    const std::vector<Case> cases{
        {"three links", {{"text/uri-list", "https://a/\nhttps://b/\nhttps://c/\n"}}, false},
        {"four links", {{"text/uri-list", "https://a/\nhttps://b/\nhttps://c/\nhttps://d/\n"}}, true},
        {"a URI list over its bytes", {{"text/uri-list", "https://" + std::string(60, 'a') + "/"}}, true},
        {"a browser's links over their bytes",
         {{"text/x-moz-url", utf16(u"https://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/")}},
         true},
        {"eight bytes of text", {{"text/plain", "12345678"}}, false},
        {"nine bytes of text", {{"text/plain", "123456789"}}, true},
        {"a picture at its bound", {{"image/png", std::string(16, 'p')}}, false},
        {"a picture over it", {{"image/png", std::string(17, 'p')}}, true},
        // Over the bound in the winning type: the text behind it is not taken instead.
        {"too many links with text behind",
         {{"text/uri-list", "a:1\na:2\na:3\na:4\n"}, {"text/plain", "x"}},
         true},
    };
    for (const auto& c : cases) {
        const DropRead::Result r = DropRead::read(offer(c.offered), DropRead::Target::island, small);
        EXPECT_EQ(r.refused, c.refused) << c.name;
        if (c.refused) {
            EXPECT_TRUE(r.items.empty()) << c.name;
        }
    }
    // The real bounds: 500 addresses pass, 501 refuse.
    std::string list;
    for (int i = 0; i < 500; ++i)
        list += "file:///tmp/f" + std::to_string(i) + "\n";
    EXPECT_EQ(DropRead::read(offer({{"text/uri-list", list}}), DropRead::Target::island).items.size(), 500u);
    list += "file:///tmp/one-more\n";
    EXPECT_TRUE(DropRead::read(offer({{"text/uri-list", list}}), DropRead::Target::island).refused);
}

// takes() sees no data, so it can answer while a drag is still moving. One usable type in the list
// is enough, whatever stands beside it, and a picture alone counts for the island but not for a
// chip.
TEST(DropRead, TakesDecidesFromTheTypesAlone) {
    using T = DropRead::Target;
    EXPECT_TRUE(DropRead::takes({"image/png"}, T::island));
    EXPECT_FALSE(DropRead::takes({"image/png"}, T::chip));
    EXPECT_FALSE(DropRead::takes({"application/x-qt-image"}, T::chip));
    EXPECT_TRUE(DropRead::takes({"x-special/gnome-copied-files", "text/uri-list"}, T::chip));
    EXPECT_FALSE(DropRead::takes({}, T::island));
}

TEST(DropTargetCopy, ReadsRealMimeData) {
    QMimeData files;
    files.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl(QStringLiteral("https://example.com/"))});
    // The text is offered next to the URLs and must not show up in the result, because the URI
    // list wins.
    files.setText(QStringLiteral("ignored"));
    EXPECT_EQ(describe(DropTarget::copy(files, DropRead::Target::island).items),
              "file file:///tmp/a%20b.txt | url https://example.com/");

    // A picture object of the app's own drag is encoded as PNG for the island; a chip refuses it.
    QMimeData picture;
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::green);
    // setImageData() stores an image object and no PNG bytes, so the copy has to encode it before
    // there is anything to hand on.
    picture.setImageData(image);
    const auto r = DropTarget::copy(picture, DropRead::Target::island);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].kind, Kind::image);
    QImage back;
    ASSERT_TRUE(back.loadFromData(QByteArray::fromStdString(r.items[0].bytes), "PNG"));
    // The sides differ, so a picture that came back with width and height swapped would be
    // noticed.
    EXPECT_EQ(back.size(), QSize(4, 3));
    EXPECT_TRUE(DropTarget::copy(picture, DropRead::Target::chip).items.empty());

    // One too large to take is refused before it is encoded.
    DropRead::Limits tiny;
    // The raw pixels alone take 4 × 3 × 4 = 48 bytes, well over this bound.
    tiny.imageBytes = 16;
    EXPECT_TRUE(DropTarget::copy(picture, DropRead::Target::island, tiny).refused);

    QMimeData words;
    // The é takes two bytes in UTF-8, so this also checks that the text is passed on in that
    // encoding.
    words.setText(QStringLiteral("héllo"));
    EXPECT_EQ(describe(DropTarget::copy(words, DropRead::Target::chip).items), "text héllo");
}

} // namespace
