// The crew's card: which members the first board shows, in which order, with which badges,
// names, times, colours and tooltips; its refresh after midnight; Invite; and the view drawn
// offscreen with its texts.
#include "companion/CrewCardModel.h"
#include "island/HubFixture.h"
#include "shell/style/Look.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

// The QML modules are linked in statically, and a static plugin takes part in the program only if
// something refers to it. Without these two imports the engine could not resolve the modules when
// the view test loads CrewCard.qml.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_CompanionPlugin)

using companion::CrewCardModel;
using services::CrewBoard;
using services::CrewMember;

namespace {

// A crew client that only holds boards.
struct BoardCrew final : services::Crew {
    std::vector<CrewBoard> boardsValue;
    // The full id of the user, while the boards below carry just its first part, ME00000A. A
    // member with that short id is the one the card shows as "You".
    std::string id = "ME00000A-1111-2222-3333-444455556666";
    // Empty until watch is called, and again once the function returned by watch has run; set
    // checks for that before calling it.
    std::function<void()> changed;
    std::vector<std::string> invited;
    std::vector<std::string> codes() const override { return {}; }
    std::vector<CrewBoard> boards() const override { return boardsValue; }
    std::string myID() const override { return id; }
    // Holds one listener at a time: a second call replaces the first. The returned function
    // captures this, so it must not be called after the crew is gone.
    std::function<void()> watch(std::function<void()> c) override {
        changed = std::move(c);
        return [this] { changed = nullptr; };
    }
    void sync() override {}
    void tick(base::WallTime) override {}
    void create() override {}
    void rename() override {}
    void join(const std::optional<std::string>&) override {}
    void copyInvite(const std::string& code) override { invited.push_back(code); }
    void leave(const std::string&) override {}
    // Stores the boards before it calls the listener, so a listener that reads boards() from
    // inside the call gets the new ones.
    void set(std::vector<CrewBoard> b) {
        boardsValue = std::move(b);
        if (changed) changed();
    }
};

// The manual scheduler starts on 2026-01-05 at 09:00 UTC.
const std::string today = "2026-01-05";

// A report dated today, so its minutes count. Tests that need an old report overwrite day
// afterwards.
CrewMember member(std::string id, std::int64_t minutes, std::string avatar = "jax") {
    CrewMember m;
    m.id = id;
    m.name = "Name " + id;
    m.avatar = std::move(avatar);
    m.buddy = "Pip";
    m.today = minutes;
    m.week = 179;
    m.streak = 3;
    m.day = today;
    return m;
}

std::vector<std::string> ids(const std::vector<CrewCardModel::Tile>& tiles) {
    std::vector<std::string> out;
    for (const auto& t : tiles)
        out.push_back(t.member.id);
    return out;
}

// Items of that name in the visual tree, in drawing order (repeated tiles are not QObject children).
QList<QQuickItem*> named(QQuickItem* item, const QString& name) {
    QList<QQuickItem*> out;
    if (item->objectName() == name) out << item;
    for (QQuickItem* c : item->childItems())
        out << named(c, name);
    return out;
}

// The opacity multiplies the colour's own alpha, so an opaque tint at 0.12 ends up with alpha
// 0.12.
QColor qcolor(const Color& c, double opacity) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a * opacity));
}

} // namespace

