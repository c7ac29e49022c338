// The card on a window of its own, over an explanation the test sets: where it opens, what its
// views show in each state, what its buttons call, its fades, Esc and the press elsewhere, and
// the ring's drawing and frame clock.
#include "base/ManualScheduler.h"
#include "explain/ExplainItems.h"
#include "explain/ExplainPanel.h"
#include "explain/FakeExplanation.h"
#include "island/FloatingCard.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeWindowStack.h"
#include "platform/x11/Coordinates.h"
#include "platform/x11/QtScreens.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// Runs the panel over fakes and a scheduler advanced by hand, so fades and frames need no real
// waiting. A test sets fields of the explanation, calls publish() so the QML bindings read them
// again, then finds items by objectName and checks their properties. Clicks and keys go straight
// to the card's window, and the fake records the calls that come back. The ring's tests leave the
// panel out and paint the item into an image. The imports link the static QML plugins into the
// test program, where the engine looks for the card's modules.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_ExplainPlugin)

using testing_support::waitFor;

namespace {

// Depth first, the item itself before its children, and the first match wins. It follows visual
// children, so items made by a repeater are found too. A null root gives null, which lets callers
// ask before there is a window.
QQuickItem* byName(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = byName(child, name)) return found;
    return nullptr;
}

// The same walk as byName(), but it goes on past a match. Results come in child order, which the
// tests rely on when they take button [0] or [1].
std::vector<QQuickItem*> allNamed(QQuickItem* item, const QString& name) {
    std::vector<QQuickItem*> out;
    if (!item) return out;
    if (item->objectName() == name) out.push_back(item);
    for (QQuickItem* child : item->childItems())
        for (QQuickItem* found : allNamed(child, name))
            out.push_back(found);
    return out;
}

// Shown, and every window up the tree shown too.
bool seen(QQuickItem* item) {
    // isVisible() is already false when a parent item is hidden; the width check also rules out an
    // item that was laid out to nothing.
    return item && item->isVisible() && item->width() > 0;
}

// Members are destroyed in reverse order, so the panel, declared last, goes before the fakes it
// was given. Keep it last when adding another.
class ExplainCardTest : public ::testing::Test {
protected:
    base::ManualScheduler scheduler;
    platform::FakeWindowStack stack;
    platform::FakeScreens screens;
    FakeExplanation explanation;
    // Counts the panel's requests to close. The callback does nothing else, so a test can tell a
    // request from the closing itself and must call close() on its own.
    int dismissed = 0;
    std::unique_ptr<ExplainPanel> panel;

    void SetUp() override {
        // A skip in SetUp() also keeps the test body from running, so no test meets the panel
        // while it is still null.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        platform::ScreenDescription s;
        s.frame = {0, 0, 1920, 1080};
        // The y axis points up: an area from 0 to 1056 in a screen 1080 high leaves 24 points free
        // at the top.
        s.visibleFrame = {0, 0, 1920, 1056};
        screens.list = {s};
        screens.main = 0;
        explanation.busy = true;
        panel = std::make_unique<ExplainPanel>(
            ExplainPanel::Deps{stack, screens, scheduler, explanation, [this] { ++dismissed; }});
    }
    QQuickItem* root() { return panel->window() ? panel->window()->rootObject() : nullptr; }
    QQuickItem* item(const char* name) { return byName(root(), QString::fromLatin1(name)); }
    // A missing item reads as "(none)", so it can't pass for an item whose text is empty.
    QString text(const char* name) {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QStringLiteral("(none)");
    }
    // Aims at the middle of the item, in scene coordinates. sendEvent() delivers before it
    // returns, so the effect can be checked on the next line. The release carries no held button,
    // as Qt reports a real one.
    void click(QQuickItem* target) {
        FloatingCard* w = panel->window();
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        }
    }
    void key(int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->window(), &press);
    }
};

