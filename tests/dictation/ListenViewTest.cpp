// The listening view's rules: the transcript's text and hint, and the level meter's bars.
#include "island/ListenModel.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(ListenView, TheTranscriptOrAHint) {
    struct Case {
        std::string partial;
        bool handsFree;
        QString shown;
    };
    const std::string tail = times("b", 90);
    const Case cases[] = {
        {"", false, "Listening…"},
        {"", true, "Listening. Tap Fn when you're done."},
        {"hello", true, "hello"},
        {times("a", 30) + tail, false, QString("…") + QString::fromStdString(tail)},
        {tail, false, QString::fromStdString(tail)},
        // Characters as the user sees them: a thumb with its skin tone is one.
        {times("👍🏽", 91), false, QString("…") + QString::fromStdString(times("👍🏽", 90))},
        {times("👍🏽", 90), false, QString::fromStdString(times("👍🏽", 90))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListenModel::shownText(c.partial, c.handsFree), c.shown) << c.partial.substr(0, 20);
}

TEST(ListenView, BarsShowTheLastTwentyLevels) {
    std::vector<double> levels(28, 0.05);
    levels[7] = 0.9; // one before the last 20: not shown
    levels[8] = 0.6; // the first of them
    levels.back() = 1.0;
    levels[27 - 1] = 0.0;
    const auto bars = ListenModel::barHeights(levels);
    ASSERT_EQ(bars.size(), 20u);
    EXPECT_DOUBLE_EQ(bars.front(), 0.6 * 22);
    EXPECT_DOUBLE_EQ(bars.back(), 22);
    EXPECT_DOUBLE_EQ(bars[18], 2.5);
    EXPECT_DOUBLE_EQ(bars[1], 2.5); // 0.05 × 22 is below the least height
    EXPECT_EQ(ListenModel::barHeights({0.5, 0.5, 0.5}).size(), 3u);
}

// The view as the island makes it: the row under the cut, the hint dim, twenty bars at most.
TEST(ListenView, TheViewLaysOutItsRow) {
    registerLookQml();
    registerSymbolsQml();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent c(&engine);
    c.setData(
        "import QtQuick\nimport Tulo.Island\nListenView { width: 600; height: 90; hub: null; cutHeight: 34 }",
        QUrl(QStringLiteral("inline.qml")));
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(c.create()));
    ASSERT_TRUE(view) << c.errorString().toStdString();
    auto* text = view->findChild<QQuickItem*>("listenText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), "Listening…");
    EXPECT_GT(text->width(), 300);
    EXPECT_NEAR(text->mapToItem(view.get(), QPointF(0, text->height() / 2)).y(), 34 + 28, 1);
}

} // namespace