TEST(CrewCardTiles, TheFiveWithTheMostMinutesTodayInAStableOrder) {
    struct Case {
        const char* name;
        std::vector<CrewMember> members;
        std::vector<std::string> shown;
    };
    // With 500 minutes this member would lead the board if its day were ignored; counted as 0 it
    // comes last, behind even 1 minute.
    CrewMember stale = member("OLD", 500);
    stale.day = "2026-01-04";
    // In the long case the minutes sort to 50, 50, 30, 20, 10, 5, 1. The cut after five drops A
    // with 5 and the user with 1, and B stays ahead of D because it came first in the input.
    const Case cases[] = {
        {"no members", {}, {}},
        {"equal minutes keep the server's order",
         {member("A", 5), member("B", 50), member("C", 20), member("D", 50)},
         {"B", "D", "C", "A"}},
        {"six or more: five, the user sixth is left out",
         {member("A", 5), member("B", 50), member("C", 20), member("D", 50), member("E", 30),
          member("ME00000A", 1), member("F", 10)},
         {"B", "D", "E", "C", "F"}},
        {"another day's report counts 0", {member("A", 5), stale, member("B", 1)}, {"A", "B", "OLD"}},
        {"all at 0: the server's order", {member("Z", 0), member("Y", 0), member("X", 0)}, {"Z", "Y", "X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tiles = CrewCardModel::tilesFor(CrewBoard{"K7QM2P", "Crew", c.members},
                                                   "ME00000A-1111-2222-3333-444455556666", today);
        EXPECT_EQ(ids(tiles), c.shown);
        for (std::size_t i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i].rank, int(i) + 1);
    }
    EXPECT_EQ(CrewCardModel::badge(1), "\U0001F451");
    EXPECT_EQ(CrewCardModel::badge(2), "2");
    EXPECT_EQ(CrewCardModel::badge(3), "3");
    EXPECT_EQ(CrewCardModel::badge(4), "");
}

// Puts a model on an empty crew before each test, so the boards arrive later through crew.set. The
// model is declared after crew and is therefore destroyed before the crew it was built on.
class CrewCard : public testing_support::HubFixture {
protected:
    BoardCrew crew;
    std::unique_ptr<CrewCardModel> model;

    void SetUp() override {
        HubFixture::SetUp();
        // The zone is fixed to UTC so that "today" does not depend on where the test runs.
        model = std::make_unique<CrewCardModel>(crew, hub(), clock, "UTC");
    }
    // The index must lie inside the list, as QList::at does no fallback for a missing tile.
    QVariantMap tile(int i) const { return model->tiles().at(i).toMap(); }
};

TEST_F(CrewCard, ShowsTheFirstBoardWithYouTintedAndTheOthersPlain) {
    EXPECT_FALSE(model->shown()) << "no boards: nothing at all";
    EXPECT_TRUE(model->header().isEmpty());
    // The user fourth with a character no client knows: Tulo's face and colour.
    crew.set({CrewBoard{"K7QM2P",
                        "Night\nOwls",
                        {member("A", 90), member("B", 60, "miso"), member("C", 45),
                         member("ME00000A", 30, "fox"), member("D", 0)}},
              CrewBoard{"ZZZZZZ", "Second", {member("Q", 999)}}});
    ASSERT_TRUE(model->shown());
    EXPECT_EQ(model->title(), "Night Owls") << "one line";
    EXPECT_EQ(model->header(), "today · K7QM2P");
    ASSERT_EQ(model->tiles().size(), 5);

    EXPECT_EQ(tile(0)["badge"].toString(), QString::fromUtf8("\U0001F451"));
    EXPECT_EQ(tile(0)["name"].toString(), "Name A");
    // 90 minutes split into 1 hour and 30 minutes; below an hour the hours are left out, as in
    // "0m" for D.
    EXPECT_EQ(tile(0)["time"].toString(), "1h 30m");
    EXPECT_EQ(tile(0)["timeColor"].value<QColor>(), qcolor(Look::dim(), 1));
    EXPECT_EQ(tile(0)["fill"].value<QColor>(), qcolor(Look::card(), 1));
    EXPECT_EQ(tile(1)["avatar"].toString(), "miso");
    EXPECT_EQ(tile(1)["badge"].toString(), "2");

    // 30 minutes put the user behind 90, 60 and 45, which is the first place without a badge.
    const QVariantMap me = tile(3);
    EXPECT_EQ(me["name"].toString(), "You");
    EXPECT_TRUE(me["isMe"].toBool());
    EXPECT_EQ(me["badge"].toString(), "") << "no badge from the fourth place on";
    EXPECT_EQ(me["avatar"].toString(), "tulo");
    EXPECT_EQ(me["timeColor"].value<QColor>(), qcolor(Avatars::tint(Avatar::tulo), 1));
    EXPECT_EQ(me["fill"].value<QColor>(), qcolor(Avatars::tint(Avatar::tulo), 0.12));
    // The 179 minutes of the week read as 2h: 179 / 60 is 2.98 and the rest is cut, not rounded
    // up.
    EXPECT_EQ(me["tooltip"].toString(), "Name ME00000A & Pip · 2h this week · 3-day streak")
        << "the member's own name, not You";
    EXPECT_EQ(tile(4)["time"].toString(), "0m");

    model->invite();
    EXPECT_EQ(crew.invited, std::vector<std::string>{"K7QM2P"}) << "the shown crew's code";
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Invite copied");
    EXPECT_EQ(hub().alert()->detail, "");
    EXPECT_EQ(hub().alert()->symbol, "person.badge.plus");
}

