// The music views offscreen: their arithmetic, the bars and the dancing buddy on a model on
// fakes, the card's texts and buttons, and screenshots of the ear and the card.
#include "music/MusicViews.h"

#include "base/ManualScheduler.h"
#include "island/PanelSlots.h"
#include "music/MusicFakes.h"
#include "music/MusicItems.h"
#include "music/MusicLook.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <gtest/gtest.h>

// Statically linked QML plugins have to be named in the program, outside any namespace; otherwise
// the linker may drop them and the QML imports would not resolve.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_MusicPlugin)

using namespace music_test;

TEST(MusicLook, TheNoteRisesAndFadesOverOnePointSixSeconds) {
    struct Case {
        double t, phase;
    };
    // The phase is the fraction of t / 1.6: 2.4 / 1.6 = 1.5 gives 0.5 again. At exactly 1.6 the
    // cycle starts over, with the note back at its first place and fully opaque.
    for (const Case c : {Case{0, 0}, Case{0.8, 0.5}, Case{1.6, 0}, Case{2.4, 0.5}}) {
        const auto n = MusicLook::vibeNote(c.t, 20);
        EXPECT_NEAR(n.phase, c.phase, 1e-9) << c.t;
        EXPECT_NEAR(n.opacity, 1 - c.phase, 1e-9) << c.t;
        EXPECT_NEAR(n.dx, 9 + 3 * c.phase, 1e-9) << c.t;
        EXPECT_NEAR(n.dy, 5 + 7 * c.phase, 1e-9) << c.t;
    }
}

TEST(MusicLook, BarsNeverFallUnderTheirWidthAndRestAtFifteenPercentWhenPaused) {
    struct Case {
        double level;
        bool playing;
        double height, bar;
    };
    // Paused, the level of 0.9 is ignored and 15% of the height is used: 22 gives 3.3, but 14
    // gives 2.1, which is lifted to the bar width of 2.6. Playing, the bar is level times height
    // with the same lower limit.
    const Case cases[] = {{0.9, false, 14, 2.6},
                          {0.9, false, 22, 3.3},
                          {0, true, 14, 2.6},
                          {0.5, true, 14, 7},
                          {1, true, 22, 22}};
    for (const Case& c : cases)
        EXPECT_NEAR(MusicLook::barHeight(c.level, c.playing, c.height), c.bar, 1e-9)
            << c.level << " " << c.height;
    // Bars of 2.6 with gaps of 2.2 between them: 4 * 2.6 + 3 * 2.2 = 17. No bars means a width of
    // 0, not a negative gap.
    EXPECT_NEAR(MusicLook::barsWidth(4), 17, 1e-9);
    EXPECT_NEAR(MusicLook::barsWidth(7), 31.4, 1e-9);
    EXPECT_EQ(MusicLook::barsWidth(0), 0);
    EXPECT_EQ(MusicLook::bass({}), 0);
    // The mean of the first two bands, where a missing band counts as 0, so a lone 0.6 gives 0.3.
    // Later bands have no say: the 1 in the next line changes nothing.
    EXPECT_EQ(MusicLook::bass({0.6}), 0.3);
    // The odd digits are what (0.2 + 0.4) / 2 gives in doubles; the comparison is exact.
    EXPECT_EQ(MusicLook::bass({0.2, 0.4, 1}), 0.30000000000000004);
}

TEST(MusicLook, ALongLineShrinksToThreeQuartersBeforeItIsCut) {
    // Stands in for font metrics: the width grows in step with the size, and `width` is the
    // natural width at size 12.
    const auto measure = [](double width) { return [width](double size) { return width * size / 12; }; };
    struct Case {
        double natural, size;
        bool elide;
    };
    // In a space of 120, a width of 150 needs size 12 * 120 / 150 = 9.6. 160 fits exactly at 9,
    // the smallest size allowed, so it is not cut. 300 would still be 225 wide at 9 and has to be
    // elided.
    const Case cases[] = {{100, 12, false}, {150, 9.6, false}, {160, 9, false}, {300, 9, true}};
    for (const Case& c : cases) {
        const auto f = MusicLook::fit(12, 120, measure(c.natural));
        EXPECT_NEAR(f.size, c.size, 1e-9) << c.natural;
        EXPECT_EQ(f.elide, c.elide) << c.natural;
    }
}

