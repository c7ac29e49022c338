// The compact views loaded from the island's QML module against a hub on fakes, offscreen:
// what the band places where, and the alert row.
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"
#include "island/BuddyEye.h"
#include "island/FileDragSource.h"
#include "island/HubFixture.h"
#include "island/IslandLayout.h"
#include "island/LivePulse.h"

#include <QMouseEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

class CompactViewTest : public testing_support::HubFixture {
protected:
    // The item tree is declared last so that it is destroyed first, while its window and engine
    // still exist.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    // The geometry is filled in ahead of the base's SetUp so that it is ready when the hub is
    // made. A test may still change it before it loads a view, as the one without a notch does.
    void SetUp() override {
        geometryValue.screenFrame = {0, 0, 1920, 1080};
        geometryValue.cut = {200, 38};
        geometryValue.hasNotch = true;
        HubFixture::SetUp();
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("theHub"), &hub());
        window.resize(600, 120);
    }

    // The caller's QML sees "theHub" through the engine's root context. The result is null on a
    // QML error, and a second call replaces, and so deletes, the view loaded before.
    QQuickItem* load(const QByteArray& qml) {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("inline.qml")));
        QObject* object = component.create();
        EXPECT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        if (root) root->setParentItem(window.contentItem());
        return root.get();
    }

    QQuickItem* compact(double width) {
        return load("import QtQuick\nimport Tulo.Island\nCompactView { width: " + QByteArray::number(width) +
                    "; height: 40; hub: theHub }");
    }

    template <class T> QList<T*> all() { return root ? root->findChildren<T*>() : QList<T*>(); }
    // isVisible() also takes the parents into account, so an item in a hidden branch is left out
    // even if its own flag is set. This tells the content on show from alternatives that merely
    // exist.
    template <class T> QList<T*> shown() {
        QList<T*> out;
        for (T* item : all<T>())
            if (item->isVisible()) out.push_back(item);
        return out;
    }
    // Items made by a Repeater are reached through the item tree, not the object tree.
    static QQuickItem* byName(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        // Depth first, stopping at the first match, so a name used twice gives the earlier item.
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = byName(child, name)) return found;
        return nullptr;
    }
    // Horizontal centre of an item in the view's coordinates.
    double centreX(QQuickItem* item) {
        // Mapping to the root makes centres comparable between items that have different parents.
        return item->mapToItem(root.get(), QPointF(item->width() / 2, 0)).x();
    }
};

} // namespace

TEST_F(CompactViewTest, EyesSitBesideTheNotch) {
    // 260 is the cut of 200 plus an ear of 30 on each side, which puts the centre at 130 and the
    // eyes 115 to either side of it.
    ASSERT_TRUE(compact(260));
    auto eyes = shown<BuddyEye>();
    ASSERT_EQ(eyes.size(), 2);
    // findChildren returns items in the order of the object tree, which says nothing about left
    // and right.
    std::sort(eyes.begin(), eyes.end(), [&](auto* a, auto* b) { return centreX(a) < centreX(b); });
    EXPECT_NEAR(centreX(eyes[0]), 130 - 115, 0.5);
    EXPECT_NEAR(centreX(eyes[1]), 130 + 115, 0.5);
    EXPECT_DOUBLE_EQ(eyes[0]->screenOffset(), -115);
    EXPECT_DOUBLE_EQ(eyes[1]->screenOffset(), 115);
    // The eye gets the band's place on the screen as well: 960 is the middle of the 1920 points.
    // The top is 1080 and not 0, so heights count upwards from the bottom.
    EXPECT_DOUBLE_EQ(eyes[1]->centerX(), 960);
    EXPECT_DOUBLE_EQ(eyes[1]->screenTop(), 1080);
    EXPECT_DOUBLE_EQ(eyes[1]->cutHeight(), 38);

    // The eyes were made before this call, so the new mood has to reach them through their
    // bindings without a reload.
    hub().feel(Mood::happy);
    EXPECT_EQ(eyes[0]->mood(), static_cast<int>(Mood::happy));
}

