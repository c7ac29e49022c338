// Now playing's hot paths: the bars of one frame (synthetic and from the meter), one meter
// buffer through the spectrum and the smoothing, the lyric reader over 200 lines, the current
// line's look-up, a title's clean-up, a 640-pixel JPEG decoded to the card's tile, and one
// PropertiesChanged of a new track applied by the bus source (budgets: bars 0.5 µs, a buffer
// 40 µs, parse 150 µs, index 50 ns, clean 5 µs, the JPEG 20 ms, the change 100 µs). The change is
// measured on a connection that is not connected, so the position question it sends fails at
// once: the bus's own round trip is not part of it.
#include "base/ManualScheduler.h"
#include "music/ArtLoader.h"
#include "music/Lyrics.h"
#include "music/Meter.h"
#include "music/Music.h"
#include "music/MusicFakes.h"
#include "platform/x11/MprisNowPlaying.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

namespace {

void barsSynthetic(benchmark::State& state) {
    base::ManualScheduler clock;
    music_test::FakePlayers players;
    music_test::FakeAudio audio;
    platform::FakeHaptics haptics;
    music::Music model(
        music::Music::Deps{clock, players, audio, haptics, [] { return TuloConfig{}; }, {}, {}, {}});
    auto at = clock.now();
    for (auto _ : state) {
        at += std::chrono::milliseconds(33);
        benchmark::DoNotOptimize(model.bars(at, 7));
    }
}
BENCHMARK(barsSynthetic);

void meterBuffer(benchmark::State& state) {
    music_test::FakeAudio audio;
    music::Meter meter(audio);
    meter.want(true);
    audio.succeed(0);
    std::vector<float> samples(1024);
    for (std::size_t k = 0; k < samples.size(); ++k)
        samples[k] = float(0.4 * std::sin(2 * std::numbers::pi * 440 * double(k) / 48000));
    for (auto _ : state)
        audio.starts[0].buffer(samples.data(), 4096);
    benchmark::DoNotOptimize(meter.read());
}
BENCHMARK(meterBuffer);

std::string lrc(int lines) {
    std::string text = "[ar:Someone]\n[ti:Song]\n";
    for (int i = 0; i < lines; ++i) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "[%02d:%05.2f]", i / 60, std::fmod(i * 1.37, 60.0));
        text += std::string(stamp) + " and the words of line " + std::to_string(i) + " go here\n";
    }
    return text;
}

void parse200(benchmark::State& state) {
    const std::string text = lrc(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(Lyrics::parse(text));
}
BENCHMARK(parse200);

void index200(benchmark::State& state) {
    const auto lines = Lyrics::parse(lrc(200));
    double t = 0;
    for (auto _ : state) {
        t = t > 300 ? 0 : t + 0.2;
        benchmark::DoNotOptimize(Lyrics::index(lines, t));
    }
}
BENCHMARK(index200);

void cleanTitle(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Lyrics::clean("Song Title (Remastered 2009) [Official Video] - Live at the Arena"));
}
BENCHMARK(cleanTitle);

void decodeJpeg640(benchmark::State& state) {
    QImage picture(640, 640, QImage::Format_RGB32);
    QPainter p(&picture);
    for (int i = 0; i < 640; i += 20)
        p.fillRect(i, 0, 20, 640, QColor::fromHsv((i * 7) % 360, 200, 220));
    p.end();
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    picture.save(&out, "JPEG", 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(music::ArtLoader::decode(jpeg, 92));
}
BENCHMARK(decodeJpeg640)->Unit(benchmark::kMillisecond);

void propertiesChanged(benchmark::State& state) {
    platform::MprisNowPlaying source(QDBusConnection(QStringLiteral("none")));
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.spotify");
    QMetaObject::invokeMethod(&source, "nameOwnerChanged", Qt::DirectConnection, Q_ARG(QString, name),
                              Q_ARG(QString, QString()), Q_ARG(QString, QStringLiteral(":1.42")));
    int track = 0;
    long long n = 0;
    for (auto _ : state) {
        QVariantMap meta{
            {QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/t/%1").arg(++track)))},
            {QStringLiteral("xesam:title"), QStringLiteral("Song %1").arg(track)},
            {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("One"), QStringLiteral("Two")}},
            {QStringLiteral("xesam:album"), QStringLiteral("Album")},
            {QStringLiteral("mpris:length"), qlonglong(215000000)},
            {QStringLiteral("mpris:artUrl"), QStringLiteral("https://i.scdn.co/image/ab67616d0000b273")}};
        source.apply(name, {{QStringLiteral("Metadata"), meta},
                            {QStringLiteral("PlaybackStatus"),
                             track % 2 ? QStringLiteral("Playing") : QStringLiteral("Paused")}});
        if (++n % 1000 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents(); // the failed position questions' watchers go
            state.ResumeTiming();
        }
    }
    const auto shown = source.current();
    if (!shown || shown->title != QStringLiteral("Song %1").arg(track).toStdString())
        state.SkipWithError("the change was not applied");
}
BENCHMARK(propertiesChanged);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
