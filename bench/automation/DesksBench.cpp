// Desks' and quick actions' hot paths against their budgets: the quick actions of the app in
// front under 5 µs; one desktop entry's Exec line parsed and filled under 5 µs; a snapshot of
// 20 apps with 40 windows read from the X server under 20 ms (one round trip for every window;
// with a display, the window manager's client list set by the program itself); the immediate part
// of a resume (20 apps shown or started, 40 pages in 3 browsers handed over, the others hidden)
// under 5 ms on fakes, launches excluded.
#include "automation/AppTable.h"
#include "automation/Desks.h"
#include "automation/QuickActions.h"
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "platform/fake/FakeApps.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeSounds.h"
#include "platform/x11/XcbApps.h"
#include "shell/Store.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

void QuickActionsOfTheFrontApp(benchmark::State& state) {
    const TuloConfig config;
    // The callbacks are matched to the fields by position, so a field added or moved in QuickRuns
    // has to be followed here. All nine are empty.
    const automation::QuickRuns runs{
        [](const std::string&) {}, [](int) {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            automation::quickActions("com.google.Chrome", platform::AppKind::chromium, config, runs));
}
BENCHMARK(QuickActionsOfTheFrontApp);

void ExecLineFilled(benchmark::State& state) {
    platform::DesktopEntry e;
    // Without the C++ escapes this has a quoted path with a space, escaped quotes inside an
    // argument, a doubled percent sign and three field codes. By the Desktop Entry rules,
    // --rate=50%% stands for --rate=50%, %c for the name Notes, and %U for both addresses, each as
    // its own argument.
    e.exec = "\"/opt/My Notes/bin/notes\" --class=\"Notes \\\"Pro\\\"\" --rate=50%% %i --name %c %U";
    e.icon = "notes";
    e.name = "Notes";
    const std::vector<std::string> urls{"https://a.example/", "file:///home/u/x.txt"};
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::execCommand(e, urls));
}
BENCHMARK(ExecLineFilled);

void SnapshotOnX(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    // This connection only sets the scene. XcbApps is built without it, which is why the requests
    // sent here have to be known to be done before it reads.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < 40; ++i) {
        // The windows are created but never mapped, so nothing appears on the screen. They exist
        // only to carry a class, a title and a place in the client list.
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10 * i, 10 * i, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // WM_CLASS holds two strings, instance then class, each ended by a NUL. The NULs are added
        // as single characters because a C string literal would stop at them. Halving i gives each
        // pair of windows one class: 0 and 1 are BenchApp0, 38 and 39 are BenchApp19.
        std::string wmClass = std::string("bench") + '\0' + "BenchApp" + std::to_string(i / 2) + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(wmClass.size()), wmClass.data());
        const std::string title = "Window " + std::to_string(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            std::uint32_t(title.size()), title.data());
        windows.push_back(w);
    }
    auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 16, "_NET_CLIENT_LIST"), nullptr);
    xcb_atom_t clientList = a->atom;
    std::free(a);
    // This has to be read before the next request replaces the property, or it would return the
    // bench's own forty windows. The length is in 32-bit units, so at most 4096 window ids are
    // fetched.
    xcb_get_property_reply_t* saved = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, clientList, XCB_ATOM_WINDOW, 32,
                        std::uint32_t(windows.size()), windows.data());
    // The reply itself is not wanted. The server handles a connection's requests in order, so once
    // it arrives the windows and the list are in place; without this wait, XcbApps could read the
    // root window too early.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    platform::XcbApps apps(automation::appTable(), {}, "com.dorvent.tulo");
    benchmark::DoNotOptimize(apps.runningApps()); // the identities are cached after the first sight
    std::size_t listed = 0;
    for (auto _ : state)
        listed = apps.runningApps().size();
    // With forty windows in twenty classes, 20 here means that windows of one class were counted
    // as one app.
    state.counters["apps"] = double(listed);
    // The display's own client list as it was.
    if (saved && saved->type != XCB_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, clientList, XCB_ATOM_WINDOW, 32,
                            std::uint32_t(xcb_get_property_value_length(saved) / 4),
                            xcb_get_property_value(saved));
    else
        xcb_delete_property(c, screen->root, clientList);
    // The value passed on above points into this reply, so it can be freed only after that request
    // has been made.
    std::free(saved);
    for (xcb_window_t w : windows)
        xcb_destroy_window(c, w);
    xcb_disconnect(c);
}
BENCHMARK(SnapshotOnX)->Unit(benchmark::kMillisecond);

void RestoreImmediatePart(benchmark::State& state) {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    testing_support::FakeNeighbours fakes;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    Engine engine{fakes.neighbours, clock};
    Hub hub(Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }});
    // Declared before the store so that it is destroyed after it: the folder is still there for as
    // long as the store exists.
    QTemporaryDir dir;
    Store store(dir.path().toStdString(), clock);
    platform::FakeApps apps;
    platform::FakeScreens screens;
    Workspace desk;
    desk.id = "D";
    desk.name = "Bench";
    // Even numbers are listed as running and odd ones only as installable, so ten of the desk's
    // apps are there to be shown and ten have to be started. Each has two windows recorded.
    for (int i = 0; i < 20; ++i) {
        const std::string id = "org.bench.App" + std::to_string(i);
        desk.apps.push_back({id, "App", {{0, 0, 400, 300, "w"}, {10, 10, 400, 300, "v"}}});
        if (i % 2 == 0)
            apps.listed.push_back({id, "App", platform::AppKind::other, true, false, {}});
        else
            apps.installable.insert(id);
    }
    // Ten running apps that the desk does not name, which gives the restore something to hide.
    for (int i = 0; i < 10; ++i)
        apps.listed.push_back(
            {"org.other.App" + std::to_string(i), "Other", platform::AppKind::other, true, false, {}});
    const char* browsers[] = {"org.mozilla.firefox", "org.chromium.Chromium", "com.google.Chrome"};
    // The pages go round the three browsers in turn, so the first gets 14 and the other two 13
    // each.
    for (int i = 0; i < 40; ++i)
        desk.tabs.push_back({browsers[i % 3], "https://example.com/page/" + std::to_string(i), "Page"});
    std::size_t handed = 0;
    // The dependencies are given by position. The tab reader answers at once with an empty list
    // and the page opener only adds up addresses, so no browser is started or waited for.
    automation::Desks desks(automation::Desks::Deps{
        apps,
        screens,
        sounds,
        clock,
        hub,
        [&]() -> Store& { return store; },
        [](std::function<void(std::vector<TabRecord>)> done) { done({}); },
        [&](const std::vector<std::string>& urls, const std::string&) { handed += urls.size(); },
        [] { return true; },
        {},
        "com.dorvent.tulo",
        {},
        {},
        {}});
    // The manual clock is neither moved nor told to run due work in this loop, so steps left on it
    // for later stay out of the timing.
    for (auto _ : state) {
        desks.restore(desk, true, true);
        // The fake's records are emptied each round, so one restore's entries are not carried into
        // the next.
        apps.launched.clear();
        apps.hidden.clear();
        apps.unhidden.clear();
    }
    // The sum over all iterations is divided back to one restore: 800 pages in 20 iterations would
    // show as 40, the number the desk holds.
    state.counters["pages"] = double(handed) / double(state.iterations());
}
BENCHMARK(RestoreImmediatePart)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // A display gives the snapshot real screens; without one the rest still runs.
    if (!std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is built, so the variable above must be set
    // first. Qt also takes its own options out of argv here, before the benchmark library reads
    // the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