namespace {

// Puts the real model and views on fakes and loads QML items into an offscreen window. Items made
// by a test are its locals, so they go before the engine and window here.
class MusicViews : public ::testing::Test {
protected:
    base::ManualScheduler clock;
    FakePlayers players;
    FakeAudio audio;
    platform::FakeHaptics haptics;
    TuloConfig config;
    std::unique_ptr<music::Music> model;
    // The callback of the latest lyric request; a new track's request replaces the one before.
    std::function<void(std::vector<LyricLine>)> lyrics;
    // A scheduler of its own, so moving `clock` for lyrics does not tick the frames. It stands
    // before `frames`, which is built from it.
    base::ManualScheduler frameTicks;
    FrameClock frames{1.0 / 30, frameTicks};
    // Comes after the model and the frame clock it is built on, so it is destroyed before them.
    std::unique_ptr<music::MusicViews> views;
    QQmlEngine engine;
    QQuickWindow window;

    void SetUp() override {
        registerLookQml();
        registerSymbolsQml();
        // The modules are compiled into the resources under this path; the imports in make() are
        // looked up there.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        model = std::make_unique<music::Music>(music::Music::Deps{
            clock,
            players,
            audio,
            haptics,
            [this] { return config; },
            {},
            {},
            [this](const music::Music::Track&, bool, std::optional<std::string>,
                   std::function<void(std::vector<LyricLine>)> done) { lyrics = std::move(done); }});
        views = std::make_unique<music::MusicViews>(
            *model, [] { return std::string("miso"); }, frames);
        window.resize(420, 200);
    }
    // Runs one poll round. `liveLevel` works as a switch, not as a level: a value of 0 or more
    // lets the first audio start succeed, provided exactly one has been requested.
    void play(const std::string& status, double liveLevel = -1) {
        model->poll();
        players.answer(state("A Rather Long Title For The Card", status, 0, "Somebody", ""));
        if (liveLevel >= 0 && audio.starts.size() == 1) audio.succeed(0);
    }
    std::unique_ptr<QQuickItem> make(const char* qml) {
        QQmlComponent c(&engine);
        c.setData(QByteArray("import QtQuick\nimport Tulo.Music\n") + qml,
                  QUrl(QStringLiteral("inline.qml")));
        EXPECT_TRUE(c.isReady()) << c.errorString().toStdString();
        // `views` is passed as an initial property so that it is set before the bindings are first
        // evaluated. The returned pointer owns the item.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(c.createWithInitialProperties(
            {{QStringLiteral("views"), QVariant::fromValue<QObject*>(views.get())}})));
        EXPECT_TRUE(item) << c.errorString().toStdString();
        // This sets the visual parent, which puts the item in the window's scene but does not hand
        // over ownership.
        if (item) item->setParentItem(window.contentItem());
        return item;
    }
    // Searches depth first through the visual children. An item with the right name but another
    // type gives null, and the search goes on with its siblings.
    template <class T> T* find(QQuickItem* root, const char* name) {
        if (root->objectName() == QLatin1String(name)) return qobject_cast<T*>(root);
        for (QQuickItem* c : root->childItems())
            if (T* t = find<T>(c, name)) return t;
        return nullptr;
    }
    QImage grab(QQuickItem* item) {
        auto result = item->grabToImage();
        if (!result) return {};
        // The grab is finished by the renderer later, so events must be processed until the image
        // is there.
        while (result->image().isNull())
            QCoreApplication::processEvents();
        return result->image();
    }
    // On the island's black, as a person sees it.
    static void keep(const QImage& picture, const char* name) {
        QDir().mkpath(QStringLiteral(TULO_SHOT_DIR));
        QImage image(picture.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        // The painter is a temporary that ends with this statement, so the image is no longer
        // being painted on when it is saved.
        QPainter(&image).drawImage(0, 0, picture);
        image.save(QStringLiteral(TULO_SHOT_DIR "/%1.png").arg(QString::fromLatin1(name)));
    }
};

} // namespace

TEST_F(MusicViews, PausedBarsRestLowAndTheFrameClockRunsOnlyWhilePlaying) {
    auto ear = make("BarsEar { count: 4; barHeight: 14 }");
    ASSERT_TRUE(ear);
    auto* bars = find<MusicBars>(ear.get(), "musicBars");
    ASSERT_TRUE(bars);
    EXPECT_NEAR(ear->implicitWidth(), 17, 1e-9);
    play("Paused");
    // 15% of 14 is 2.1, under the bar width, so all four rest at 2.6.
    EXPECT_EQ(bars->heights(), std::vector<double>(4, 2.6));
    EXPECT_FALSE(frames.running());
    play("Playing");
    EXPECT_TRUE(frames.running());
    // No live audio yet, so these are the synthetic bars, and at least one must stand above the
    // lowest height.
    const auto moving = bars->heights();
    EXPECT_GT(*std::max_element(moving.begin(), moving.end()), 2.6);
    // Playback goes on, but with the bars hidden nothing needs frames and the clock must stop.
    ear->setVisible(false);
    EXPECT_FALSE(frames.running());
    ear->setVisible(true);
    config.liveAudio = true;
    play("Playing", 0);
    EXPECT_EQ(bars->heights(), std::vector<double>(4, 2.6)); // live levels of 0
    play("Paused");
    EXPECT_FALSE(frames.running());
}

