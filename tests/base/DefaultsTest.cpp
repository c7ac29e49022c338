/*
 * Checks the typed key-value store for settings, first in memory and then backed by a JSON file.
 * The file is read when a store is created, changes wait for a debounce on the scheduler, and
 * `flush` writes them at once. Many tests therefore use one store, let it go and open a second on
 * the same path to see what was really saved. The rest guard the user's data: unreadable files are
 * set aside, unknown entries are kept, and a path that is not a regular file is left alone.
 */
#include "base/Defaults.h"

#include "base/Json.h"
#include "base/ManualScheduler.h"
#include "support/TestEnv.h"

#include <QDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using base::JsonFileDefaults;
using base::ManualScheduler;
using testing_support::ScratchDir;

// Reads do not convert between types. The integer 7 is neither a real nor a boolean, and asking
// for it as one gives the same empty answer as a missing key.
TEST(Defaults, ReadOfTheWrongTypeIsAbsent) {
    base::MemoryDefaults d;
    d.setText("tulo.t", "hello");
    d.setInteger("tulo.i", 7);
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once. The data here is also not valid UTF-8.
    d.setData("tulo.d", std::string("\0\xff", 2));
    EXPECT_EQ(d.text("tulo.t"), "hello");
    EXPECT_FALSE(d.data("tulo.t"));
    EXPECT_FALSE(d.real("tulo.i"));
    EXPECT_FALSE(d.boolean("tulo.i"));
    EXPECT_FALSE(d.text("tulo.d"));
    EXPECT_EQ(d.data("tulo.d"), std::string("\0\xff", 2));
    EXPECT_FALSE(d.integer("tulo.missing"));
    d.remove("tulo.i");
    EXPECT_FALSE(d.integer("tulo.i"));
}

TEST(JsonFileDefaults, EveryTypeSurvivesARestart) {
    ScratchDir dir;
    ManualScheduler s;
    const auto when = base::WallTime(std::chrono::seconds(1767603600));
    {
        // Nothing flushes or moves the clock in this block, so the changes have to be in the file
        // by the time the store is destroyed.
        JsonFileDefaults d(s, dir.file("defaults.json"));
        d.setData("a", std::string("\x01\x00\x02", 3));
        d.setText("b", "grüß");
        // This is one beyond what a double can hold exactly on the negative side. A reader that
        // passed it through a double would return -9007199254740992.
        d.setInteger("c", -9007199254740993LL);
        d.setReal("d", 0.1);
        d.setBoolean("e", false);
        d.setDate("f", when);
        // The empty string is there on purpose: it must come back as an element and not be
        // dropped.
        d.setTexts("g", {"x", ""});
    }
    JsonFileDefaults d(s, dir.file("defaults.json"));
    EXPECT_EQ(d.data("a"), std::string("\x01\x00\x02", 3));
    EXPECT_EQ(d.text("b"), "grüß");
    EXPECT_EQ(d.integer("c"), -9007199254740993LL);
    // Exact equality is intended, so the file must carry enough digits to restore the same double.
    EXPECT_EQ(d.real("d"), 0.1);
    EXPECT_EQ(d.boolean("e"), false);
    EXPECT_EQ(d.date("f"), when);
    EXPECT_EQ(d.texts("g"), (std::vector<std::string>{"x", ""}));
}