TEST_F(CompactViewTest, ALiveItemTakesTheEarsWithItsIconAndText) {
    LiveItem item("focus", "scope", Color::hex("#5BE3A0"), "24:59", "", std::nullopt, true, 50);
    fakes.focus.item = item;
    clock.advance(1); // the tick gathers the live items
    // Leaves 78 points on each side of the 200-point cut, room for an icon and a text where the
    // eyes needed 30.
    ASSERT_TRUE(compact(356));
    EXPECT_TRUE(shown<BuddyEye>().isEmpty());
    ASSERT_EQ(shown<LivePulse>().size(), 1);
    bool found = false;
    // The text is searched for by property among all the objects, so the test does not depend on
    // how the ear is built. An object without a text property gives an empty string and does not
    // match.
    for (QObject* o : root->findChildren<QObject*>())
        if (o->property("text").toString() == QStringLiteral("24:59")) found = true;
    EXPECT_TRUE(found);
}

TEST_F(CompactViewTest, WithoutBuddyOrNotchTheHandleBarShows) {
    // Both conditions matter: with a notch and no buddy the band would stay blank, and with the
    // buddy the eyes would take the place of the bar.
    geometryValue.hasNotch = false;
    geometryValue.cut = {150, 24};
    hub().update([](TuloConfig& c) { c.buddy = false; });
    ASSERT_TRUE(compact(120));
    EXPECT_TRUE(shown<BuddyEye>().isEmpty());
    bool bar = false;
    // The bar is recognised by the size and opacity that BandModel gives it, 36 by 4 at 0.35.
    for (QQuickItem* item : root->findChildren<QQuickItem*>())
        if (item->width() == 36 && item->height() == 4 && qFuzzyCompare(item->opacity(), 0.35)) bar = true;
    EXPECT_TRUE(bar);
}

