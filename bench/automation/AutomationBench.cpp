// App automation's hot paths against their budgets: an activation updates Context under 2 ms
// (a cached identity under 20 µs), a chord is parsed and mapped in well under a microsecond and
// sent and flushed under 1 ms (with a display), the identity of an unknown class is resolved over
// a few hundred desktop entries, and a 10 MB session JSON is read under 100 ms with at most
// 30 MB of memory beyond its text (what the reader keeps is the counter "kept_MB"; the SAX reader
// holds only the current tab's entries besides).
#include "automation/AppTable.h"
#include "automation/Context.h"
#include "automation/FirefoxSession.h"
#include "automation/KeyChord.h"
#include "base/ManualScheduler.h"
#include "platform/fake/FakeApps.h"
#include "platform/x11/XTestKeySender.h"
#include "platform/x11/XcbApps.h"

#include <QCoreApplication>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

namespace {

void ChordParseAndStroke(benchmark::State& state) {
    for (auto _ : state) {
        auto chord = KeyChord::parse("cmd+shift+t");
        benchmark::DoNotOptimize(KeyChord::stroke(*chord, platform::AppKind::terminal));
    }
}
BENCHMARK(ChordParseAndStroke);

void ContextActivation(benchmark::State& state) {
    base::ManualScheduler scheduler;
    platform::FakeApps apps;
    automation::Context context({apps,
                                 scheduler,
                                 [] { return true; },
                                 [] { return true; },
                                 [] {},
                                 [](const std::string&) { return false; },
                                 "com.dorvent.tulo",
                                 {}});
    context.start();
    QImage icon(64, 64, QImage::Format_ARGB32);
    const platform::RunningApp a{"org.gnome.Nautilus", "Files", icon, platform::AppKind::other, "Home"};
    const platform::RunningApp b{"org.gnome.Terminal", "Terminal", icon, platform::AppKind::terminal, "~"};
    bool flip = false;
    for (auto _ : state) {
        apps.activate((flip = !flip) ? a : b);
        benchmark::DoNotOptimize(context.appName());
    }
}
BENCHMARK(ContextActivation);

void ResolveUnknownClass(benchmark::State& state) {
    const auto entry = [](std::string id, std::string name, std::string exec, std::string wmClass) {
        platform::DesktopEntry e;
        e.id = std::move(id);
        e.name = std::move(name);
        e.icon = "icon";
        e.exec = std::move(exec);
        e.startupWMClass = std::move(wmClass);
        return e;
    };
    std::vector<platform::DesktopEntry> entries;
    for (int i = 0; i < 400; ++i)
        entries.push_back(
            entry("org.example.App" + std::to_string(i), "App " + std::to_string(i), "app %U", ""));
    entries.push_back(entry("org.example.Target", "Target", "target", "TargetApp"));
    for (auto _ : state)
        benchmark::DoNotOptimize(automation::appTable().resolve("TargetApp", entries));
}
BENCHMARK(ResolveUnknownClass);

void SendFlushed(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    platform::XTestKeySender sender;
    if (!sender.available()) {
        state.SkipWithError("no XTest");
        return;
    }
    for (auto _ : state)
        sender.send({XK_F13, 0}); // a key no app acts on
}
BENCHMARK(SendFlushed)->Unit(benchmark::kMicrosecond);

// The X side of an activation: the active window read, then its class, process and title in one
// round trip, the identity from the cache (the counter "round_trips" is per activation).
void FrontmostOnX(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char cls[] = "bench\0Gnome-terminal\0";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof cls - 1,
                        cls);
    auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, a->atom, XCB_ATOM_WINDOW, 32, 1, &w);
    std::free(a);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    platform::XcbApps apps(automation::appTable(), {}, "com.dorvent.tulo");
    benchmark::DoNotOptimize(apps.frontmost()); // the first sight fills the cache
    const int before = apps.roundTrips();
    for (auto _ : state)
        benchmark::DoNotOptimize(apps.frontmost());
    state.counters["round_trips"] = double(apps.roundTrips() - before) / double(state.iterations());
    xcb_disconnect(c);
}
BENCHMARK(FrontmostOnX)->Unit(benchmark::kMicrosecond);

std::string bigSession(std::size_t bytes) {
    std::string s;
    s.reserve(bytes + 4096); // one allocation, so the peak memory is the text itself
    s = R"({"windows":[{"tabs":[)";
    for (int i = 0; s.size() < bytes; ++i) {
        if (i) s += ',';
        s +=
            R"({"entries":[{"url":"https://example.com/page/)" + std::to_string(i) +
            R"(?q=search","title":"Page )" + std::to_string(i) +
            R"( of a long session","children":[{"url":"https://ads.example/frame","title":""}]},)" +
            R"({"url":"https://example.com/next/)" + std::to_string(i) + R"(","title":"Next"}],"index":2,)" +
            R"("lastAccessed":1735000000000,"hidden":false,"attributes":{},"image":"https://example.com/favicon.ico"})";
    }
    return s + R"(],"selected":1}],"selectedWindow":1})";
}

// What the reader keeps: the strings of every tab and the vectors holding them.
double keptMB(const FirefoxSession::Session& s) {
    std::size_t bytes = 0;
    for (const auto& w : s.windows) {
        bytes += w.tabs.capacity() * sizeof(FirefoxSession::Tab);
        for (const auto& t : w.tabs)
            bytes += t.url.capacity() + t.title.capacity();
    }
    return double(bytes) / (1 << 20);
}

void SessionRead10MB(benchmark::State& state) {
    const std::string text = bigSession(10u << 20);
    std::size_t tabs = 0;
    double kept = 0;
    for (auto _ : state) {
        auto s = FirefoxSession::parse(text);
        tabs = s ? s->windows[0].tabs.size() : 0;
        kept = s ? keptMB(*s) : 0;
        benchmark::DoNotOptimize(s);
    }
    state.counters["tabs"] = double(tabs);
    state.counters["kept_MB"] = kept;
}
BENCHMARK(SessionRead10MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
