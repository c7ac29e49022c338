// The character choice and its row of tiles, offscreen.
#include "companion/AvatarPick.h"
#include "shell/style/SymbolsQml.h"

#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

// The QML module is linked in statically. Without this import its plugin would not be registered,
// and the component in SetUp could not find Tulo.Companion.
Q_IMPORT_QML_PLUGIN(Tulo_CompanionPlugin)

namespace {

using Change = std::pair<Avatar, Avatar>;

// Notes the host callback's arguments in order. The callback holds a pointer to this object, so it
// must stay in place for as long as the pick may still change.
struct Recorder {
    std::vector<Change> changes;
    void attach(AvatarPick& pick) {
        pick.changed = [this](Avatar from, Avatar to) { changes.emplace_back(from, to); };
    }
};

// Repeater's tiles are visual children only, so the item tree is walked, not the object tree.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    // A parent comes before its children and siblings keep their childItems order, which is why a
    // tile's position can serve as an index into the result.
    if (item->objectName() == name) out << item;
    for (QQuickItem* c : item->childItems())
        collect(c, name, out);
}

QList<QQuickItem*> named(QQuickItem* root, const char* name) {
    QList<QQuickItem*> out;
    collect(root, QString::fromLatin1(name), out);
    return out;
}

// Gives null when there are too few matches. tap checks for that; the other readers rely on the
// tile being there.
QQuickItem* child(QQuickItem* root, const char* name, int index) {
    const auto all = named(root, name);
    return index < all.size() ? all[index] : nullptr;
}

} // namespace

TEST(AvatarPick, ChangedRunsOnceForEachRealChangeFromCode) {
    AvatarPick pick(Avatar::jax);
    Recorder r;
    r.attach(pick);
    int notified = 0;
    QObject::connect(&pick, &AvatarPick::pickChanged, [&] { ++notified; });
    // Setting the current character again must stay silent, for the callback and the signal alike.
    pick.setPick(Avatar::jax);
    EXPECT_TRUE(r.changes.empty());
    pick.setPick(Avatar::miso);
    EXPECT_EQ(r.changes, (std::vector<Change>{{Avatar::jax, Avatar::miso}}));
    EXPECT_EQ(pick.pick(), Avatar::miso);
    pick.setPickId(QStringLiteral("Byte")); // unknown: Tulo
    EXPECT_EQ(r.changes.back(), (Change{Avatar::miso, Avatar::tulo}));
    // Of the three sets only two changed the value: jax to miso, then miso to tulo through the
    // unknown id.
    EXPECT_EQ(notified, 2);

    AvatarPick quiet(Avatar::tulo); // no host callback: picking still works
    quiet.setPick(Avatar::byte);
    EXPECT_EQ(quiet.pick(), Avatar::byte);
}

class Picker : public ::testing::Test {
protected:
    QQmlEngine engine;
    QQuickWindow window;
    AvatarPick pick{Avatar::tulo};
    Recorder recorder;
    // Declared last, so the item is destroyed before the window that shows it and the engine that
    // made it.
    std::unique_ptr<QQuickItem> row;

    void SetUp() override {
        // The symbols must be registered before the component is loaded, as loading resolves the
        // types it uses.
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        recorder.attach(pick);
        QQmlComponent c(&engine);
        c.setData("import QtQuick\nimport Tulo.Companion\nAvatarPicker {}",
                  QUrl(QStringLiteral("inline.qml")));
        ASSERT_TRUE(c.isReady()) << c.errorString().toStdString();
        // The model goes in at creation, so bindings never run against a missing one. The caller
        // owns the created object, hence the unique_ptr; setParentItem sets only the visual
        // parent.
        row.reset(qobject_cast<QQuickItem*>(
            c.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&pick)}})));
        ASSERT_TRUE(row) << c.errorString().toStdString();
        row->setParentItem(window.contentItem());
        // No layout sizes a root item placed by hand, so it gets its implicit size.
        row->setSize(QSizeF(row->implicitWidth(), row->implicitHeight()));
        window.resize(400, 200);
    }
    void tap(int tile) {
        QQuickItem* chip = child(row.get(), "chip", tile);
        ASSERT_TRUE(chip);
        // A point inside the tile, turned into window coordinates because the events go to the
        // window, which finds the item underneath itself.
        const QPointF at = chip->mapToScene(QPointF(28, 25));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // A release reports no button as still held, whereas a press includes its own.
            QMouseEvent e(type, at, at, window.mapToGlobal(at.toPoint()), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &e);
        }
    }
    // border is a grouped property: an object of its own, reached through the property system
    // because its class is not public.
    QColor ring(int tile) {
        return child(row.get(), "ring", tile)
            ->property("border")
            .value<QObject*>()
            ->property("color")
            .value<QColor>();
    }
    double ringWidth(int tile) {
        return child(row.get(), "ring", tile)
            ->property("border")
            .value<QObject*>()
            ->property("width")
            .toDouble();
    }
    int weight(int tile) { return child(row.get(), "name", tile)->property("font").value<QFont>().weight(); }
};

TEST_F(Picker, TheRowIsFourTilesIn318Points) {
    ASSERT_EQ(named(row.get(), "name").size(), 4);
    EXPECT_EQ(row->implicitWidth(), 318);
    // At least the 50-point chip and 8 points more; text height varies with the font, so the
    // height is a range.
    EXPECT_GE(row->implicitHeight(), 50 + 8);
    EXPECT_LE(row->implicitHeight(), 96);
    QStringList names;
    for (int i = 0; i < 4; ++i)
        names << child(row.get(), "name", i)->property("text").toString();
    EXPECT_EQ(names, (QStringList{"Tulo", "Jax", "Byte", "Miso"}));
    EXPECT_EQ(child(row.get(), "blurb", 1)->property("text").toString(), "Shades on, cap back");
    EXPECT_EQ(child(row.get(), "blurb", 1)->property("maximumLineCount").toInt(), 1);
}

TEST_F(Picker, ATapMovesTheRingInTheTintAndTellsTheHostOnce) {
    EXPECT_EQ(ring(0), QColor(0xFF, 0x8F, 0xB8));
    EXPECT_EQ(ringWidth(0), 2);
    EXPECT_EQ(ringWidth(3), 1);
    EXPECT_EQ(weight(0), QFont::DemiBold);
    tap(3);
    EXPECT_EQ(pick.pick(), Avatar::miso);
    EXPECT_EQ(recorder.changes, (std::vector<Change>{{Avatar::tulo, Avatar::miso}}));
    EXPECT_EQ(ring(3), QColor(0xFF, 0xA2, 0x4D)); // the tint, not the fur
    EXPECT_EQ(ringWidth(3), 2);
    EXPECT_EQ(ringWidth(0), 1);
    // The tile that lost the choice goes back to a faint outline, checked by its opacity.
    EXPECT_NEAR(ring(0).alphaF(), 0.12, 0.01);
    EXPECT_EQ(weight(3), QFont::DemiBold);
    EXPECT_EQ(weight(0), QFont::Normal);
    tap(3); // already chosen: nothing
    EXPECT_EQ(recorder.changes.size(), 1u);
}