namespace {

// The second action is the primary one, and the views name their buttons by position:
// "alertAction0" is "Not now" and "alertAction1" is "Focus 25m". The callbacks are empty because
// no test here presses a button.
IslandAlert alertWithActions(std::optional<std::string> file) {
    std::vector<AlertAction> actions;
    actions.emplace_back("Not now", false, [] {});
    actions.emplace_back("Focus 25m", true, [] {});
    return IslandAlert("scope", Color::hex("#5BE3A0"), "Jumping around a lot", "Want 25 minutes of focus?",
                       std::move(actions), 5.0, std::nullopt, std::nullopt, std::move(file));
}

void mouse(QQuickWindow& window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

TEST_F(CompactViewTest, AlertRowTintsOnlyItsPrimaryButton) {
    hub().show(alertWithActions(std::nullopt));
    ASSERT_TRUE(load("import QtQuick\nimport Tulo.Island\nAlertView { width: 500; height: 108; cutHeight: "
                     "38; hub: theHub; "
                     "alert: theHub.alert }"));
    // Looked up through the item tree, since buttons made by a Repeater may be missing from the
    // object tree.
    QQuickItem* other = byName(root.get(), QStringLiteral("alertAction0"));
    QQuickItem* primary = byName(root.get(), QStringLiteral("alertAction1"));
    ASSERT_TRUE(other && primary);
    EXPECT_EQ(other->property("title").toString(), QStringLiteral("Not now"));
    EXPECT_FALSE(other->property("hasTint").toBool());
    EXPECT_TRUE(primary->property("primary").toBool());
    EXPECT_TRUE(primary->property("hasTint").toBool());
    // The tint is the alert's own colour, #5BE3A0, passed down to the button.
    EXPECT_EQ(primary->property("tint").value<QColor>(), QColor(0x5B, 0xE3, 0xA0));
    // The row begins under the notch.
    QQuickItem* row = byName(root.get(), QStringLiteral("alertRow"));
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->y(), 38);
}

TEST_F(CompactViewTest, DraggingTheMiddleOfAnAlertRowDragsItsFile) {
    QList<QUrl> started;
    FileDragSource::setStarter([&](FileDragSource&, const QUrl& url) { started.push_back(url); });
    // The alert carries a plain path; the view has to turn it into the file URL checked at the
    // end.
    hub().show(alertWithActions(std::string("/tmp/report.pdf")));
    ASSERT_TRUE(load("import QtQuick\nimport Tulo.Island\nAlertView { width: 500; height: 108; cutHeight: "
                     "38; hub: theHub; "
                     "alert: theHub.alert }"));
    // The window takes the size of the alert view, so the points used below fall inside both.
    window.resize(500, 108);
    // Between the title and the buttons, half-way down the row.
    const QPointF middle(300, 38 + 35);
    // The row starts at 38 and ends at 108, so it is 70 tall and its middle lies 35 below its top,
    // at y 73.
    mouse(window, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    mouse(window, QEvent::MouseMove, middle + QPointF(20, 4), Qt::LeftButton);
    mouse(window, QEvent::MouseMove, middle + QPointF(40, 8), Qt::LeftButton);
    mouse(window, QEvent::MouseButtonRelease, middle + QPointF(40, 8), Qt::NoButton);
    // Two moves after one press still make a single drag.
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.front(), QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf")));
    // The starter outlives the test while the list it captured does not, so it is cleared here.
    FileDragSource::setStarter({});
}

TEST_F(CompactViewTest, AnAlertWithANewIdReplacesTheView) {
    IslandLayout layout(hub());
    // The name must be known to the context before the load, as the QML refers to theLayout while
    // it is being created.
    engine.rootContext()->setContextProperty(QStringLiteral("theLayout"), &layout);
    ASSERT_TRUE(
        load("import QtQuick\nimport Tulo.Island\nIslandContent { width: 500; height: 108; hub: theHub; "
             "layout: theLayout }"));
    // Gathers all the alert rows at the time of the call, since the old view and the new one may
    // be present together during a change. The walk is a std::function because a lambda cannot
    // call itself by name.
    auto alertRows = [&] {
        QList<QQuickItem*> rows;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == QStringLiteral("alertRow")) rows.push_back(item);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(root.get());
        return rows;
    };
    hub().show(alertWithActions(std::nullopt));
    QCoreApplication::processEvents();
    ASSERT_EQ(alertRows().size(), 1);
    // A QPointer turns null if the first view is deleted. A raw pointer could by chance equal the
    // address of the new view, which would then be mistaken for the old one.
    QPointer<QQuickItem> first = alertRows().front()->parentItem();

    auto second = alertWithActions(std::nullopt);
    second.title = "Break's over";
    second.tint = Color::hex("#FF8FB8");
    // Dismissing first frees the place for the second alert. It appears after a pause, so the
    // clock is moved just past alertPause and the pending events are run before looking.
    hub().dismissAlert();
    hub().show(std::move(second));
    clock.advance(Hub::alertPause + 0.01);
    QCoreApplication::processEvents();
    QQuickItem* current = nullptr;
    // Takes the row whose parent is not the first view. If the old view had been reused for the
    // new alert, nothing would be found and the assertion would fail.
    for (QQuickItem* row : alertRows())
        if (row->parentItem() != first) current = row->parentItem();
    ASSERT_TRUE(current) << "a new view for the new alert";
    EXPECT_EQ(current->property("alert").toMap().value(QStringLiteral("title")).toString(),
              QStringLiteral("Break's over"));
    QQuickItem* primary = byName(current, QStringLiteral("alertAction1"));
    ASSERT_TRUE(primary);
    // The new view must show the second alert's colour, #FF8FB8, and not one left from the first,
    // while its other button still has no tint.
    EXPECT_TRUE(primary->property("hasTint").toBool());
    EXPECT_EQ(primary->property("tint").value<QColor>(), QColor(0xFF, 0x8F, 0xB8));
    EXPECT_FALSE(byName(current, QStringLiteral("alertAction0"))->property("hasTint").toBool());
}