TEST_F(CrewCard, AfterMidnightYesterdaysMinutesDropToZeroBeforeTheNextSync) {
    // Set before the boards arrive, so that the reports dated 2026-01-05 still count when they are
    // first shown.
    clock.setWall(base::WallTime(std::chrono::seconds(1767657599))); // 2026-01-05 23:59:59 UTC
    crew.set({CrewBoard{"K7QM2P", "Crew", {member("A", 10), member("B", 20)}}});
    EXPECT_EQ(tile(0)["time"].toString(), "20m");
    // Lands half a second into 2026-01-06. The boards are not set again, so the change has to come
    // from the model comparing the same reports with the new date.
    clock.advance(1.5); // the hub's tick after midnight
    ASSERT_EQ(model->tiles().size(), 2);
    EXPECT_EQ(tile(0)["time"].toString(), "0m");
    // B led with 20 minutes before midnight; with both at 0 the tie falls back to input order and
    // A moves to the front.
    EXPECT_EQ(tile(0)["name"].toString(), "Name A") << "at 0 each, the server's order";
}

TEST_F(CrewCard, TheViewDrawsTheHeaderAndTilesAsPlainText) {
    // Both registrations come before the component is created, because the QML it loads needs
    // their types by then.
    registerLookQml();
    registerSymbolsQml();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // A name with tags tells plain text from rich text: rich text would swallow the tags and draw
    // the word in bold.
    crew.set({CrewBoard{"K7QM2P", "<b>Owls</b>", {member("A", 90), member("ME00000A", 30)}}});
    QQmlComponent c(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Companion/CrewCard.qml")));
    // The model goes in as an initial property, so it is already set when the bindings are first
    // evaluated. A failed load gives a null card, and the assertion below then prints the
    // component's errors.
    std::unique_ptr<QQuickItem> card(qobject_cast<QQuickItem*>(c.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())}})));
    ASSERT_TRUE(card) << c.errorString().toStdString();
    QQuickWindow window;
    // This sets the visual parent and not the owner: the card still belongs to the unique_ptr. The
    // window is declared later, so it goes first and merely lets go of the card.
    card->setParentItem(window.contentItem());
    // No layout surrounds the card here, so its width has to be given by hand before the tiles are
    // measured.
    card->setWidth(560);
    auto texts = [&](const QString& name) {
        QStringList out;
        for (QQuickItem* i : named(card.get(), name))
            out << i->property("text").toString();
        return out;
    };
    EXPECT_EQ(texts("crewTitle"), QStringList{"<b>Owls</b>"});
    EXPECT_EQ(card->findChild<QQuickItem*>("crewTitle")->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(texts("crewCode"), QStringList{"today · K7QM2P"});
    EXPECT_EQ(texts("inviteButton"), QStringList{"Invite"});
    EXPECT_EQ(texts("crewName"), (QStringList{"Name A", "You"}));
    EXPECT_EQ(texts("crewTime"), (QStringList{"1h 30m", "30m"}));
    EXPECT_EQ(texts("crewBadge"), (QStringList{QString::fromUtf8("\U0001F451"), "2"}));
    const auto tiles = named(card.get(), "crewTile");
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_GE(tiles[0]->width(), 96);

    // The same card object stays alive and must react to the change by itself.
    crew.set({});
    EXPECT_FALSE(card->isVisible()) << "no boards: the card draws nothing";
}
