// Real drags from another client onto the island window on the test's X server: what the island
// takes goes to capture in its order (files, then a picture, then text) and opens the sheet; a
// drag over an AI chip lights it, leaves the island untargeted and its drop goes to that service;
// a picture over a chip is not the chip's.
#include "FakeNeighbours.h"
#include "island/IslandController.h"
#include "island/IslandPanel.h"
#include "island/RealIslandFixture.h"
#include "island/services/AgentDropState.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QScreen>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

using services::DropItem;
using testing_support::moveTo;
using testing_support::waitFor;
using testing_support::xdotool;

namespace {

struct Source {
    QProcess p;
    QByteArray out;
    explicit Source(const QStringList& args) {
        p.start(QStringLiteral(TULO_ISLAND_TEST_CLIENT), args);
        QObject::connect(&p, &QProcess::readyReadStandardOutput,
                         [this] { out += p.readAllStandardOutput(); });
    }
    ~Source() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    bool said(const char* word, int ms = 30000) {
        return waitFor([&] { return out.contains(word); }, ms);
    }
};

class IslandDrop : public testing_support::RealIslandFixture {
protected:
    testing_support::ScratchDir dir;
    QString file;
    std::vector<DropItem> kept;
    int keeps = 0;

    void SetUp() override {
        RealIslandFixture::SetUp();
        if (stopped()) return;
        xdotool({"mousemove", "5", "700"});
        file = QString::fromStdString(dir.path() + "/note.txt");
        testing_support::writeAll(file.toStdString(), "hello");
        // Capture's part: keep what came and open the sheet with it, as capture does.
        island->onDrop = [this](const std::vector<DropItem>& items) {
            ++keeps;
            kept = items;
            hub->captured({"kept-1"});
            return true;
        };
    }
    int centreX() const { return QGuiApplication::primaryScreen()->geometry().width() / 2; }

    QQuickItem* byName(const QString& name, QQuickItem* item = nullptr) {
        if (!item) item = island->panel().rootObject();
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = byName(name, child)) return found;
        return nullptr;
    }

    // Presses on the source and moves until the drop zone shows, then to `to()` (asked once the
    // zone is there, as its chips only exist then); lets go once `over()` holds and the source has
    // heard the target take the drag, or after `over()` held for a moment when it never will.
    void drag(Source& source, const std::function<QPoint()>& to, const std::function<bool()>& over,
              bool expectAccepted = true) {
        ASSERT_TRUE(source.said("ready", 10000));
        xdotool({"mousemove", "200", "400", "mousedown", "1"});
        int step = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                ++step;
                moveTo(200 + (step % 60) * 3, 400 + (step % 60) * 2);
                return hub->phase() == Phase::drop;
            },
            30000));
        ASSERT_TRUE(waitFor([&] { return byName(QStringLiteral("dropRow")) != nullptr; }));
        const QPoint first = to();
        for (int i = 1; i <= 20; ++i)
            moveTo(200 + (first.x() - 200) * i / 20, 400 + (first.y() - 400) * i / 20);
        // The island is still widening into the zone: follow the target until it is reached.
        auto nudge = [&] {
            const QPoint target = to();
            moveTo(target.x() + (++step % 2) * 2, target.y());
        };
        ASSERT_TRUE(waitFor(
            [&] {
                nudge();
                return over();
            },
            30000));
        if (expectAccepted) {
            ASSERT_TRUE(waitFor(
                [&] {
                    nudge();
                    return source.out.contains("accepted");
                },
                30000));
        }
        xdotool({"mouseup", "1"});
        EXPECT_TRUE(source.said("dropped"));
    }
    QPoint onIsland() const { return {centreX() - 200, 40}; }
    QPoint chip(int i) {
        QQuickItem* c = byName(QStringLiteral("dropChip%1").arg(i));
        return c ? c->mapToGlobal(QPointF(c->width() / 2, c->height() / 2)).toPoint() : QPoint();
    }
};

