// The Tray tab's hot paths: the model's refresh with 200 kept files (each asked once whether it
// exists), three arrivals and five desks (budget 1 ms); the capture sheet's derivations with a
// 20,000-character text through the real copy decoder (budget 3 ms); a 24-megapixel JPEG to a
// tile picture as the worker does it (budget 80 ms); the Tray tab made with 200 tiles (budget
// 120 ms to the first frame; measured here up to laid out, without the window's paint).
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "capture/ClipDecoder.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "island/SheetModel.h"
#include "island/TrayModel.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"
#include "shell/Icons.h"
#include "shell/Store.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <fstream>

// Times four pieces of work, each in a function that prepares its data before the timed loop and
// leaves the call under test inside it. Two of them run a model's compute on hand-made input
// without a hub or store, one reads back a JPEG it wrote itself, and the last builds a QML tab
// over a real hub and store. The ones that need the disk share one temporary directory. main
// creates the Qt application before it runs them, because the tab benchmark opens a window object.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

// Created on the first call and removed with its contents when the process exits. The benchmark
// library may call a function several times while it settles the number of iterations, so a
// repeated setup finds the files of the previous call here.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

void TrayRefresh(benchmark::State& state) {
    const std::string dir = scratch().path().toStdString();
    std::vector<CaptureItem> items;
    for (int i = 0; i < 200; ++i) {
        CaptureItem it;
        it.id = "id" + std::to_string(i);
        it.kind = CaptureItem::Kind::file;
        it.title = "file " + std::to_string(i) + ".pdf";
        it.path = dir + "/" + it.title;
        // Even numbers are written and odd ones stay paths to nothing, so 100 files exist and 100
        // do not. The stream is a temporary, closed by the end of the statement.
        if (i % 2 == 0) std::ofstream(*it.path) << "x";
        // Gives 29 of the 200 items a desk, spread over all five: item 7 goes to D2, item 14 to
        // D4.
        if (i % 7 == 0) it.workspaceID = "D" + std::to_string(i % 5);
        items.push_back(std::move(it));
    }
    std::vector<Workspace> desks;
    for (int i = 0; i < 5; ++i)
        desks.push_back(Workspace{"D" + std::to_string(i), "Desk " + std::to_string(i), {}, {}, {}, {}, 1});
    const std::vector<services::Arrival> arrivals{
        {dir + "/a.png", {}, true}, {dir + "/b.zip", {}, false}, {dir + "/c.pdf", {}, false}};
    for (auto _ : state) {
        auto v = TrayModel::compute({items, desks, arrivals, false, std::nullopt, {}});
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(TrayRefresh)->Unit(benchmark::kMicrosecond);

void SheetWithALongText(benchmark::State& state) {
    std::string text;
    while (text.size() < 20000)
        text += "The quick brown fox jumps over the lazy dog. ";
    // Each round adds 45 characters, so the loop stops after 445 rounds at 20,025; the cut makes
    // it exactly 20,000.
    text.resize(20000);
    CaptureItem it;
    it.id = "t";
    it.kind = CaptureItem::Kind::text;
    it.title = "The quick brown fox";
    it.text = text;
    const std::vector<std::string> sheet{"t"};
    const std::optional<std::string> none;
    // Taken once, so every pass decodes against the same moment.
    const auto now = std::chrono::system_clock::now();
    for (auto _ : state) {
        // The lookup ignores the id, as the sheet holds just one, and returns a copy of the item:
        // each lookup also copies the 20,000 characters within the measured time.
        auto v = SheetModel::compute(
            {sheet, [&](const std::string&) { return std::optional<CaptureItem>(it); }, none, false,
             [&](const std::string& t) -> std::optional<services::Answer> {
                 const auto d = ClipDecoder::decode(t, {now, "Europe/Paris"});
                 if (!d) return std::nullopt;
                 return services::Answer{"", d->title, d->detail, d->copy};
             }});
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(SheetWithALongText)->Unit(benchmark::kMicrosecond);

void PhotoToTile(benchmark::State& state) {
    const std::string photo = scratch().path().toStdString() + "/24mp.jpg";
    {
        // The inner block frees this image, about 96 MB at four bytes a pixel, before timing
        // starts; only the file is left.
        QImage big(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); x += 8)
                big.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        big.save(QString::fromStdString(photo), "JPEG", 85);
    }
    for (auto _ : state) {
        auto tile = Icons::readScaled(photo, Icons::thumbPixels);
        benchmark::DoNotOptimize(tile);
    }
}
BENCHMARK(PhotoToTile)->Unit(benchmark::kMillisecond);

// Positioners lay out when the window polishes: forced here, as the first frame would.
void layOut(QQuickItem* item) {
    // The index is -1 for an item without the method, so plain items are passed over. Children are
    // listed after this call, so those that the layout itself creates are reached too.
    if (item->metaObject()->indexOfMethod("forceLayout()") >= 0)
        QMetaObject::invokeMethod(item, "forceLayout");
    for (QQuickItem* child : item->childItems())
        layOut(child);
}

void TrayTabWith200Tiles(benchmark::State& state) {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    testing_support::FakeNeighbours fakes;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    Engine engine{fakes.neighbours, clock};
    Hub hub(Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }});
    Store store(scratch().path().toStdString() + "/store", clock);
    std::vector<CaptureItem> items;
    for (int i = 0; i < 200; ++i) {
        CaptureItem it;
        it.id = "id" + std::to_string(i);
        it.kind = i % 2 ? CaptureItem::Kind::link : CaptureItem::Kind::text;
        it.title = "Item " + std::to_string(i);
        if (i % 2)
            it.link = "https://example.com/" + std::to_string(i);
        else
            it.text = "Some kept text, number " + std::to_string(i);
        items.push_back(std::move(it));
    }
    store.add(items);
    registerLookQml();
    registerSymbolsQml();
    // Declared after the hub and the store, so it is destroyed before them: the context properties
    // below point at both without owning them.
    QQmlEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    qml.rootContext()->setContextProperty(QStringLiteral("theHub"), &hub);
    qml.rootContext()->setContextProperty(QStringLiteral("theStore"), &store);
    // Never shown, so it draws no frame and the layout has to be forced.
    QQuickWindow window;
    QQmlComponent component(&qml);
    component.setData("import QtQuick\nimport Tulo.Island\nTrayTab { width: 784; height: 520; hub: theHub; "
                      "store: theStore }",
                      QUrl(QStringLiteral("inline.qml")));
    for (auto _ : state) {
        // The caller owns what create() returns, and setParentItem sets only the visual parent.
        // The tab is therefore deleted at the end of each pass, inside the measured time, and tabs
        // do not pile up in the window.
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
        root->setParentItem(window.contentItem());
        layOut(root.get());
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(TrayTabWith200Tiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Comes first so that Qt takes its own switches out of argc and argv before the benchmark
    // library parses the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
