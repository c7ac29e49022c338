// Tray items and desk records: derived values, the path-extension rule, and strict JSON.
#include "base/PathExtension.h"
#include "shell/CaptureItem.h"
#include "shell/IsoDate.h"
#include "shell/StoreJson.h"
#include "shell/Workspace.h"
#include "support/TestEnv.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using Kind = CaptureItem::Kind;

namespace {

// Pins down the derived values of tray items, the path-extension and date rules, and the JSON in
// which items and desks are stored. Most tests walk a table of cases; others write a record, read
// it back and compare, which holds writer and reader to the same form. Items and desks both keep
// their timestamps in the isodate form, and refused input shows up as an empty optional. at()
// dereferences the parse result unchecked, so it must be given a valid literal.
isodate::Time at(const char* iso) {
    return *isodate::parse(iso);
}

// Id, title and date are fixed so that the expected JSON can be spelled out. The last two members
// stay empty; a test that needs workspaceID or source sets them afterwards.
CaptureItem make(Kind kind, std::optional<std::string> path = {}, std::optional<std::string> link = {},
                 std::optional<std::string> text = {}) {
    return CaptureItem{"id-1", kind, "Title", path, link, text, at("2024-05-01T09:30:00Z"), {}, {}};
}

} // namespace

// The extension follows the last dot of the last path component and keeps its case. A trailing
// slash is skipped, so /tmp/dir.d/ gives d, but the dot of a parent directory does not count. A
// name with nothing but dots before its last dot, such as ..hidden, has no extension.
TEST(PathExtension, FollowsTheDesktopRule) {
    struct Case {
        const char* path;
        const char* ext;
    } cases[] = {
        {"/tmp/photo.PNG", "PNG"},
        {"/tmp/archive.tar.gz", "gz"},
        {"/home/u/.bashrc", ""},
        {"..hidden", ""},
        {"/tmp/notes.", ""},
        {"/tmp/README", ""},
        {"/tmp/dir.d/", "d"},
        {"/tmp/dir.d/file", ""},
        {"", ""},
        {"/", ""},
        {".a.b", "b"},
        {"x.y z", "y z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::pathExtension(c.path), c.ext) << c.path;
}

// A file's subtitle is its extension in capitals, unless the path is absent or the file is gone.
// An item without a path counts as existing, since there is nothing on disk to lose. A link shows
// its host without user information, port or IPv6 brackets, and falls back to "Link" when no valid
// host can be read, as in example.com/path, which lacks a scheme.
TEST(CaptureItem, DerivedValuesByKind) {
    testing_support::ScratchDir dir;
    const std::string pdf = dir.file("Report.pdf");
    const std::string plain = dir.file("Makefile");
    const std::string shot = dir.file("Shot.PNG");
    for (const auto& p : {pdf, plain, shot})
        testing_support::writeAll(p, "x");
    // Named but never written, so that exists() has a missing file to find.
    const std::string gone = dir.file("gone.txt");

    struct Case {
        // The three characters in the last text case are the joined emoji, the space, and the e
        // with its accent.
        CaptureItem item;
        const char* subtitle;
        const char* symbol;
        bool isImage, isPDF, exists;
    } cases[] = {
        {make(Kind::file, pdf), "PDF", "doc.richtext", false, true, true},
        {make(Kind::file, plain), "", "doc", false, false, true},
        {make(Kind::file), "File", "doc", false, false, true},
        {make(Kind::file, gone), "Moved or deleted", "doc", false, false, false},
        // An image extension in capitals makes an image, but the kind and symbol stay a file's.
        {make(Kind::file, shot), "PNG", "doc", true, false, true},
        {make(Kind::image), "Image", "photo", true, false, true},
        {make(Kind::image, pdf), "Image", "photo", true, true, true},
        {make(Kind::link, {}, "https://www.example.com/a/b?q=1"), "www.example.com", "link", false, false,
         true},
        {make(Kind::link, {}, "https://user:pw@Host.example:8080/x"), "Host.example", "link", false, false,
         true},
        {make(Kind::link, {}, "http://[::1]:80/"), "::1", "link", false, false, true},
        {make(Kind::link, {}, "example"), "Link", "link", false, false, true},
        {make(Kind::link, {}, "example.com/path"), "Link", "link", false, false, true},
        {make(Kind::link, {}, "mailto:someone@example.com"), "Link", "link", false, false, true},
        {make(Kind::link, {}, "https://exa mple.com"), "Link", "link", false, false, true},
        {make(Kind::link), "Link", "link", false, false, true},
        {make(Kind::text), "0 characters", "text.alignleft", false, false, true},
        {make(Kind::text, {}, {}, "a"), "1 characters", "text.alignleft", false, false, true},
        // User-perceived characters: a family emoji and "é" as e + combining accent are one each.
        {make(Kind::text, {}, {}, "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 e\xCC\x81"), "3 characters",
         "text.alignleft", false, false, true},
    };
    for (const auto& c : cases) {
        const std::string label = c.item.path.value_or(c.item.link.value_or(c.item.text.value_or("-")));
        EXPECT_EQ(c.item.subtitle(), c.subtitle) << label;
        EXPECT_EQ(c.item.symbol(), c.symbol) << label;
        EXPECT_EQ(c.item.isImage(), c.isImage) << label;
        EXPECT_EQ(c.item.isPDF(), c.isPDF) << label;
        EXPECT_EQ(c.item.exists(), c.exists) << label;
    }
}

TEST(CaptureItem, FileUrlEncodesThePath) {
    // Slashes separate components and stay as they are. The ü becomes its two UTF-8 bytes, %C3%BC,
    // and # must be escaped because it would otherwise start the URL's fragment.
    EXPECT_EQ(make(Kind::file, "/tmp/a b/ü#1.txt").fileURL(), "file:///tmp/a%20b/%C3%BC%231.txt");
    EXPECT_EQ(make(Kind::text).fileURL(), std::nullopt);
}

// The output is compared as exact text, so reordering members or writing null for an absent one
// fails here even though a JSON reader would accept it.
TEST(CaptureItem, WritesMembersInOrderAndLeavesOutAbsentOnes) {
    const CaptureItem bare = make(Kind::text);
    EXPECT_EQ(bare.toJson(),
              R"({"id":"id-1","kind":"text","title":"Title","createdAt":"2024-05-01T09:30:00Z"})");

    CaptureItem full = make(Kind::file, "/p", "l", "t");
    full.workspaceID = "desk";
    full.source = "Tulo";
    EXPECT_EQ(full.toJson(),
              R"({"id":"id-1","kind":"file","title":"Title","path":"/p","link":"l","text":"t",)"
              R"("createdAt":"2024-05-01T09:30:00Z","workspaceID":"desk","source":"Tulo"})");
    // fromJson returns an optional, so this comparison fails both when nothing reads and when a
    // member differs.
    EXPECT_EQ(CaptureItem::fromJson(full.toJson()), full);
    EXPECT_EQ(CaptureItem::fromJson(bare.toJson()), bare);
}

// The id, kind, title and createdAt members are required, and kinds are matched with their case.
// An optional member of the wrong type spoils the whole record instead of reading as absent. Dates
// must be strings with a T and whole seconds.
TEST(CaptureItem, ReadsStrictly) {
    struct Case {
        const char* json;
        bool reads;
    } cases[] = {
        {R"({"id":"a","kind":"link","title":"t","createdAt":"2024-05-01T09:30:00Z"})", true},
        // Null optionals read as absent; unknown members are ignored; an offset is accepted.
        {R"({"id":"a","kind":"link","title":"t","createdAt":"2024-05-01T11:30:00+02:00","path":null,"extra":[1]})",
         true},
        {R"({"id":"a","kind":"Link","title":"t","createdAt":"2024-05-01T09:30:00Z"})", false},
        {R"({"id":"a","kind":"folder","title":"t","createdAt":"2024-05-01T09:30:00Z"})", false},
        {R"({"kind":"link","title":"t","createdAt":"2024-05-01T09:30:00Z"})", false},
        {R"({"id":"a","kind":"link","createdAt":"2024-05-01T09:30:00Z"})", false},
        {R"({"id":"a","kind":"link","title":"t"})", false},
        {R"({"id":7,"kind":"link","title":"t","createdAt":"2024-05-01T09:30:00Z"})", false},
        {R"({"id":"a","kind":"link","title":"t","createdAt":"2024-05-01T09:30:00Z","path":5})", false},
        {R"({"id":"a","kind":"link","title":"t","createdAt":"2024-05-01T09:30:00Z","source":false})", false},
        {R"({"id":"a","kind":"link","title":"t","createdAt":"2024-05-01T09:30:00.5Z"})", false},
        {R"({"id":"a","kind":"link","title":"t","createdAt":"2024-05-01 09:30:00Z"})", false},
        {R"({"id":"a","kind":"link","title":"t","createdAt":1714555800})", false},
        {R"(["id","a"])", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureItem::fromJson(c.json).has_value(), c.reads) << c.json;
    // Index 1 is the case with an offset, so the table's order matters here: 11:30 at +02:00 is
    // 09:30 UTC.
    const auto offset = CaptureItem::fromJson(cases[1].json);
    EXPECT_EQ(offset->createdAt, at("2024-05-01T09:30:00Z"));
}

TEST(IsoDate, WholeSecondsInUtcAndOnlyRealDays) {
    using namespace std::chrono;
    // The 999 milliseconds must be cut off; rounding up would carry this into 1 March.
    const isodate::Time t =
        sys_days{2024y / 2 / 29} + hours{23} + minutes{59} + seconds{59} + milliseconds{999};
    EXPECT_EQ(isodate::format(t), "2024-02-29T23:59:59Z");
    // Before 1970 the cut still goes towards the earlier second. Truncating towards zero would
    // turn -1 ms into 1970-01-01T00:00:00Z.
    EXPECT_EQ(isodate::format(isodate::Time{} - milliseconds{1}), "1969-12-31T23:59:59Z");
    EXPECT_EQ(isodate::format(isodate::from(base::WallTime{} + nanoseconds{999})), "1970-01-01T00:00:00Z");
    // One case per rule: a day that 2023 lacks, month 13, hour 24, second 60, a small z, an offset
    // without its colon, no zone at all, and a signed year.
    for (const char* bad :
         {"2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z", "2024-01-01T24:00:00Z", "2024-01-01T00:00:60Z",
          "2024-01-01T00:00:00z", "2024-01-01T00:00:00+0200", "2024-01-01T00:00:00", "+2024-01-01T00:00:00Z"})
        EXPECT_EQ(isodate::parse(bad), std::nullopt) << bad;
    // A negative offset is added to reach UTC: 00:30 plus 1:15 is 01:45.
    EXPECT_EQ(isodate::parse("2024-01-01T00:30:00-01:15"), isodate::parse("2024-01-01T01:45:00Z"));
}

TEST(IsoDate, ReadsAndWritesEveryYearOfTheStoredForm) {
    using namespace std::chrono;
    // Past the clock's nanosecond range (1677-09-21 to 2262-04-11) up to the form's own ends.
    struct Case {
        const char* text;
        const char* utc; // nullptr: does not read
    };
    // The range applies to the moment in UTC, not to the text as written: 00:59 at +00:59 is
    // exactly the first second and reads, while 00:00 at +00:01 falls a minute before it and does
    // not.
    const Case cases[] = {
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:59:00+00:59", "0001-01-01T00:00:00Z"},
        {"1600-02-29T12:00:00Z", "1600-02-29T12:00:00Z"},
        {"1677-09-21T00:12:43Z", "1677-09-21T00:12:43Z"},
        {"2262-04-11T23:47:17Z", "2262-04-11T23:47:17Z"},
        {"2400-02-29T00:00:00Z", "2400-02-29T00:00:00Z"},
        {"9999-12-31T22:59:59-01:00", "9999-12-31T23:59:59Z"},
        {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z"},
        // Year 0000, or an offset that carries the moment past either end, has no stored form.
        {"0000-12-31T23:59:59Z", nullptr},
        {"0001-01-01T00:00:00+00:01", nullptr},
        {"9999-12-31T23:59:59-00:01", nullptr},
        {"1900-02-29T00:00:00Z", nullptr},
    };
    for (const auto& c : cases) {
        const auto t = isodate::parse(c.text);
        if (!c.utc) {
            EXPECT_EQ(t, std::nullopt) << c.text;
            continue;
        }
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(isodate::format(*t), c.utc);
        // The written form is always UTC, so an input with an offset comes back as different text
        // but must be the same moment.
        EXPECT_EQ(isodate::parse(isodate::format(*t)), t) << c.text;
    }
    // 9999 years of 365 days are 3649635 days, and 2424 leap days make 3652059. That reaches the
    // start of year 10000, so one second less is the last second that can be stored.
    EXPECT_EQ(*isodate::parse("0001-01-01T00:00:00Z") + days{3652059} - seconds{1},
              *isodate::parse("9999-12-31T23:59:59Z"));
    // What cannot be written as it is goes to the nearer end, so the file still reads.
    EXPECT_EQ(isodate::format(isodate::earliest() - days{1}), "0001-01-01T00:00:00Z");
    // Clamping happens in format(); the time itself can lie outside the stored range.
    EXPECT_EQ(isodate::format(isodate::latest() + days{400}), "9999-12-31T23:59:59Z");

    // A record dated at either end reads and writes back as it was.
    const std::string json = R"({"id":"a","kind":"text","title":"t","createdAt":"0001-01-01T00:00:00Z"})";
    ASSERT_TRUE(CaptureItem::fromJson(json));
    EXPECT_EQ(CaptureItem::fromJson(json)->toJson(), json);
    const std::string desk = R"({"id":"w","name":"n","createdAt":"1492-10-12T00:00:00Z","updatedAt":)"
                             R"("9999-12-31T23:59:59Z","apps":[],"tabs":[],"schemaVersion":1})";
    ASSERT_TRUE(Workspace::fromJson(desk));
    // 1492 and 9999 both lie outside the clock's nanosecond range, so desk dates must not pass
    // through that clock on the way in or out.
    EXPECT_EQ(Workspace::fromJson(desk)->toJson(), desk);
}

TEST(Workspace, RoundTripsInMemberOrder) {
    const Workspace desk{
        "w1",
        "Writing",
        at("2024-05-01T09:30:00Z"),
        at("2024-05-02T10:00:00Z"),
        {AppRecord{"org.gnome.TextEditor", "Text Editor", {WindowRecord{10, 20.5, 800, 600, "notes"}}}},
        {TabRecord{"org.mozilla.firefox", "https://example.com/", "Example"}},
        1};
    // Frame numbers are written as floating point even when whole, so 10 becomes 10.0, whereas
    // schemaVersion stays a plain integer.
    EXPECT_EQ(
        desk.toJson(),
        R"({"id":"w1","name":"Writing","createdAt":"2024-05-01T09:30:00Z","updatedAt":"2024-05-02T10:00:00Z",)"
        R"("apps":[{"bundleID":"org.gnome.TextEditor","name":"Text Editor","windows":[{"x":10.0,"y":20.5,)"
        R"("w":800.0,"h":600.0,"title":"notes"}]}],"tabs":[{"browser":"org.mozilla.firefox",)"
        R"("url":"https://example.com/","title":"Example"}],"schemaVersion":1})");
    EXPECT_EQ(Workspace::fromJson(desk.toJson()), desk);
    // Equal desks must hash alike, including one that has been through JSON.
    EXPECT_EQ(std::hash<Workspace>()(desk), std::hash<Workspace>()(*Workspace::fromJson(desk.toJson())));
}

TEST(Workspace, ReadsStrictly) {
    const char* good =
        R"({"id":"w","name":"n","createdAt":"2024-05-01T09:30:00Z","updatedAt":"2024-05-01T09:30:00Z",
        "apps":[{"bundleID":"b","name":"a","windows":[{"x":1,"y":2,"w":3,"h":4,"title":"t"}]}],"tabs":[],"schemaVersion":1})";
    // The unspoiled text has to read first; otherwise the refusals below could have some other
    // cause than the spoiled member.
    ASSERT_TRUE(Workspace::fromJson(good));
    // Each case removes or spoils one member of the good desk.
    const std::pair<const char*, const char*> spoils[] = {
        {R"(,"schemaVersion":1)", ""},
        {R"("schemaVersion":1)", R"("schemaVersion":"1")"},
        {R"("schemaVersion":1)", R"("schemaVersion":1.5)"},
        {R"("tabs":[])", R"("tabs":[{"browser":"b","url":"u"}])"},
        {R"("tabs":[])", R"("tabs":null)"},
        {R"("x":1)", R"("x":"1")"},
        {R"(,"title":"t")", ""},
        {R"("bundleID":"b",)", ""},
        {R"("updatedAt":"2024-05-01T09:30:00Z")", R"("updatedAt":null)"},
    };
    for (const auto& [from, to] : spoils) {
        std::string text = good;
        // Replaces the first match. The assertion catches a pattern that no longer occurs in the
        // good text, which would leave the desk unspoiled.
        const auto pos = text.find(from);
        ASSERT_NE(pos, std::string::npos) << from;
        text.replace(pos, std::strlen(from), to);
        EXPECT_FALSE(Workspace::fromJson(text)) << text;
    }
}

TEST(Workspace, NonFiniteFramesStayReadable) {
    // JSON has no notation for NaN or infinity, and the strict reader refuses such words. The
    // writer therefore has to put a number in their place, or one bad frame would make the whole
    // desk unreadable.
    Workspace desk{"w", "n", {}, {}, {AppRecord{"b", "a", {WindowRecord{NAN, INFINITY, 3, 4, "t"}}}}, {}, 1};
    const auto back = Workspace::fromJson(desk.toJson());
    ASSERT_TRUE(back);
    // Both replaced values read back as zero, while the finite width and height are not in
    // question here.
    EXPECT_EQ(back->apps[0].windows[0].x, 0.0);
    EXPECT_EQ(back->apps[0].windows[0].y, 0.0);
}

// The syntax is tested through CaptureItem, so a fault even inside an ignored member such as extra
// must refuse the whole item.
TEST(StoreJson, ReadsExactlyJson) {
    // Each text is one tray item; the bare item around the variations reads.
    const auto item = [](std::string_view extra) {
        // The extra text goes in before the closing brace and brings its own leading comma. Text
        // that belongs after the object is appended to the result instead.
        return std::string(R"({"id":"a","kind":"text","title":"t","createdAt":"2024-05-01T09:30:00Z")") +
               std::string(extra) + "}";
    };
    struct Case {
        std::string json;
        std::optional<std::string> text; // the "text" member read, or nullopt when nothing reads
    } cases[] = {
        {item(R"(,"text":"a\"b\\c\/d\n\t\u00e9\ud83d\ude00")"), "a\"b\\c/d\n\t\u00e9\U0001F600"},
        {item(R"(,"text":"café")"), "café"},
        {item(R"( , "text" : "spaced" )") + " \n\t\r", "spaced"},
        {item(R"(,"extra":{"n":[1,-0.5e+3,true,false,null,{"x":[]}]},"text":"x")"), "x"},
        {item(R"(,"text":"x","text":"last")"), "last"}, // the last of a repeated member counts
        {item(R"(,"text":"\ud83d")"), std::nullopt},    // a lone surrogate
        {item(R"(,"text":"\ude00")"), std::nullopt},
        {item(R"(,"text":"\u12g4")"), std::nullopt},
        {item(R"(,"text":"\x")"), std::nullopt},
        {item(",\"text\":\"a\tb\""), std::nullopt},         // a raw tab inside a string
        {item(",\"text\":\"\xFF\""), std::nullopt},         // not UTF-8
        {item(",\"text\":\"\xED\xA0\x80\""), std::nullopt}, // an encoded surrogate
        {item(R"(,"extra":01)"), std::nullopt},
        {item(R"(,"extra":1.)"), std::nullopt},
        {item(R"(,"extra":.5)"), std::nullopt},
        {item(R"(,"extra":+1)"), std::nullopt},
        {item(R"(,"extra":[1,])"), std::nullopt},
        {item(R"(,"extra":tru)"), std::nullopt},
        {item(R"(,"extra":NaN)"), std::nullopt},
        {item(","), std::nullopt},
        {item("") + " x", std::nullopt},
        {item("") + "}", std::nullopt},
        // 512 levels with the item's own object read; one more, or a great many, do not.
        {item(R"(,"extra":)" + std::string(511, '[') + std::string(511, ']') + R"(,"text":"deep")"), "deep"},
        {item(R"(,"extra":)" + std::string(512, '[') + std::string(512, ']') + R"(,"text":"deep")"),
         std::nullopt},
        {item(R"(,"extra":)") + std::string(600, '[') + std::string(600, ']'), std::nullopt},
        {item(R"(,"extra":)") + std::string(80000, '['), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = CaptureItem::fromJson(c.json);
        // An empty expectation means that the item as a whole is refused, not that it reads
        // without its text.
        if (!c.text) {
            EXPECT_FALSE(read) << c.json;
            continue;
        }
        ASSERT_TRUE(read) << c.json;
        EXPECT_EQ(read->text, c.text) << c.json;
    }
}

// The expected text at the end shows the choices made in writing, and the values above it are
// picked to bring out one of them apiece.
TEST(StoreJson, WritesEscapesAndNumbersThatReadBack) {
    storejson::Writer out(false);
    out.beginArray();
    out.value(std::string_view("q\"\\\n\x01\x7f\u00e9"));
    // A byte that is not UTF-8 is replaced by U+FFFD, the bytes EF BF BD. Written raw, it would
    // make the output unreadable for the strict reader.
    out.value(std::string_view("bad \xFF"));
    // The .0 is kept so that a whole floating-point value can be told from an integer.
    out.value(1280.0);
    out.value(0.1);
    out.value(-2.5e-7);
    // The explicit type selects the integer form, which is written without a fraction.
    out.value(std::int64_t{-42});
    out.endArray();
    // take() comes after endArray(), since the closing bracket is part of the expected text.
    EXPECT_EQ(out.take(), "[\"q\\\"\\\\\\n\\u0001\x7f\u00e9\",\"bad \xEF\xBF\xBD\",1280.0,0.1,-2.5e-07,-42]");
}
