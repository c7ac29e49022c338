// The compact views loaded from the island's QML module against a hub on fakes, offscreen:
// what the band places where, and the alert row.
#include "app/style/LookQml.h"
#include "app/style/SymbolsQml.h"
#include "island/BuddyEye.h"
#include "island/FileDragSource.h"
#include "island/HubFixture.h"
#include "island/LivePulse.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

class CompactViewTest : public testing_support::HubFixture {
protected:
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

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
    template <class T> QList<T*> shown() {
        QList<T*> out;
        for (T* item : all<T>())
            if (item->isVisible()) out.push_back(item);
        return out;
    }
    // Horizontal centre of an item in the view's coordinates.
    double centreX(QQuickItem* item) {
        return item->mapToItem(root.get(), QPointF(item->width() / 2, 0)).x();
    }
};

} // namespace

TEST_F(CompactViewTest, EyesSitBesideTheNotch) {
    ASSERT_TRUE(compact(260));
    auto eyes = shown<BuddyEye>();
    ASSERT_EQ(eyes.size(), 2);
    std::sort(eyes.begin(), eyes.end(), [&](auto* a, auto* b) { return centreX(a) < centreX(b); });
    EXPECT_NEAR(centreX(eyes[0]), 130 - 115, 0.5);
    EXPECT_NEAR(centreX(eyes[1]), 130 + 115, 0.5);
    EXPECT_DOUBLE_EQ(eyes[0]->screenOffset(), -115);
    EXPECT_DOUBLE_EQ(eyes[1]->screenOffset(), 115);
    EXPECT_DOUBLE_EQ(eyes[1]->centerX(), 960);
    EXPECT_DOUBLE_EQ(eyes[1]->screenTop(), 1080);
    EXPECT_DOUBLE_EQ(eyes[1]->cutHeight(), 38);

    hub().feel(Mood::happy);
    EXPECT_EQ(eyes[0]->mood(), static_cast<int>(Mood::happy));
}

TEST_F(CompactViewTest, ALiveItemTakesTheEarsWithItsIconAndText) {
    LiveItem item("focus", "scope", Color::hex("#5BE3A0"), "24:59", "", std::nullopt, true, 50);
    fakes.focus.item = item;
    clock.advance(1); // the tick gathers the live items
    ASSERT_TRUE(compact(356));
    EXPECT_TRUE(shown<BuddyEye>().isEmpty());
    ASSERT_EQ(shown<LivePulse>().size(), 1);
    bool found = false;
    for (QObject* o : root->findChildren<QObject*>())
        if (o->property("text").toString() == QStringLiteral("24:59")) found = true;
    EXPECT_TRUE(found);
}

TEST_F(CompactViewTest, WithoutBuddyOrNotchTheHandleBarShows) {
    geometryValue.hasNotch = false;
    geometryValue.cut = {150, 24};
    hub().update([](TuloConfig& c) { c.buddy = false; });
    ASSERT_TRUE(compact(120));
    EXPECT_TRUE(shown<BuddyEye>().isEmpty());
    bool bar = false;
    for (QQuickItem* item : root->findChildren<QQuickItem*>())
        if (item->width() == 36 && item->height() == 4 && qFuzzyCompare(item->opacity(), 0.35)) bar = true;
    EXPECT_TRUE(bar);
}