TEST_F(ExplainCardTest, PresentPlacesOneWindowBesideThePointerInFrontAndWatching) {
    panel->present({600, 700});
    FloatingCard* w = panel->window();
    ASSERT_TRUE(w);
    // Showing a window on X is asynchronous, so the test waits for the expose before it checks the
    // frame and the level.
    ASSERT_TRUE(waitFor([&] { return w->isExposed(); }));
    EXPECT_TRUE(panel->visible());
    EXPECT_TRUE(panel->watching());
    // Left edge 600 + 14 = 614; top 700 − 10 = 690, which puts the bottom at 690 − 250 = 440.
    EXPECT_EQ(w->frame(), (geo::Rect{614, 440, 380, 250}));
    EXPECT_EQ(stack.levels.at(w->winId()), 3) << "the floating level, under the island's";
    EXPECT_EQ(root()->width(), 380);
    EXPECT_EQ(root()->height(), 250);

    panel->present({1800, 100}); // a new picture elsewhere: the same window moves
    EXPECT_EQ(panel->window(), w);
    // On the right the card would end at 1800 + 394 = 2194, past the screen, so it goes left: 1800
    // − 394 = 1406. Below, it would start at 100 − 260 = −160, so it goes above: 100 + 14 = 114.
    EXPECT_EQ(w->frame(), (geo::Rect{1406, 114, 380, 250}));
}

TEST_F(ExplainCardTest, CloseFadesOutThenHidesAndAPressElsewhereOrEscAsksTheExplanationToClose) {
    panel->present({600, 700});
    FloatingCard* w = panel->window();
    ASSERT_TRUE(waitFor([&] { return w->isExposed(); }));

    panel->pointerDown(true);
    EXPECT_EQ(dismissed, 0) << "a press in our own windows (the card, the island) keeps it";
    panel->pointerDown(false);
    EXPECT_EQ(dismissed, 1) << "a press in another window closes it";
    key(Qt::Key_Escape);
    EXPECT_EQ(dismissed, 2);

    panel->close();
    EXPECT_FALSE(panel->watching());
    EXPECT_FALSE(panel->visible()) << "on its way out";
    EXPECT_TRUE(w->isVisible()) << "still fading";
    // Stops 0.01 s short of the end of the fade; the next step of 0.02 s passes it by 0.01 s, so
    // the hide is pinned to fadeOut from both sides.
    scheduler.advance(ExplainPanel::fadeOut - 0.01);
    EXPECT_TRUE(w->isVisible());
    scheduler.advance(0.02);
    EXPECT_FALSE(w->isVisible());
    panel->pointerDown(false);
    EXPECT_EQ(dismissed, 2) << "no watch while hidden";
    panel->close();
    EXPECT_FALSE(w->isVisible()) << "a hidden card is left alone";

    // Brought back while fading out: it stays.
    panel->present({600, 700});
    // The hide that close() left pending must not take away a card that has been presented again
    // in the meantime.
    panel->close();
    panel->present({600, 700});
    scheduler.advance(1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(panel->visible());

    // Without a compositor there is no fade.
    stack.composites = false;
    panel->close();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ExplainCardTest, TheViewsFollowTheExplanationFromReadingToAnswered) {
    explanation.agents = {
        FakeExplanation::agent("claude", "Claude"), FakeExplanation::agent("chatgpt", "ChatGPT"),
        FakeExplanation::agent("gemini", "Gemini"), FakeExplanation::agent("perplexity", "Perplexity")};
    // Published before the first present(), so the views are built from these values and not from
    // a later change.
    explanation.publish();
    panel->present({600, 700});
    ASSERT_TRUE(root());
    // Reading.
    EXPECT_EQ(text("explainSubtitle"), "Finding your AI…");
    EXPECT_TRUE(seen(item("explainStatus")));
    EXPECT_EQ(text("explainStatus"), "Reading your screen…");
    EXPECT_FALSE(item("explainCopy")->isVisible());
    EXPECT_FALSE(item("explainThumb")->isVisible()) << "no picture, no thumbnail";
    EXPECT_TRUE(item("explainField")->isVisible());
    EXPECT_EQ(text("explainLead"), "Go deeper");
    EXPECT_TRUE(item("explainEdge")->property("busy").toBool());
    auto buttons = allNamed(root(), QStringLiteral("explainService"));
    ASSERT_EQ(buttons.size(), 3u) << "four services, three buttons";
    // The fake starts with onDevice true. The card can answer by itself then, so no service is put
    // forward.
    for (QQuickItem* b : buttons)
        EXPECT_FALSE(b->property("primary").toBool());

    // Answering, then answered.
    explanation.brainLabel = "Claude Code";
    explanation.brainThinking = "Claude Code is looking…";
    explanation.image = QUrl::fromLocalFile("/tmp/tulo-explain-A.png");
    explanation.shot = "/tmp/tulo-explain-A.png";
    explanation.publish();
    EXPECT_EQ(text("explainSubtitle"), "Claude Code");
    EXPECT_EQ(text("explainStatus"), "Claude Code is looking…");
    EXPECT_TRUE(item("explainThumb")->isVisible());
    EXPECT_EQ(item("explainThumb")->property("url").toUrl(), QUrl("file:///tmp/tulo-explain-A.png"))
        << "the thumbnail drags out its file";
    // brainThinking stays set on purpose: the status has to go because an answer arrived, not
    // because its text was cleared.
    explanation.busy = false;
    explanation.answer = "<b>Not bold</b>: a missing semicolon.";
    explanation.publish();
    EXPECT_FALSE(item("explainStatus")->isVisible());
    EXPECT_TRUE(item("explainAnswer")->isVisible());
    EXPECT_EQ(text("explainAnswer"), explanation.answer) << "plain text, markup shown as typed";
    EXPECT_TRUE(item("explainCopy")->isVisible()) << "the copy button comes with the first answer";
    EXPECT_FALSE(item("explainMore")->isVisible());
    EXPECT_FALSE(item("explainEdge")->property("busy").toBool());

    // A follow-up running: "…" under the answer.
    explanation.busy = true;
    explanation.publish();
    EXPECT_TRUE(item("explainAnswer")->isVisible());
    EXPECT_TRUE(item("explainMore")->isVisible());
}

TEST_F(ExplainCardTest, WithoutABackEndTheNoticeAndTheFirstServiceLead) {
    explanation.agents = {FakeExplanation::agent("chatgpt", "ChatGPT"),
                          FakeExplanation::agent("claude", "Claude")};
    explanation.busy = false;
    // onDevice alone brings up the notice, takes the question field away and makes the first
    // service the primary one.
    explanation.onDevice = false;
    explanation.seen = "TypeError: x is undefined";
    explanation.publish();
    panel->present({600, 700});
    ASSERT_TRUE(root());
    EXPECT_EQ(text("explainSubtitle"), "Your AI can look at it");
    EXPECT_TRUE(item("explainNotice")->isVisible());
    EXPECT_EQ(text("explainExcerpt"), "TypeError: x is undefined");
    EXPECT_FALSE(item("explainField")->isVisible());
    EXPECT_EQ(text("explainLead"), "Ask");
    auto buttons = allNamed(root(), QStringLiteral("explainService"));
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0]->property("primary").toBool());
    EXPECT_FALSE(buttons[1]->property("primary").toBool());

    explanation.seen = "";
    explanation.publish();
    EXPECT_FALSE(item("explainExcerpt")->isVisible()) << "nothing read, nothing shown";
}