TEST(JsonFileDefaults, WritesAreDebounced) {
    ScratchDir dir;
    ManualScheduler s;
    const auto path = dir.file("defaults.json");
    // The delay is given so the test can step right up to it. Both changes fall into one wait, and
    // the file gets only the final value.
    JsonFileDefaults d(s, path, 0.5);
    d.setInteger("n", 1);
    d.setInteger("n", 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    s.advance(0.5);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    // A second store reads what is on disk, where asking `d` would only show its memory.
    JsonFileDefaults again(s, path);
    EXPECT_EQ(again.integer("n"), 2);
}

TEST(JsonFileDefaults, AFileThatDoesNotParseIsSetAsideAndNeverOverwritten) {
    ScratchDir dir;
    ManualScheduler s;
    const auto path = dir.file("defaults.json");
    // The text breaks off inside an object, as a damaged file might. The store must start empty
    // and stay usable, and the original bytes must remain for someone to recover.
    testing_support::writeAll(path, "{not json");
    {
        JsonFileDefaults d(s, path);
        EXPECT_FALSE(d.integer("n"));
        d.setInteger("n", 3);
        EXPECT_TRUE(d.flush());
    }
    QDir folder(QString::fromStdString(dir.path()));
    const auto aside = folder.entryList({"defaults-unreadable-*.json"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testing_support::readAll(dir.file(aside[0].toStdString())), "{not json");
    // The new value is at the usual path, so setting the old file aside did not stop later saves.
    JsonFileDefaults d(s, path);
    EXPECT_EQ(d.integer("n"), 3);
}

TEST(JsonFileDefaults, IllTypedEntriesAreSkipped) {
    ScratchDir dir;
    ManualScheduler s;
    const auto path = dir.file("defaults.json");
    // Each bad entry fails in its own way: an integer given as text, data that cannot be decoded,
    // a boolean given as a number, and a bare value without a type. None of them hides the valid
    // entry `d` that stands among them.
    testing_support::writeAll(
        path, R"({"a": {"type": "integer", "value": "7"}, "b": {"type": "data", "value": "***"},
        "c": {"type": "boolean", "value": 1}, "d": {"type": "integer", "value": 7}, "e": 5})");
    JsonFileDefaults d(s, path);
    EXPECT_FALSE(d.integer("a"));
    EXPECT_FALSE(d.data("b"));
    EXPECT_FALSE(d.boolean("c"));
    EXPECT_EQ(d.integer("d"), 7);
    EXPECT_FALSE(d.value("e"));
}

namespace {
// Lists the copies set aside in the folder, so tests can check both that one was made and that
// none was.
QStringList setAsideFiles(const ScratchDir& dir) {
    return QDir(QString::fromStdString(dir.path())).entryList({"defaults-unreadable-*.json"}, QDir::Files);
}
} // namespace

TEST(JsonFileDefaults, EveryUnreadableFileIsSetAsideAndNeverOverwritten) {
    // Builds arrays inside one another, so `nested(3)` is "[[[]]]".
    const auto nested = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    // Each case is refused for a different reason. The enclosing object counts as a level, so
    // `nested(maxDepth)` inside it is one too deep. In the size case the text value alone fills
    // the limit, and the JSON around it takes the file over.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        // Used to overflow the stack at every start.
        {"nested 80,000 levels", "{\"a\": " + nested(80000) + ", \"b\": 0}"},
        {"nested one level past the cap", "{\"a\": " + nested(base::json::maxDepth) + "}"},
        {"larger than the reader takes", "{\"a\": {\"type\": \"text\", \"value\": \"" +
                                             std::string(JsonFileDefaults::maxFileBytes, 'x') + "\"}}"},
        {"not an object", "[1, 2]"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        ManualScheduler s;
        const auto path = dir.file("defaults.json");
        testing_support::writeAll(path, c.bytes);
        {
            JsonFileDefaults d(s, path);
            EXPECT_FALSE(d.value("a")) << c.what;
            d.setInteger("n", 3);
            EXPECT_TRUE(d.flush()) << c.what;
        }
        const auto aside = setAsideFiles(dir);
        ASSERT_EQ(aside.size(), 1) << c.what;
        // Compares inside `EXPECT_TRUE`, so a failure does not print contents that may run to the
        // full size limit.
        EXPECT_TRUE(testing_support::readAll(dir.file(aside[0].toStdString())) == c.bytes) << c.what;
        JsonFileDefaults d(s, path);
        EXPECT_EQ(d.integer("n"), 3) << c.what;
    }
    // Nesting within the cap is a readable file.
    ScratchDir dir;
    ManualScheduler s;
    const auto path = dir.file("defaults.json");
    // One level less than in the refused case: with the enclosing object the depth is exactly
    // `maxDepth`. The entry `a` has no type and is not readable as a value, but that does not make
    // the whole file unreadable.
    testing_support::writeAll(path, "{\"a\": " + nested(base::json::maxDepth - 1) +
                                        ", \"n\": {\"type\": \"integer\", \"value\": 4}}");
    JsonFileDefaults d(s, path);
    EXPECT_EQ(d.integer("n"), 4);
    EXPECT_TRUE(setAsideFiles(dir).empty());
}

TEST(JsonFileDefaults, WhatIsNotARegularFileIsLeftAloneAndChangesStayInMemory) {
    // `make` puts something other than a regular file at the path, and `still` checks its mode
    // afterwards.
    struct Case {
        const char* what;
        int (*make)(const char*);
        bool (*still)(mode_t);
    } cases[] = {
        {"FIFO", [](const char* p) { return ::mkfifo(p, 0600); }, [](mode_t m) { return S_ISFIFO(m); }},
        {"folder", [](const char* p) { return ::mkdir(p, 0700); }, [](mode_t m) { return S_ISDIR(m); }},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        ManualScheduler s;
        const auto path = dir.file("defaults.json");
        ASSERT_EQ(c.make(path.c_str()), 0) << c.what;
        // A blocking open of a FIFO waits for a writer forever: fail instead, and free the reader.
        auto made =
            std::async(std::launch::async, [&] { return std::make_unique<JsonFileDefaults>(s, path); });
        if (made.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << c.what << ": loading blocked";
            // Opening the write end lets the blocked open of the reader return, and without that
            // `made.get()` below would hang. `O_NONBLOCK` keeps this open from blocking in turn.
            // It fails if no reader is waiting, hence the check of `fd`.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
        auto d = made.get();
        EXPECT_FALSE(d->writable()) << c.what;
        d->setText("t", "kept in memory");
        // `flush` has to report that nothing was saved, while the value stays readable in memory.
        EXPECT_FALSE(d->flush()) << c.what;
        EXPECT_EQ(d->text("t"), "kept in memory") << c.what;
        // Destroys the store before looking at the path, so a write on the way out would be caught
        // too.
        d.reset();
        struct stat st {};
        // `lstat` looks at the entry itself and would not follow a link put in its place.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0) << c.what;
        EXPECT_TRUE(c.still(st.st_mode)) << c.what;
        EXPECT_TRUE(setAsideFiles(dir).empty()) << c.what;
    }
}

TEST(JsonFileDefaults, EntriesItDoesNotUnderstandAreWrittenBackAsTheyWere) {
    ScratchDir dir;
    ManualScheduler s;
    const auto path = dir.file("defaults.json");
    // Four entries must survive untouched: an unknown type with extra fields, a value of the wrong
    // type, a bare number and an entry without a type. The last two keys are changed on purpose
    // and show that an entry which cannot be read can still be replaced or removed.
    const std::string unknown[][2] = {
        {"tulo.future", R"({"type": "url", "value": "https://example.com/a?b=1", "extra": [1, 2.5, null]})"},
        {"tulo.mistyped", R"({"type": "integer", "value": "7"})"},
        {"tulo.plain", "5"},
        {"tulo.untyped", R"({"value": true})"},
        {"tulo.replaced", R"({"type": "colour", "value": "#ffffff"})"},
        {"tulo.removed", R"({"type": "colour", "value": "#000000"})"},
    };
    std::string text = R"({"tulo.known": {"type": "integer", "value": 1})";
    for (const auto& [key, value] : unknown)
        text += ",\n\"" + key + "\": " + value;
    testing_support::writeAll(path, text + "}");
    {
        JsonFileDefaults d(s, path);
        EXPECT_FALSE(d.value("tulo.future"));
        EXPECT_FALSE(d.value("tulo.mistyped"));
        // Changes a known entry so that the file is really rewritten. Without a change, the old
        // entries could survive simply because nothing was written.
        d.setInteger("tulo.known", 2);
        d.setText("tulo.replaced", "now text");
        d.remove("tulo.removed");
        ASSERT_TRUE(d.flush());
    }
    // Reads the file as plain JSON, since the store reports entries it does not understand as
    // absent.
    const auto file = base::json::parse(testing_support::readAll(path));
    ASSERT_TRUE(file);
    for (const auto& [key, value] : unknown) {
        const auto* written = base::json::member(*file, key);
        if (key == "tulo.removed") {
            EXPECT_EQ(written, nullptr);
        } else if (key == "tulo.replaced") {
            ASSERT_NE(written, nullptr);
            EXPECT_EQ(base::json::textAt(*written, "value"), "now text");
        } else {
            ASSERT_NE(written, nullptr) << key;
            // Compares parsed values, so spacing in the file may change but the content may not.
            EXPECT_EQ(*written, *base::json::parse(value)) << key;
        }
    }
    JsonFileDefaults d(s, path);
    EXPECT_EQ(d.integer("tulo.known"), 2);
    EXPECT_EQ(d.text("tulo.replaced"), "now text");
}

TEST(JsonFileDefaults, FlushWritesPendingChangesAtOnceAndEndsTheWait) {
    ScratchDir dir;
    ManualScheduler s;
    const auto path = dir.file("defaults.json");
    JsonFileDefaults d(s, path, 0.5);
    d.setBoolean("tulo.b", true);
    // Only 0.1 of the 0.5 seconds has passed, so the file can only come from the `flush` that
    // follows.
    s.advance(0.1); // a change just before quitting, still waiting for its debounce
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(JsonFileDefaults(s, path).boolean("tulo.b"), true);
    // Nothing is left waiting: the file is not written again.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    s.advance(1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    // With nothing pending, `flush` succeeds without writing, so a true result does not prove that
    // a file exists.
    EXPECT_TRUE(d.flush());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}
