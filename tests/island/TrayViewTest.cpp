// The real Tray tab offscreen on a hub on fakes and a store in a scratch folder: the content
// rows, the tiles and their texts, the chips, a right click's menu window, and the capture sheet
// in place of the list until "Done".
#include "island/HubFixture.h"
#include "island/ItemDrag.h"
#include "island/SheetModel.h"
#include "island/TrayModel.h"
#include "shell/Store.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Pulls the statically linked QML module into the test program. Without it the linker may drop the
// plugin, and "import Tulo.Island" in load() would fail.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

using testing_support::HubFixture;

namespace {

// SetUp() prepares hub, store and engine, load() builds the tab from them, and the tests then
// change the store or hub or click, and read the result from items found by objectName. The store
// may be filled before or after load(). root is declared last and so destroyed first, while the
// window, engine and store it uses still exist.
class TrayView : public HubFixture {
protected:
    testing_support::ScratchDir scratch;
    std::unique_ptr<Store> store;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    void SetUp() override {
        HubFixture::SetUp();
        store = std::make_unique<Store>(scratch.path() + "/data", clock);
        // The look and symbol types, the import path and the two context properties must all be in
        // place before load() compiles the QML that uses them.
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("theHub"), &hub());
        engine.rootContext()->setContextProperty(QStringLiteral("theStore"), store.get());
        // The same size as the tab in load(), so each point of the tab lies inside the window.
        window.resize(784, 520);
    }
    // Returns null if the QML does not compile or its root is no item, after reporting the
    // component's errors. Callers wrap it in ASSERT_TRUE because everything later reads root.
    QQuickItem* load() {
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Tulo.Island\nTrayTab { width: 784; height: 520; hub: theHub; "
            "store: theStore }",
            QUrl(QStringLiteral("inline.qml")));
        QObject* object = component.create();
        EXPECT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        // Puts the tab into the window's scene, which is what lets mouse events sent to the window
        // reach it. Ownership stays with root.
        if (root) root->setParentItem(window.contentItem());
        return root.get();
    }
    // Depth first, and the first match wins. It follows visual children, so items made by
    // repeaters are found too, and it ignores visibility: a hit proves only that the item exists,
    // and shown() has to say whether it can be seen.
    static QQuickItem* byName(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = byName(child, name)) return found;
        return nullptr;
    }
    // Unlike byName() it gathers all matches and leaves out hidden ones. They come in tree order,
    // which the tests read as the order of the tiles.
    static std::vector<QQuickItem*> allNamed(QQuickItem* item, const QString& name) {
        std::vector<QQuickItem*> out;
        if (!item) return out;
        if (item->objectName() == name && item->isVisible()) out.push_back(item);
        for (QQuickItem* child : item->childItems())
            for (QQuickItem* found : allNamed(child, name))
                out.push_back(found);
        return out;
    }
    // Positioners lay out when the window polishes, which an unshown window never does.
    static void layOut(QQuickItem* item) {
        // Only positioners such as Row and Column have this method; other items are passed over.
        if (item->metaObject()->indexOfMethod("forceLayout()") >= 0)
            QMetaObject::invokeMethod(item, "forceLayout");
        for (QQuickItem* child : item->childItems())
            layOut(child);
    }
    // Sends press and release to the window rather than to the item, so the window's own hit
    // testing picks the receiver, as with a real pointer. A null item fails the test and ends only
    // this function, not the caller.
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_TRUE(item);
        // Must come before the position is taken: without a layout, items of a row may still lie
        // on top of each other and the click would land on the wrong one.
        layOut(window.contentItem());
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The button state is what is held after the event, so it names the button on the
            // press and none on the release.
            QMouseEvent e(type, at, window.mapToGlobal(at), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &e);
        }
    }
    // Walks up through the parents and fails at the first hidden one. A null item skips the loop
    // and counts as not shown, so the result of byName() can be passed in unchecked.
    static bool shown(QQuickItem* item) {
        for (QQuickItem* i = item; i; i = i->parentItem())
            if (!i->isVisible()) return false;
        return item != nullptr;
    }
    static CaptureItem link(std::string id, std::string title) {
        CaptureItem it;
        it.id = id;
        it.kind = CaptureItem::Kind::link;
        it.title = title;
        it.link = "https://example.com/" + id;
        return it;
    }
};

