// The clipboard row loaded offscreen over a real history: hidden while empty, tiles numbered
// newest first, a tap copies again with the badge, and the tile menu's entries.
#include "capture/CaptureFixture.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked QML module by name, so the linker keeps it and "import
// Tulo.Island" can be resolved.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

class ClipRowTest : public testing_support::CaptureFixture {
protected:
    QQmlEngine engine;
    QQuickWindow window;
    // Declared after engine and window, so it is also destroyed before them.
    std::unique_ptr<QQuickItem> root;

    void SetUp() override {
        CaptureFixture::SetUp();
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Has to be set before the component is created, since the inline QML binds its clips
        // property to this name.
        engine.rootContext()->setContextProperty(QStringLiteral("theClips"), &clips());
        window.resize(600, 120);
        window.setColor(Qt::black);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tulo.Island\nClipRow { width: 560; clips: theClips }",
                          QUrl(QStringLiteral("inline.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        // Sets the visual parent only; root still owns the item and deletes it.
        root->setParentItem(window.contentItem());
        root->setPosition({20, 20});
    }
    void TearDown() override {
        // The row is bound to the clip history, so it goes before the fixture that owns that
        // history.
        root.reset();
        CaptureFixture::TearDown();
    }
    // Walks the visual children depth first and includes hidden items, so callers filter by
    // visibility where it matters.
    static void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& out) {
        if (item->objectName() == name) out.push_back(item);
        for (QQuickItem* child : item->childItems())
            collect(child, name, out);
    }
    std::vector<QString> texts(const QString& name) {
        // Lets pending updates reach the tiles before they are read.
        QCoreApplication::processEvents();
        std::vector<QQuickItem*> items;
        collect(root.get(), name, items);
        // Child order need not match what is seen, so tiles are sorted by their x position in the
        // window, left to right.
        std::sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).x() < b->mapToScene({0, 0}).x();
        });
        std::vector<QString> out;
        for (QQuickItem* i : items)
            if (i->isVisible()) out.push_back(i->property("text").toString());
        return out;
    }
    void clickAt(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        // A tap needs both events. The release reports no button as held, because that argument
        // describes the state after the event.
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, window.mapToGlobal(at), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &e);
        }
    }
};

} // namespace

TEST_F(ClipRowTest, HiddenWhileEmptyThenNumbersTilesNewestFirst) {
    EXPECT_FALSE(root->isVisible());
    // An empty row must also give up its height, not just stop being drawn.
    EXPECT_EQ(root->height(), 0);
    // Recorded oldest first, so "first\nline" is the newest and leads the row. Its line break is
    // shown as a space, while the tags in the second text must come through as plain characters.
    for (const char* t : {"third", "second <b>not bold</b>", "first\nline"})
        clips().record(text(t), "Notes");
    QCoreApplication::processEvents();
    EXPECT_TRUE(root->isVisible());
    EXPECT_GE(root->height(), 46);
    EXPECT_EQ(texts(QStringLiteral("clipText")),
              (std::vector<QString>{"first line", "second <b>not bold</b>", "third"}));

    // A tap on the third tile copies it again: it becomes tile 1 and shows the badge.
    std::vector<QQuickItem*> tiles;
    collect(root.get(), QStringLiteral("clipText"), tiles);
    QQuickItem* third = nullptr;
    for (QQuickItem* t : tiles)
        if (t->property("text").toString() == "third") third = t;
    ASSERT_TRUE(third);
    // The point lies 10 by 10 inside the text item, mapped to window coordinates because the row
    // itself sits at 20, 20.
    clickAt(third->mapToScene({10, 10}));
    EXPECT_EQ(board.text(), "third");
    EXPECT_EQ(texts(QStringLiteral("clipText")).front(), "third");
    // The copied clip is now in front, and justCopied must hold its id for the badge to sit on the
    // right tile.
    EXPECT_EQ(clips().justCopied(), clips().clips().front().id);

    const QImage shot = window.grabWindow();
    shot.save(QStringLiteral("/tmp/tulo-cliprow.png"));
}

TEST_F(ClipRowTest, TheTileMenuCopiesPastesKeepsAndForgets) {
    clips().record(text("keep me"), "Editor");
    // The fixture does not connect the history to capture, so the test does it before asking for
    // the menu; "Keep in tray" ends in capture's store.
    clips().setCapture(&capture());
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(clips().menuFor(clips().clips().front().id));
    ASSERT_TRUE(menu);
    std::vector<QString> titles;
    // The separator counts as an action, so "Keep in tray" is index 2 and "Forget" is index 4
    // below.
    for (QAction* a : menu->actions())
        titles.push_back(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(titles, (std::vector<QString>{"Copy", "Paste here", "Keep in tray", "-", "Forget"}));
    menu->actions()[2]->trigger();
    ASSERT_EQ(store().items().size(), 1u);
    EXPECT_EQ(store().items()[0].text, "keep me");
    // The source recorded with the clip travels with it into the tray.
    EXPECT_EQ(store().items()[0].source, "Editor");
    menu->actions()[4]->trigger();
    EXPECT_TRUE(clips().clips().empty());
    // An id that matches no clip gives a null menu.
    EXPECT_FALSE(clips().menuFor("no such id"));
}
