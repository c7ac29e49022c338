// The buddy's card as the Now tab draws it, offscreen: the texts it binds, plain text for the
// name, the energy bar's fill and the break button.
#include "companion/Buddy.h"
#include "companion/BuddyCardModel.h"
#include "island/HubFixture.h"
#include "island/PanelSlots.h"
#include "platform/fake/FakeIdleTime.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

// Statically linked QML modules have to be named like this, or the linker may leave their plugins
// out and the imports in the QML would fail.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_CompanionPlugin)

using companion::Buddy;
using companion::BuddyCardModel;

namespace {

// A Focus whose state is two plain flags. It runs no timer and notifies nobody, so a session stays
// as the test set it.
struct IdleFocus final : services::Focus {
    bool runningValue = false, breakValue = false;
    bool running() const override { return runningValue; }
    bool isBreak() const override { return breakValue; }
    // The minutes are ignored; only whether it is a break matters to the card.
    void start(int, bool rest) override {
        runningValue = true;
        breakValue = rest;
    }
    void end() override {}
    void togglePause() override {}
    void tick(base::WallTime) override {}
    void updateGlow() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

// Searches depth first, the item itself included, and returns the first match or null. It follows
// childItems(), the visual tree, because items made by a loader or repeater need not be QObject
// children of what they are drawn in.
QQuickItem* byName(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* c : item->childItems())
        if (QQuickItem* found = byName(c, name)) return found;
    return nullptr;
}

} // namespace

// Members are destroyed in reverse order, so the declarations matter: the card goes first, then
// the window and the engine, and only then the model and the buddy behind its bindings.
class BuddyCardView : public testing_support::HubFixture {
protected:
    platform::FakeIdleTime idle;
    IdleFocus focus;
    std::unique_ptr<Buddy> buddy;
    std::unique_ptr<BuddyCardModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> card;

    void SetUp() override {
        HubFixture::SetUp();
        // The types and the import path must be in place before the first component is loaded, or
        // its imports would not resolve.
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    // Builds buddy, model and card in that order. It is separate from SetUp because the saved
    // values differ per test and have to be written before the Buddy exists.
    void make(double energy, const std::string& name) {
        defaults.setReal(Buddy::energyKey, energy);
        defaults.setText(Buddy::nameKey, name);
        defaults.setText(Buddy::avatarKey, "byte");
        // Adopted at the clock's present time, which makes this "Day 1 together".
        defaults.setDate(Buddy::adoptedKey, clock.now());
        buddy = std::make_unique<Buddy>(Buddy::Deps{
            hub(), clock, defaults, idle, focus, fakes.onAir, fakes.shell, fakes.intuition, {}, {}, "UTC"});
        model = std::make_unique<BuddyCardModel>(*buddy, hub(), focus);
        QQmlComponent c(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Companion/BuddyCard.qml")));
        // The model is passed as an initial property, so it is there when the card's bindings are
        // first evaluated.
        card.reset(qobject_cast<QQuickItem*>(c.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())}})));
        // A fatal assertion leaves only this function, not the test that called it; errorString()
        // tells why the QML did not load.
        ASSERT_TRUE(card) << c.errorString().toStdString();
        // This sets the visual parent only; the unique_ptr still owns the card.
        card->setParentItem(window.contentItem());
        card->setWidth(560);
    }
    QString text(const char* name) {
        return byName(card.get(), QString::fromLatin1(name))->property("text").toString();
    }
};

TEST_F(BuddyCardView, ShowsTheModelsTextsAsPlainText) {
    // 0.345 tests the rounding: the label goes up to 35% while the bar keeps the exact share,
    // 0.345 × 120 = 41.4. The tags in the name must show as typed; a QML Text left on its
    // automatic format could render them as bold.
    make(0.345, "<b>Bo</b>");
    EXPECT_EQ(card->height(), 58);
    EXPECT_EQ(text("buddyName"), QStringLiteral("<b>Bo</b>"));
    EXPECT_EQ(byName(card.get(), QStringLiteral("buddyName"))->property("textFormat").toInt(),
              int(Qt::PlainText));
    EXPECT_EQ(text("buddyFeeling"), QStringLiteral("Getting sleepy"));
    EXPECT_EQ(text("daysLine"), QStringLiteral("Day 1 together"));
    EXPECT_EQ(text("energyLabel"), QStringLiteral("Energy 35%"));
    EXPECT_NEAR(byName(card.get(), QStringLiteral("energyFill"))->width(), 0.345 * 120, 1e-9);
    QQuickItem* button = byName(card.get(), QStringLiteral("breakButton"));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Take 5"));
    EXPECT_TRUE(button->property("primary").toBool());
    EXPECT_TRUE(button->isEnabled());
    // Everything sits inside the card's 10-point margins.
    for (const char* name : {"faceChip", "daysLine", "breakButton"}) {
        QQuickItem* item = byName(card.get(), QString::fromLatin1(name));
        // Mapped to the card's own coordinates, since the items may be nested. The card is 560
        // wide, so the right margin begins at 550.
        const QRectF r = item->mapRectToItem(card.get(), QRectF(0, 0, item->width(), item->height()));
        EXPECT_GE(r.left(), 10) << name;
        EXPECT_LE(r.right(), 550) << name;
    }
}

TEST_F(BuddyCardView, AnEmptyBuddyShowsASliverAndARestingButtonIsDisabled) {
    make(0, "Byte");
    // The fill keeps a minimum width of 6, where 0 × 120 would leave nothing to see.
    EXPECT_EQ(byName(card.get(), QStringLiteral("energyFill"))->width(), 6);
    EXPECT_EQ(text("energyLabel"), QStringLiteral("Energy 0%"));
    focus.start(5, true);
    // The focus announces no change, so time has to move on before the card is read again.
    clock.advance(1);
    QQuickItem* button = byName(card.get(), QStringLiteral("breakButton"));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Resting"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(text("buddyFeeling"), QStringLiteral("Resting with you"));
}

TEST_F(BuddyCardView, TheNowTabsSlotLoadsTheCardStartUpHandsIn) {
    make(0.8, "Byte");
    // PanelSlots carries the model and the card's address across, so the Island module's slot can
    // load a card from the Companion module.
    PanelSlots::instance().setBuddy(model.get(),
                                    QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Companion/BuddyCard.qml")));
    QQmlComponent c(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Island/BuddyCard.qml")));
    std::unique_ptr<QQuickItem> slot(qobject_cast<QQuickItem*>(c.create()));
    ASSERT_TRUE(slot) << c.errorString().toStdString();
    slot->setParentItem(window.contentItem());
    QQuickItem* loaded = byName(slot.get(), QStringLiteral("buddyCard"));
    ASSERT_TRUE(loaded) << "the card is in the slot";
    EXPECT_EQ(text("buddyName"), QStringLiteral("Byte"));
    EXPECT_EQ(byName(loaded, QStringLiteral("breakButton"))->property("text").toString(),
              QStringLiteral("Take 5"));
    // PanelSlots is a single shared instance that outlives this test, while the model dies with
    // the fixture. Clearing it must remove the loaded card at once, as no events are processed
    // before the check.
    PanelSlots::instance().setBuddy(nullptr, {});
    EXPECT_FALSE(byName(slot.get(), QStringLiteral("buddyCard"))) << "gone with its model";
}