TEST_F(ExplainCardTest, TheButtonsAndTheFieldCallTheExplanation) {
    explanation.agents = {FakeExplanation::agent("claude", "Claude"),
                          FakeExplanation::agent("chatgpt", "ChatGPT")};
    explanation.busy = false;
    explanation.answer = "It means X.";
    explanation.publish();
    panel->present({600, 700});
    FloatingCard* w = panel->window();
    // Active focus, which typing needs, is given only within an active window, so being exposed is
    // not enough here.
    ASSERT_TRUE(waitFor([&] { return w->isExposed() && w->isActive(); })) << "the card takes the keyboard";

    click(item("explainCopy"));
    // The fake only records close(), so the card stays open for the clicks and keys that follow.
    click(item("explainClose"));
    click(allNamed(root(), QStringLiteral("explainService"))[1]);
    QQuickItem* input = item("explainInput");
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    // Each event carries its character as text with key code 0; the input inserts the text and
    // needs no real key.
    for (QChar c : QStringLiteral("why?")) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &k);
    }
    EXPECT_EQ(explanation.question, "why?") << "the field writes the question";
    key(Qt::Key_Return);
    // One list holds the calls in order, so a missing, doubled or swapped call fails. followUp()
    // records the question as it stood when called, which shows that the field had written it
    // before Return.
    EXPECT_EQ(explanation.calls, (QStringList{"copyAnswer", "close", "handOff:chatgpt", "followUp:why?"}));

    explanation.question = ""; // the explanation clears it once asked
    // Assigning the member from C++ bypasses the property and sends no signal. publish() would not
    // help, because question has a notify signal of its own.
    emit explanation.questionChanged();
    EXPECT_EQ(input->property("text").toString(), "");
}

