#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

using base::JsonFileDefaults;
using base::ManualScheduler;
using testing_support::ScratchDir;

TEST(Defaults, ReadOfTheWrongTypeIsAbsent) {
    base::MemoryDefaults d;
    d.setText("tulo.t", "hello");
    d.setInteger("tulo.i", 7);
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
        JsonFileDefaults d(s, dir.file("defaults.json"));
        d.setData("a", std::string("\x01\x00\x02", 3));
        d.setText("b", "grüß");
        d.setInteger("c", -9007199254740993LL);
        d.setReal("d", 0.1);
        d.setBoolean("e", false);
        d.setDate("f", when);
        d.setTexts("g", {"x", ""});
    }
    JsonFileDefaults d(s, dir.file("defaults.json"));
    EXPECT_EQ(d.data("a"), std::string("\x01\x00\x02", 3));
    EXPECT_EQ(d.text("b"), "grüß");
    EXPECT_EQ(d.integer("c"), -9007199254740993LL);
    EXPECT_EQ(d.real("d"), 0.1);
    EXPECT_EQ(d.boolean("e"), false);
    EXPECT_EQ(d.date("f"), when);
    EXPECT_EQ(d.texts("g"), (std::vector<std::string>{"x", ""}));
}

TEST(JsonFileDefaults, WritesAreDebounced) {
    ScratchDir dir;
    ManualScheduler s;
    const auto path = dir.file("defaults.json");
    JsonFileDefaults d(s, path, 0.5);
    d.setInteger("n", 1);
    d.setInteger("n", 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    s.advance(0.5);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    JsonFileDefaults again(s, path);
    EXPECT_EQ(again.integer("n"), 2);
}

TEST(JsonFileDefaults, AFileThatDoesNotParseIsSetAsideAndNeverOverwritten) {
    ScratchDir dir;
    ManualScheduler s;
    const auto path = dir.file("defaults.json");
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
    JsonFileDefaults d(s, path);
    EXPECT_EQ(d.integer("n"), 3);
}

TEST(JsonFileDefaults, IllTypedEntriesAreSkipped) {
    ScratchDir dir;
    ManualScheduler s;
    const auto path = dir.file("defaults.json");
    testing_support::writeAll(path, R"({"a": {"type": "integer", "value": "7"}, "b": {"type": "data", "value": "***"},
        "c": {"type": "boolean", "value": 1}, "d": {"type": "integer", "value": 7}, "e": 5})");
    JsonFileDefaults d(s, path);
    EXPECT_FALSE(d.integer("a"));
    EXPECT_FALSE(d.data("b"));
    EXPECT_FALSE(d.boolean("c"));
    EXPECT_EQ(d.integer("d"), 7);
    EXPECT_FALSE(d.value("e"));
}
