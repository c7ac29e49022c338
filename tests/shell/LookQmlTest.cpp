// The style kit as QML sees it: colours, the accent's change signal and the spring easing.
#include "shell/style/LookQml.h"

#include "shell/style/Accent.h"
#include "shell/style/Look.h"

#include <QEasingCurve>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Loads a small QML item whose properties bind to the Look singleton, then compares what QML read
// with the C++ values of Look and Accent. The module is registered before the component is loaded,
// since the QML imports it. The bindings stay live, so a later accent change shows whether its
// signal reaches QML.
const char* const qml = R"(
import QtQuick
import Tulo.Style
Item {
    property color card: Look.card
    property color red: Look.red
    property color accent: Look.accent
    property int duration: Look.springDuration
    property color ember: Look.spectrum("ember")[1]
    property int iceSize: Look.spectrum("ice").length
    NumberAnimation { objectName: "anim"; easing: Look.easing; duration: Look.springDuration }
}
)";

// The accent is process-wide, so the destructor puts it back for whichever test runs next.
struct AccentReset {
    ~AccentReset() { Accent::setColor(Color::hex("#F2F2F7")); }
};

} // namespace

TEST(LookQml, SingletonGivesColoursAccentAndSpring) {
    registerLookQml();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(qml, QUrl("qrc:/look-test.qml"));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();

    EXPECT_EQ(root->property("card").value<QColor>(), toQColor(Look::card()));
    EXPECT_EQ(root->property("red").value<QColor>(), QColor(0xFF, 0x5A, 0x5F));
    EXPECT_EQ(root->property("ember").value<QColor>(), QColor(0xFF, 0xB8, 0x6B));
    EXPECT_EQ(root->property("iceSize").toInt(), 4);

    const int duration = root->property("duration").toInt();
    // The spring counts in seconds and QML in whole milliseconds, hence the factor 1000 and the
    // rounding.
    EXPECT_EQ(duration, static_cast<int>(std::lround(Look::spring().settleDuration() * 1000)));

    auto* anim = root->findChild<QObject*>("anim");
    ASSERT_TRUE(anim);
    const auto curve = anim->property("easing").value<QEasingCurve>();
    EXPECT_EQ(curve.type(), QEasingCurve::Custom);
    for (double p : {0.1, 0.3, 0.5, 0.9}) {
        // Progress p is the moment p * duration in milliseconds; dividing by 1000 gives the spring
        // its seconds.
        EXPECT_NEAR(curve.valueForProgress(p), Look::spring().value(p * duration / 1000.0), 2e-3) << p;
    }
    EXPECT_EQ(curve.valueForProgress(0), 0);
    EXPECT_EQ(curve.valueForProgress(1), 1);
    // At 0.387 s the spring is past its target, so a curve clamped to 1 would fail here.
    EXPECT_GT(curve.valueForProgress(0.387 * 1000 / duration), 1); // the overshoot survives into QML

    AccentReset reset;
    EXPECT_EQ(root->property("accent").value<QColor>(), QColor(0xF2, 0xF2, 0xF7));
    Accent::setColor(Color::hex("#5BE3A0"));
    EXPECT_EQ(root->property("accent").value<QColor>(), QColor(0x5B, 0xE3, 0xA0));
}