// The ring at the middle of its top edge: cover (alpha) of the rows going inwards.
std::vector<int> topEdge(explain::ExplainEdge& edge) {
    // As large as the card, and cleared to transparent, so the alpha read back comes from the ring
    // alone. Column 190 is the middle of 380, far from the rounded corners.
    QImage canvas(380, 250, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    edge.render(&p);
    p.end();
    std::vector<int> rows;
    for (int y = 0; y < 12; ++y)
        rows.push_back(qAlpha(canvas.pixel(190, y)));
    return rows;
}

TEST(ExplainEdge, ThinAndDimWhenIdleWiderWithAGlowWhileBusy) {
    explain::ExplainEdge edge;
    edge.setSize({380, 250});
    const auto idle = topEdge(edge);
    // 0.45 × 255 is about 115; the 3 allows for rounding in the painting.
    EXPECT_NEAR(idle[0], 0.45 * 255, 3) << "one point at 0.45";
    for (int y = 1; y < 12; ++y)
        EXPECT_EQ(idle[y], 0) << y;
    edge.setBusy(true);
    const auto busy = topEdge(edge);
    EXPECT_EQ(busy[0], 255);
    EXPECT_EQ(busy[1], 255) << "two points at full strength";
    EXPECT_GT(busy[4], 40) << "the glow inside the line";
    EXPECT_GT(busy[8], 0);
    EXPECT_LT(busy[8], busy[4]) << "fading inwards";
}

TEST(ExplainEdge, TheColoursTurnOnceEvery1Over035SecondsOnlyWhileBusyAndShown) {
    base::ManualScheduler ticks;
    FrameClock clock(1.0 / 30, ticks);
    // The frame clock is shared by the items, so the test puts its own in place. The inner block
    // destroys the ring and its window first; only then is the clock taken out, before it goes out
    // of scope itself.
    explain::useFrames(&clock);
    {
        // The ring needs a window around it, as it holds frames only while it is shown.
        QQuickWindow window;
        explain::ExplainEdge edge(window.contentItem());
        edge.setSize({380, 250});
        EXPECT_FALSE(edge.holdsFrames()) << "a still ring costs no frames";
        edge.setBusy(true);
        EXPECT_TRUE(edge.holdsFrames());
        EXPECT_TRUE(clock.running());

        QImage before(380, 250, QImage::Format_ARGB32_Premultiplied);
        // Paints the ring afresh at the current time and reads the middle of its top edge, where
        // the turning gradient shows as a change of colour.
        auto colourAt = [&] {
            before.fill(Qt::transparent);
            QPainter p(&before);
            edge.render(&p);
            return before.pixel(190, 0);
        };
        const QRgb start = colourAt();
        // A turn takes 1 / 0.35, about 2.86 s, so this is about 0.71 s; the next advance adds the
        // other three quarters.
        ticks.advance(1.0 / 0.35 / 4);
        EXPECT_NE(colourAt(), start) << "a quarter turn later";
        ticks.advance(1.0 / 0.35 * 3 / 4);
        const QRgb around = colourAt();
        // The clock moves in steps of 1/30 s, each 0.35 × 360 / 30 = 4.2 degrees, so a full turn
        // may end slightly off its start.
        EXPECT_NEAR(qRed(around), qRed(start), 12) << "one turn later, back where it was";
        EXPECT_NEAR(qGreen(around), qGreen(start), 12);
        EXPECT_NEAR(qBlue(around), qBlue(start), 12);

        edge.setVisible(false);
        EXPECT_FALSE(edge.holdsFrames()) << "hidden";
        edge.setVisible(true);
        edge.setBusy(false);
        EXPECT_FALSE(edge.holdsFrames());
        EXPECT_FALSE(clock.running()) << "the clock stops while not busy";
    }
    explain::useFrames(nullptr);
}

TEST(ExplainEdge, TheAngleAndTheSweepFollowTheirRates) {
    EXPECT_DOUBLE_EQ(explain::ExplainEdge::angle(0), 0);
    EXPECT_NEAR(explain::ExplainEdge::angle(1), 0.35 * 360, 1e-9);
    // The angle wraps at a full turn: 10 × 0.35 = 3.5 turns leaves half of one, 180 degrees.
    EXPECT_NEAR(explain::ExplainEdge::angle(10), 0.5 * 360, 1e-9) << "3.5 turns";
    // The sweep is a share of its period: 0.5 / 1.25 = 0.4, and at 1.25 it is back at 0.
    EXPECT_NEAR(explain::Shimmer::sweep(0.5), 0.4, 1e-9);
    EXPECT_NEAR(explain::Shimmer::sweep(1.25), 0, 1e-9) << "one sweep every 1.25 s";
}

} // namespace