TEST_F(IslandDrop, WhatTheIslandTakesGoesToCaptureInItsOrderAndOpensTheSheet) {
    struct Case {
        const char* kinds;
        DropItem::Kind kind;
    };
    const std::vector<Case> cases{{"file+png+text", DropItem::Kind::file},
                                  {"png+text", DropItem::Kind::image},
                                  {"text", DropItem::Kind::text}};
    for (const auto& c : cases) {
        hub->collapse();
        kept.clear();
        Source source({"drag", "100", "300", "200", "200", file, c.kinds});
        drag(
            source, [&] { return onIsland(); }, [&] { return hub->dropTargeted(); });
        ASSERT_TRUE(waitFor([&] { return !kept.empty(); }, 30000)) << c.kinds;
        ASSERT_EQ(kept.size(), 1u) << c.kinds;
        EXPECT_EQ(kept[0].kind, c.kind) << c.kinds;
        if (c.kind == DropItem::Kind::file) {
            EXPECT_EQ(kept[0].value, QUrl::fromLocalFile(file).toEncoded().toStdString());
        }
        if (c.kind == DropItem::Kind::text) {
            EXPECT_EQ(kept[0].value, "dropped words");
        }
        if (c.kind == DropItem::Kind::image) {
            QImage back;
            EXPECT_TRUE(back.loadFromData(QByteArray::fromStdString(kept[0].bytes), "PNG")) << c.kinds;
            EXPECT_EQ(back.size(), QSize(3, 2));
        }
        EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::open && hub->tab() == Tab::tray; }))
            << c.kinds;
        EXPECT_EQ(hub->sheet(), std::vector<std::string>{"kept-1"}) << c.kinds;
    }
}

TEST_F(IslandDrop, ADropOnAChipGoesToThatServiceWithTheIslandNoLongerTargeted) {
    hub->update([](TuloConfig& c) { c.agents = true; });
    QObject::connect(hub.get(), &Hub::dropTargetedChanged, [&] {
        fakes.log.note(hub->dropTargeted() ? "island targeted" : "island not targeted");
    });
    Source source({"drag", "100", "300", "200", "200", file, "file+text"});
    drag(
        source, [&] { return chip(1); },
        [&] { return AgentDropState::shared().target() == QStringLiteral("chatgpt"); });
    ASSERT_TRUE(waitFor([&] { return fakes.log.count("agents.dropped chatgpt 1") == 1; }, 30000));
    EXPECT_EQ(fakes.agents.lastDrop,
              (std::vector<DropItem>{
                  {DropItem::Kind::file, QUrl::fromLocalFile(file).toEncoded().toStdString(), {}}}));
    // The island was last told it is not the target before the service heard of the drop.
    const auto& calls = fakes.log.calls;
    const auto heard = std::find(calls.begin(), calls.end(), "agents.dropped chatgpt 1");
    const auto last = std::find_if(std::make_reverse_iterator(heard), calls.rend(),
                                   [](const std::string& c) { return c.rfind("island ", 0) == 0; });
    ASSERT_NE(last, calls.rend());
    EXPECT_EQ(*last, "island not targeted");
    EXPECT_EQ(keeps, 0) << "capture never saw it";
    EXPECT_TRUE(AgentDropState::shared().target().isEmpty());
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::compact; }, 30000));
}

TEST_F(IslandDrop, ADragThatLeavesAChipForTheIslandIsTheIslandsAgain) {
    hub->update([](TuloConfig& c) { c.agents = true; });
    Source source({"drag", "100", "300", "200", "200", file, "file"});
    bool wasHot = false;
    drag(
        source,
        [&] {
            if (!wasHot) return chip(0);
            return onIsland();
        },
        [&] {
            if (!wasHot && AgentDropState::shared().target() == QStringLiteral("claude")) wasHot = true;
            return wasHot && hub->dropTargeted();
        });
    EXPECT_TRUE(AgentDropState::shared().target().isEmpty());
    ASSERT_TRUE(waitFor([&] { return keeps == 1; }, 30000));
    EXPECT_EQ(kept.at(0).kind, DropItem::Kind::file);
    EXPECT_EQ(fakes.log.count("agents.dropped claude 1"), 0);
}

TEST_F(IslandDrop, APictureOverAChipIsNotTheChips) {
    hub->update([](TuloConfig& c) { c.agents = true; });
    Source source({"drag", "100", "300", "200", "200", file, "png"});
    drag(
        source, [&] { return chip(0); }, [&] { return hub->dropTargeted(); });
    ASSERT_TRUE(waitFor([&] { return keeps == 1; }, 30000)) << "the island under the chip keeps it";
    EXPECT_EQ(kept.at(0).kind, DropItem::Kind::image);
    EXPECT_EQ(fakes.log.count("agents.dropped claude 1"), 0);
    EXPECT_TRUE(AgentDropState::shared().target().isEmpty());
}

} // namespace