// Loads the tab on an empty store and fills it afterwards, so the change from introduction to
// tiles also shows that the view follows the store while it is up.
TEST_F(TrayView, TheIntroductionThenTilesWithTheirTextsAndChips) {
    ASSERT_TRUE(load());
    EXPECT_TRUE(shown(byName(root.get(), "trayIntro")));
    EXPECT_FALSE(shown(byName(root.get(), "tileRow")));
    EXPECT_TRUE(byName(root.get(), "clipRow"));
    EXPECT_TRUE(shown(byName(root.get(), "captureButton")));

    Workspace desk;
    desk.id = "D1";
    // Holds both an ampersand and markup, so it would come out changed if a label read mnemonics
    // or rich text. The tile's subtitle and the chip must both show it as it stands.
    desk.name = "R&D <b>";
    store->upsert(desk);
    CaptureItem filed = link("a", "A <i>title</i> that is rather long for one tile, and longer still");
    filed.workspaceID = "D1";
    // "b" goes in before "a", so finding the filed item's title first proves that the newest
    // leads.
    store->add({link("b", "Plain")});
    store->add({filed});
    EXPECT_FALSE(shown(byName(root.get(), "trayIntro")));
    EXPECT_TRUE(shown(byName(root.get(), "tileRow")));
    const auto titles = allNamed(root.get(), "tileTitle");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0]->property("text").toString(), filed.title.c_str()) << "newest first, as written";
    EXPECT_EQ(titles[0]->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(allNamed(root.get(), "tileSubtitle")[0]->property("text").toString(), "R&D <b>");
    QQuickItem* chip = byName(root.get(), "chip0");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->property("text").toString(), "R&D <b>");
    click(chip);
    EXPECT_EQ(hub().trayFilter(), std::optional<std::string>("D1"));
    // Only "a" is filed under D1; the tile of "b" has to go.
    EXPECT_EQ(allNamed(root.get(), "tileTitle").size(), 1u);
    click(byName(root.get(), "chipAll"));
    EXPECT_EQ(hub().trayFilter(), std::nullopt);
    click(byName(root.get(), "captureButton"));
    EXPECT_EQ(fakes.log.count("capture.captureNow"), 1);
}

TEST_F(TrayView, ARightClickShowsTheMenuWindowAndAClickOpens) {
    store->add({link("a", "Page")});
    ASSERT_TRUE(load());
    const auto titles = allNamed(root.get(), "tileTitle");
    ASSERT_EQ(titles.size(), 1u);
    // The tab creates its own model. The test looks it up among the tab's children because the
    // menu is a separate window and not part of the item tree.
    auto* model = root->findChild<TrayModel*>();
    ASSERT_TRUE(model);
    click(titles[0]);
    EXPECT_EQ(fakes.log.count("capture.open"), 1);
    click(titles[0], Qt::RightButton);
    ASSERT_TRUE(model->menu());
    EXPECT_TRUE(model->menu()->isWindow());
    EXPECT_TRUE(model->menu()->isVisible());
    // The menu is a window of its own, so it is closed here rather than left open at the end of
    // the test.
    model->menu()->close();
}

// Opens the sheet through the hub, as a capture would show it, then checks that it survives a tab
// switch and leaves only on "Done".
TEST_F(TrayView, TheSheetReplacesTheListUntilDone) {
    store->add({link("a", "Page")});
    ASSERT_TRUE(load());
    hub().setSheet({"a"});
    QQuickItem* heading = byName(root.get(), "sheetHeading");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->property("text").toString(), "Kept in your tray");
    EXPECT_EQ(byName(root.get(), "sheetDetail")->property("text").toString(), "Page");
    // "File under…" opens its menu, a window of its own, under its button.
    QQuickItem* fileUnder = byName(root.get(), "fileUnder");
    ASSERT_TRUE(shown(fileUnder));
    click(fileUnder);
    auto* sheetModel = root->findChild<SheetModel*>();
    ASSERT_TRUE(sheetModel && sheetModel->menu());
    EXPECT_TRUE(sheetModel->menu()->isWindow());
    // The button's lower left corner in screen coordinates, which is where the menu's upper left
    // corner must be.
    const QPoint under = fileUnder->mapToGlobal(QPointF(0, fileUnder->height())).toPoint();
    EXPECT_EQ(sheetModel->menu()->pos(), under);
    // The store has no desks in this test, so the menu holds a single disabled row that explains
    // what to do.
    ASSERT_EQ(sheetModel->menu()->actions().size(), 1);
    EXPECT_EQ(sheetModel->menu()->actions()[0]->text(), "Freeze a desk first (Desks tab)");
    EXPECT_FALSE(sheetModel->menu()->actions()[0]->isEnabled());
    sheetModel->menu()->close();
    EXPECT_FALSE(byName(root.get(), "sheetButton_read")) << "a link has nothing to read";
    hub().setTab(Tab::now);
    hub().setTab(Tab::tray);
    EXPECT_TRUE(byName(root.get(), "sheetHeading")) << "the sheet stays across tab switches";
    click(byName(root.get(), "sheetButton_done"));
    QCoreApplication::processEvents(); // the sheet's items go once the click is over
    EXPECT_TRUE(hub().sheet().empty());
    EXPECT_FALSE(byName(root.get(), "sheetHeading"));
    EXPECT_TRUE(shown(byName(root.get(), "tileRow")));
}