TEST_F(MusicViews, TheEarAndTheCardFollowTheTrack) {
    auto card = make("MusicCard { width: 400 }");
    ASSERT_TRUE(card);
    // Before the first track there is nothing to show, so the card starts hidden.
    EXPECT_FALSE(card->isVisible());
    play("Playing");
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(find<QQuickItem>(card.get(), "title")->property("text").toString(),
              QStringLiteral("A Rather Long Title For The Card"));
    EXPECT_EQ(find<QQuickItem>(card.get(), "artist")->property("text").toString(),
              QStringLiteral("Somebody"));
    EXPECT_EQ(find<QQuickItem>(card.get(), "playPause")->property("symbol").toString(),
              QStringLiteral("pause.fill"));

    // The artwork button raises the player; the round buttons send their commands.
    const auto click = [&](const char* name) {
        QQuickItem* b = find<QQuickItem>(card.get(), name);
        ASSERT_TRUE(b) << name;
        // The window expects scene coordinates, so the button's centre is converted from its own.
        const QPointF at = b->mapToScene(QPointF(b->width() / 2, b->height() / 2));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // `buttons` describes what is held after the event: the left button on the press, none
            // on the release.
            QMouseEvent e(type, at, at, window.mapToGlobal(at.toPoint()), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &e);
        }
    };
    window.show();
    click("artButton");
    click("previous");
    click("playPause");
    click("next");
    EXPECT_EQ(players.raised.size(), 1u);
    // The size is asserted first because the lines below index into the list. Their order must
    // match the order of the clicks.
    ASSERT_EQ(players.sent.size(), 3u);
    EXPECT_EQ(players.sent[0].second, platform::MediaCommand::previous);
    EXPECT_EQ(players.sent[1].second, platform::MediaCommand::playPause);
    EXPECT_EQ(players.sent[2].second, platform::MediaCommand::next);
    keep(grab(card.get()), "card-playing");

    auto ear = make("VibeEar { size: 18 }");
    ASSERT_TRUE(ear);
    EXPECT_EQ(ear->implicitWidth(), 28);
    EXPECT_EQ(ear->implicitHeight(), 26);
    keep(grab(find<QQuickItem>(ear.get(), "tuloVibe")), "ear-vibe");

    // The symbol names what a press would do next, so pausing changes it from pause to play.
    play("Paused");
    EXPECT_EQ(find<QQuickItem>(card.get(), "playPause")->property("symbol").toString(),
              QStringLiteral("play.fill"));
    model->poll();
    // An empty answer means the player is gone, and the card must hide itself again.
    players.answer(std::nullopt);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(MusicViews, TheLyricLineShowsTheCurrentTextOnly) {
    auto strip = make("LyricStrip { width: 120; height: 18; size: 12 }");
    ASSERT_TRUE(strip);
    auto* text = find<LyricText>(strip.get(), "lyricLine");
    ASSERT_TRUE(text);
    play("Playing");
    // Calling an empty std::function would throw, so the test stops here if the model made no
    // request.
    ASSERT_TRUE(lyrics);
    lyrics(
        {{0, "first words"}, {1, ""}, {2, "a line far too long to be drawn whole in a strip this narrow"}});
    EXPECT_EQ(text->text(), QStringLiteral("first words"));
    EXPECT_FALSE(text->elided());
    // The position moves from 0 to 1, where the second entry, with no text, becomes current.
    clock.advance(1);
    EXPECT_TRUE(text->text().isEmpty()); // an empty line is a pause
    clock.advance(1);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("a line far")));
    // 9 is three quarters of the strip's size of 12, the smallest the fit allows. The line is
    // still too wide there, so it is elided as well.
    EXPECT_NEAR(text->drawnSize(), 9, 1e-9);
    EXPECT_TRUE(text->elided());
    // A disabled item takes no mouse input, so the strip does not catch clicks.
    EXPECT_FALSE(strip->isEnabled());
}
