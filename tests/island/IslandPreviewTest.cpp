// Not run by default: puts the island with the compact views on the X display and saves
// screenshots of its states, for a person to look at. Run under Xvfb with a compositing manager:
//   TULO_PREVIEW_DIR=/tmp/shots island_view_tests --gtest_also_run_disabled_tests
//     --gtest_filter='*Preview*'
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"
#include "island/HubFixture.h"
#include "island/IslandLayout.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

namespace {

// Takes the controller's place for the QML root and refuses whatever is dropped, so the preview
// needs no real controller.
class DropSink : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool drop(const QVariant&, const QString&) { return false; }
};

// Runs the event loop for the whole time, so animations and repaints go on; a plain sleep would
// freeze them.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class IslandPreview : public testing_support::HubFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp, so anything it builds from the geometry already sees the
        // notch.
        geometryValue.screenFrame = {0, 0, 1920, 1080};
        geometryValue.cut = {200, 38};
        geometryValue.hasNotch = true;
        HubFixture::SetUp();
    }
};

} // namespace

TEST_F(IslandPreview, DISABLED_Screenshots) {
    const QString dir = qEnvironmentVariable("TULO_PREVIEW_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "set TULO_PREVIEW_DIR";
    registerLookQml();
    registerSymbolsQml();
    // Layout and sink are declared before the view so that they outlive it; its QML holds bare
    // pointers to both.
    IslandLayout layout(hub());
    DropSink sink;
    QQuickView view;
    view.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view.setColor(Qt::transparent);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Must come before setSource, which creates the root object with these properties.
    view.setInitialProperties({{QStringLiteral("hub"), QVariant::fromValue<QObject*>(&hub())},
                               {QStringLiteral("layout"), QVariant::fromValue<QObject*>(&layout)},
                               {QStringLiteral("controller"), QVariant::fromValue<QObject*>(&sink)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Island/IslandRoot.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    // 700 wide and centred, so it starts at x 610, where the screenshots start too.
    view.setGeometry(1920 / 2 - 350, 0, 700, 180);
    view.show();
    // Below the 180 high window, so hovering does not change the pictures.
    QCursor::setPos(700, 400);

    auto shot = [&](const char* name) {
        // Real time for the animations to settle; the fixture's clock moves only through
        // advance().
        wait(700);
        QScreen* screen = QGuiApplication::primaryScreen();
        // Window 0 is the whole screen, so the picture includes what lies behind the transparent
        // parts.
        screen->grabWindow(0, 610, 0, 700, 170).save(dir + QLatin1Char('/') + QLatin1String(name) + ".png");
    };
    shot("1-eyes-calm");
    hub().feel(Mood::happy, 60);
    shot("2-eyes-happy");
    hub().feel(Mood::sleepy, 60);
    shot("3-eyes-sleepy");
    hub().feel(Mood::calm, 60);
    fakes.focus.item = LiveItem("focus", "scope", Color::hex("#5BE3A0"), "24:59", "", std::nullopt, true, 50);
    clock.advance(1);
    shot("4-live-item");
    fakes.focus.item.reset();
    clock.advance(1);
    std::vector<AlertAction> actions;
    actions.emplace_back("Not now", false, [] {});
    actions.emplace_back("Focus 25m", true, [] {});
    hub().show(IslandAlert("scope", Color::hex("#F2F2F7"), "Jumping around a lot",
                           "Want 25 minutes of focus? I'll hold the distractions.", std::move(actions)));
    shot("5-alert-actions");
    // The alert gets time to leave before the sweep starts, so the two do not mix in the last
    // picture.
    hub().dismissAlert();
    clock.advance(1);
    wait(700);
    hub().igniteNow();
    wait(550); // about half-way through the 1.25 s sweep
    // Grabbed directly, as shot() would wait another 700 ms and reach 1250, the sweep's end.
    QScreen* screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0, 610, 0, 700, 170).save(dir + QStringLiteral("/6-sweep.png"));
}

#include "IslandPreviewTest.moc"
