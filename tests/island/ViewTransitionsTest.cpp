// How views enter and leave the island, sampled part-way through their animations on an
// animation clock the test steps by hand: the keyed switch of the island's content, and the
// start-up sweep fading in and out.
#include "island/HubFixture.h"
#include "island/Ignition.h"
#include "shell/style/LookQml.h"

#include <QAnimationDriver>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

// Every Qt animation in the process (QML behaviours and C++ QVariantAnimations) runs on this
// clock while it is installed.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations() {
        install();
        // Qt's timer forgets the time of its last tick while nothing animates and then takes
        // everything since as the first step: one endless animation keeps it counting.
        keepCounting_.setStartValue(0.0);
        keepCounting_.setEndValue(1.0);
        keepCounting_.setDuration(1000);
        keepCounting_.setLoopCount(-1);
        keepCounting_.start();
    }
    ~SteppedAnimations() override { uninstall(); }
    void step(int ms) {
        // Animations start through a chain of queued calls.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        now_ += ms;
        advance();
        QCoreApplication::processEvents();
    }
    // Counted from each start, as Qt's own driver does.
    qint64 elapsed() const override { return now_ - startedAt_; }

protected:
    void start() override {
        startedAt_ = now_;
        QAnimationDriver::start();
    }

private:
    qint64 now_ = 0;
    qint64 startedAt_ = 0;
    QVariantAnimation keepCounting_;
};

class KeyedSwitchTest : public ::testing::Test {
protected:
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> sw;
    SteppedAnimations animations;

    void SetUp() override {
        registerLookQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tulo.Island\n"
                          "KeyedSwitch { width: 200; height: 40; component: Component { Item {} } }",
                          QUrl(QStringLiteral("inline.qml")));
        sw.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(sw) << component.errorString().toStdString();
    }

    // Switches to a view with its transition, as the island's content sets both together.
    void show(const char* key, double scaleFrom) {
        sw->setProperty("scaleFrom", scaleFrom);
        sw->setProperty("key", QString::fromLatin1(key));
        QCoreApplication::processEvents(); // the switch swaps a moment later
    }
    QList<QQuickItem*> views(bool leaving) const {
        QList<QQuickItem*> out;
        for (QQuickItem* item : sw->childItems())
            if (item->property("leaving").toBool() == leaving) out.push_back(item);
        return out;
    }
    // Runs every animation to its end.
    void settle() {
        for (int i = 0; i < 100; ++i)
            animations.step(32);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // views that left
    }
};

} // namespace

TEST_F(KeyedSwitchTest, EachViewEntersAndLeavesWithItsOwnTransition) {
    struct Case {
        const char* from;
        double fromScale;
        const char* to;
        double toScale;
    } cases[] = {
        {"alert", 0.95, "compact", 1},   // the alert shrinks away; the compact view only fades in
        {"compact", 1, "alert", 0.95},   // and the other way round
        {"open", 0.97, "compact", 1},    // the panel shrinks away too
        {"alert", 0.95, "alert2", 0.95}, // a new alert replaces the old one
        {"recipes", 0.96, "open", 0.97}, // each by its own factor
        {"drop", 1, "compact", 1},       // fade only, both ways
    };
    for (const Case& c : cases) {
        show(c.from, c.fromScale);
        settle();
        ASSERT_EQ(views(false).size(), 1) << c.from;
        ASSERT_TRUE(views(true).isEmpty()) << c.from;
        QQuickItem* before = views(false).front();
        EXPECT_DOUBLE_EQ(before->scale(), 1) << c.from;
        EXPECT_DOUBLE_EQ(before->opacity(), 1) << c.from;

        show(c.to, c.toScale);
        animations.step(48); // early in the transition
        ASSERT_EQ(views(true).size(), 1) << c.from << " to " << c.to;
        ASSERT_EQ(views(false).size(), 1) << c.from << " to " << c.to;
        QQuickItem* leaving = views(true).front();
        QQuickItem* entering = views(false).front();
        EXPECT_EQ(leaving, before);
        // Both fade, part-way.
        EXPECT_GT(leaving->opacity(), 0) << c.from << " to " << c.to;
        EXPECT_LT(leaving->opacity(), 1) << c.from << " to " << c.to;
        EXPECT_GT(entering->opacity(), 0) << c.from << " to " << c.to;
        EXPECT_LT(entering->opacity(), 1) << c.from << " to " << c.to;
        // Each scales by its own factor, or not at all.
        if (c.fromScale < 1) {
            EXPECT_LT(leaving->scale(), 0.999) << c.from << " leaving";
            EXPECT_GT(leaving->scale(), c.fromScale) << c.from << " leaving";
        } else {
            EXPECT_DOUBLE_EQ(leaving->scale(), 1) << c.from << " leaving";
        }
        if (c.toScale < 1) {
            EXPECT_LT(entering->scale(), 0.999) << c.to << " entering";
            EXPECT_GT(entering->scale(), c.toScale) << c.to << " entering";
        } else {
            EXPECT_DOUBLE_EQ(entering->scale(), 1) << c.to << " entering";
        }
        EXPECT_EQ(leaving->transformOrigin(), QQuickItem::Top);
        EXPECT_EQ(entering->transformOrigin(), QQuickItem::Top);

        // At the end the old view is gone and the new one stands at full size.
        settle();
        EXPECT_TRUE(views(true).isEmpty()) << c.from << " to " << c.to;
        ASSERT_EQ(views(false).size(), 1);
        EXPECT_DOUBLE_EQ(views(false).front()->scale(), 1);
        EXPECT_DOUBLE_EQ(views(false).front()->opacity(), 1);
    }
}

namespace {

class SweepFadeTest : public testing_support::HubFixture {
protected:
    SteppedAnimations animations;
};

} // namespace

TEST_F(SweepFadeTest, SweepFadesInWhenItStartsAndOutWhenItEnds) {
    Ignition sweep;
    sweep.setHub(&hub());
    EXPECT_FALSE(sweep.isVisible());

    hub().igniteNow();
    EXPECT_TRUE(sweep.isVisible());
    EXPECT_LT(sweep.opacity(), 0.05); // not at full strength at once
    animations.step(int(Ignition::fadeIn * 1000 / 2));
    EXPECT_GT(sweep.opacity(), 0.2);
    EXPECT_LT(sweep.opacity(), 0.8);
    animations.step(int(Ignition::fadeIn * 1000));
    EXPECT_DOUBLE_EQ(sweep.opacity(), 1);
    EXPECT_TRUE(sweep.isVisible());

    // After 1.9 s the hub ends it with a half-second fade.
    clock.advance(1.9);
    EXPECT_FALSE(hub().igniting());
    animations.step(250);
    EXPECT_GT(sweep.opacity(), 0.05);
    EXPECT_LT(sweep.opacity(), 0.95);
    EXPECT_TRUE(sweep.isVisible());
    animations.step(300);
    EXPECT_DOUBLE_EQ(sweep.opacity(), 0);
    EXPECT_FALSE(sweep.isVisible());
}