// Drives the reading states by setting the hub's busy flag and text by hand; no reading takes
// place, and the picture's file is never written.
TEST_F(TrayView, ReadTextShowsReadingThenTheTextAsPlainText) {
    CaptureItem pic;
    pic.id = "p";
    pic.kind = CaptureItem::Kind::image;
    pic.title = "Shot.png";
    pic.path = scratch.file("Shot.png");
    store->add({pic});
    ASSERT_TRUE(load());
    hub().setSheet({"p"});
    ASSERT_TRUE(byName(root.get(), "sheetButton_read"));
    hub().setLensBusy(true);
    EXPECT_EQ(byName(root.get(), "sheetDetail")->property("text").toString(), "Reading…");
    EXPECT_TRUE(byName(root.get(), "sheetButton_read")) << "it stays while reading";
    // The text is set while still busy, so the sheet goes from "Reading…" to the result without a
    // moment that has neither.
    hub().setLensText("<b>not bold</b>");
    hub().setLensBusy(false);
    QQuickItem* text = byName(root.get(), "lensText");
    ASSERT_TRUE(shown(text));
    EXPECT_EQ(text->property("text").toString(), "<b>not bold</b>");
    EXPECT_EQ(text->property("textFormat").toInt(), 0) << "TextEdit.PlainText";
    EXPECT_TRUE(text->property("selectByMouse").toBool());
    EXPECT_FALSE(byName(root.get(), "sheetButton_read"));
    EXPECT_FALSE(shown(byName(root.get(), "lensScrollBar"))) << "one line fits";

    // A long text scrolls within the box, which keeps its height.
    hub().setLensText(std::string(40, 'x') + std::string(30, '\n') + "end");
    QQuickItem* box = byName(root.get(), "lensResult");
    ASSERT_TRUE(box);
    // The box stays at 80 high, 64 for the text and 16 around it, while the text itself grows past
    // 64; the difference is what the scroll bar is for.
    EXPECT_EQ(box->height(), 64 + 16);
    EXPECT_GT(text->height(), 64);
    EXPECT_TRUE(shown(byName(root.get(), "lensScrollBar")));
}

TEST_F(TrayView, APictureTileShowsItsSymbolUntilThePictureArrives) {
    CaptureItem pic;
    pic.id = "p";
    pic.kind = CaptureItem::Kind::image;
    pic.title = "Shot.png";
    pic.path = scratch.file("Shot.png");
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    // The file has to be real here, because the tile loads it from this path; the other tests get
    // by with a path alone.
    ASSERT_TRUE(image.save(QString::fromStdString(*pic.path)));
    store->add({pic});
    ASSERT_TRUE(load());
    QQuickItem* symbol = byName(root.get(), "thumbSymbol");
    QQuickItem* picture = byName(root.get(), "thumbPicture");
    ASSERT_TRUE(symbol && picture);
    EXPECT_TRUE(symbol->isVisible()) << "decoded on a worker; the symbol shows meanwhile";
    QDeadlineTimer deadline(20000); // a safety net for the worker, not a timing
    // Handles events in slices of up to 20 ms, so that the worker's result can be delivered to
    // this thread. The loop ends as soon as the picture is loaded.
    while (!picture->property("loaded").toBool() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The loop also ends when the deadline passes, so this tells a loaded picture from a timeout.
    EXPECT_TRUE(picture->property("loaded").toBool());
    EXPECT_FALSE(symbol->isVisible());
}

} // namespace
