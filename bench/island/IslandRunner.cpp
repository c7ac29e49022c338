// The island window alone on the current display, with stand-ins for the other services, for
// measuring an idle island and for looking at (and screenshotting) each of its states by hand.
// `island_runner --help` lists the switches; for example, on a compositing virtual desktop:
//   island_runner --backdrop '#3366cc' --live 2 --mood happy
// A compositing manager paints a bare root window black, so the black island would show only
// its eyes: --backdrop gives the root a plain colour to show the outline.
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/IslandWindow.h"
#include "island/services/StandIns.h"
#include "platform/Haptics.h"
#include "platform/x11/CanberraSounds.h"
#include "platform/x11/QtScreens.h"

#include <QApplication>
#include <QColor>
#include <QCommandLineParser>
#include <QQmlExtensionPlugin>
#include <QTimer>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <xcb/xcb.h>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

// Running activities to show, in place of the stand-ins that have none yet.
struct ShownFocus final : services::Focus {
    std::optional<LiveItem> item;
    bool running() const override { return item.has_value(); }
    void start(int, bool) override {}
    void end() override {}
    void togglePause() override {}
    void tick(base::WallTime) override {}
    void updateGlow() override {}
    std::optional<LiveItem> live() const override { return item; }
};

struct ShownWatch final : services::Watch {
    std::optional<LiveItem> item;
    void handle(const std::string&) override {}
    std::optional<LiveItem> live() const override { return item; }
};

struct ShownAwake final : services::Awake {
    std::optional<LiveItem> item;
    void start(std::optional<double>) override {}
    void stop(bool) override {}
    void tick(base::WallTime) override {}
    std::optional<LiveItem> live() const override { return item; }
};

struct ShownLives {
    ShownFocus focus;
    ShownWatch watch;
    ShownAwake awake;

    // The first `count` of: a focus timer with its ring, a pulsing job, keep-awake.
    void show(int count) {
        if (count >= 1)
            focus.item = LiveItem("focus", "brain", Color::hex("#FF9F0A"), "18:42", "Focus", 0.38, false,
                                  LivePriority::focus);
        if (count >= 2)
            watch.item = LiveItem("watch", "terminal.fill", Color::hex("#30D158"), "make", "Building",
                                  std::nullopt, true, LivePriority::watch);
        if (count >= 3)
            awake.item = LiveItem("awake", "cup.and.saucer.fill", Color::hex("#64D2FF"), "2h", "Awake",
                                  std::nullopt, false, LivePriority::awake);
    }

    // The stand-ins for everything else.
    services::Neighbours over(const services::Neighbours& n) {
        return services::Neighbours{
            .shell = n.shell,
            .context = n.context,
            .keys = n.keys,
            .desks = n.desks,
            .recipes = n.recipes,
            .decodeWatch = n.decodeWatch,
            .clips = n.clips,
            .capture = n.capture,
            .lens = n.lens,
            .watch = watch,
            .arrivals = n.arrivals,
            .intuition = n.intuition,
            .agents = n.agents,
            .explainer = n.explainer,
            .claude = n.claude,
            .dictation = n.dictation,
            .buddy = n.buddy,
            .focus = focus,
            .crew = n.crew,
            .onAir = n.onAir,
            .awake = awake,
            .music = n.music,
        };
    }
};

constexpr std::array<std::pair<std::string_view, Mood>, 5> moods{{{"calm", Mood::calm},
                                                                  {"happy", Mood::happy},
                                                                  {"surprised", Mood::surprised},
                                                                  {"sleepy", Mood::sleepy},
                                                                  {"tired", Mood::tired}}};
constexpr std::array<std::pair<std::string_view, HaloKind>, 3> haloKinds{
    {{"spectrum", HaloKind::spectrum}, {"warm", HaloKind::warm}, {"calm", HaloKind::calm}}};

template <typename T, std::size_t N>
std::optional<T> lookUp(const std::array<std::pair<std::string_view, T>, N>& table, const QString& name) {
    for (const auto& [key, value] : table)
        if (name == QLatin1String(key.data(), static_cast<qsizetype>(key.size()))) return value;
    return std::nullopt;
}

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "island_runner: %s (see --help)\n", qPrintable(message));
    std::exit(2);
}

// Gives the root window a plain colour as its background picture. A compositing manager does not
// paint the window's own background (all xsetroot -solid sets) but black or grey; it paints the
// picture named in _XROOTPMAP_ID, and repaints at once when that changes.
bool paintRoot(const QColor& colour) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return false;
    xcb_connection_t* c = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr || screen->root_depth < 24) return false; // a true-colour pixel below
    const std::uint32_t pixel = colour.rgb() & 0xFFFFFFu;
    const xcb_pixmap_t tile = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, tile, screen->root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, tile, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t all{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, tile, gc, 1, &all);
    xcb_free_gc(c, gc);
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &tile);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"}) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        if (atom == nullptr) return false;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_PIXMAP, 32, 1,
                            &tile);
        std::free(atom);
    }
    xcb_flush(c);
    return true;
}

// Flares and the sweep last a second or two: repeated, so a screenshot at any moment can catch one.
constexpr int flareEveryMs = 3000;
constexpr int sweepEveryMs = 4000;
// Long enough to look at; a held mood, an alert and the open panel stay for the run.
constexpr double holdSeconds = 24 * 3600;

} // namespace

int main(int argc, char** argv) {
    // Read before the application exists: the notch must be set before the screens are first read.
    std::optional<QString> notch;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--notch" && i + 1 < argc) notch = QString::fromLocal8Bit(argv[i + 1]);
        if (arg.starts_with("--notch=")) notch = QString::fromLocal8Bit(argv[i] + 8);
    }
    if (notch) {
        if (!platform::QtScreens::parseNotch(*notch))
            fail(QStringLiteral("--notch wants WIDTHxHEIGHT, like 200x38"));
        qputenv("TULO_DEV_NOTCH", notch->toLocal8Bit());
    }

    QApplication app(argc, argv); // with widgets: tooltips are the desktop's own windows
    QCommandLineParser cli;
    cli.setApplicationDescription(
        QStringLiteral("The island window alone, in the state the switches ask for."));
    cli.addHelpOption();
    const QCommandLineOption moodOption(
        QStringLiteral("mood"), QStringLiteral("Hold a mood: calm, happy, surprised, sleepy or tired."),
        QStringLiteral("MOOD"));
    const QCommandLineOption liveOption(
        QStringLiteral("live"),
        QStringLiteral("Show N running activities (1-3): a focus timer, a pulsing job, keep-awake."),
        QStringLiteral("N"));
    const QCommandLineOption alertOption(QStringLiteral("alert"),
                                         QStringLiteral("Show an alert with a detail line."));
    const QCommandLineOption buttonsOption(
        QStringLiteral("buttons"), QStringLiteral("Show an alert with a detail line and two buttons."));
    const QCommandLineOption openOption(QStringLiteral("open"),
                                        QStringLiteral("Open the panel and keep it open."));
    const QCommandLineOption flareOption(
        QStringLiteral("flare"), QStringLiteral("Flare the halo (spectrum, warm or calm), again every 3 s."),
        QStringLiteral("KIND"));
    const QCommandLineOption sweepOption(QStringLiteral("sweep"),
                                         QStringLiteral("Run the start-up sweep, again every 4 s."));
    const QCommandLineOption notchOption(
        QStringLiteral("notch"),
        QStringLiteral("Simulate a notch of that size, like 200x38 (as TULO_DEV_NOTCH)."),
        QStringLiteral("WxH"));
    const QCommandLineOption noBuddyOption(QStringLiteral("no-buddy"),
                                           QStringLiteral("Turn the buddy, and so the eyes, off."));
    const QCommandLineOption backdropOption(
        QStringLiteral("backdrop"),
        QStringLiteral("Give the root window this colour, so the black island shows on a compositing "
                       "desktop; for example '#3366cc'."),
        QStringLiteral("COLOUR"));
    const QCommandLineOption secondsOption(
        QStringLiteral("seconds"), QStringLiteral("Quit after N seconds (default: run until killed)."),
        QStringLiteral("N"));
    cli.addOptions({moodOption, liveOption, alertOption, buttonsOption, openOption, flareOption, sweepOption,
                    notchOption, noBuddyOption, backdropOption, secondsOption});
    cli.process(app);

    if (cli.isSet(backdropOption)) {
        const QColor colour = QColor::fromString(cli.value(backdropOption));
        if (!colour.isValid()) fail(QStringLiteral("--backdrop wants a colour, like '#3366cc'"));
        if (!paintRoot(colour)) std::fprintf(stderr, "island_runner: the root window keeps its colour\n");
    }

    ShownLives shown;
    if (cli.isSet(liveOption)) {
        bool ok = false;
        const int count = cli.value(liveOption).toInt(&ok);
        if (!ok || count < 1 || count > 3) fail(QStringLiteral("--live wants 1, 2 or 3"));
        shown.show(count);
    }
    std::optional<Mood> mood;
    if (cli.isSet(moodOption) && !(mood = lookUp(moods, cli.value(moodOption))))
        fail(QStringLiteral("unknown mood ") + cli.value(moodOption));
    std::optional<HaloKind> flare;
    if (cli.isSet(flareOption) && !(flare = lookUp(haloKinds, cli.value(flareOption))))
        fail(QStringLiteral("unknown flare ") + cli.value(flareOption));

    base::QtScheduler& scheduler = base::QtScheduler::shared();
    base::MemoryDefaults defaults;
    platform::CanberraSounds sounds;
    platform::NoHaptics haptics;
    services::StandIns standIns;
    const services::Neighbours neighbours = shown.over(standIns.neighbours());
    Engine engine{neighbours, scheduler};
    IslandDesktop desktop;
    Hub hub{Hub::Deps{scheduler, defaults, engine, neighbours, sounds, haptics,
                      [&](const std::string& placement) { return desktop.geometry(placement, defaults); }}};
    standIns.attach(hub);
    IslandWindow window(hub, scheduler, desktop);

    if (cli.isSet(noBuddyOption)) hub.update([](TuloConfig& c) { c.buddy = false; });
    if (mood) hub.feel(*mood, holdSeconds);
    if (cli.isSet(alertOption))
        hub.say("Copied 3 items", "Sum 1,284.50 · tap to copy", "checkmark.circle.fill", std::nullopt,
                holdSeconds);
    if (cli.isSet(buttonsOption)) {
        auto answered = [&hub](const char* which) {
            return [&hub, which] { hub.say(which, {}, "checkmark", std::nullopt, 2); };
        };
        hub.show(IslandAlert(
            "arrow.down.circle.fill", Color::hex("#0A84FF"), "Update ready", "Tulo 0.2 · 14 MB",
            {AlertAction("Later", answered("Later")), AlertAction("Install", true, answered("Install"))},
            holdSeconds));
    }
    if (cli.isSet(openOption)) {
        hub.open(true);
        // The idle rule closes an opened panel; open it again so it can be looked at.
        QObject::connect(&hub, &Hub::phaseChanged, &app, [&hub] {
            if (hub.phase() == Phase::compact) QTimer::singleShot(0, &hub, [&hub] { hub.open(true); });
        });
    }
    QTimer flares;
    if (flare) {
        hub.flare(*flare);
        QObject::connect(&flares, &QTimer::timeout, &hub, [&hub, kind = *flare] { hub.flare(kind); });
        flares.start(flareEveryMs);
    }
    QTimer sweeps;
    if (cli.isSet(sweepOption)) {
        hub.igniteNow();
        QObject::connect(&sweeps, &QTimer::timeout, &hub, [&hub] { hub.igniteNow(); });
        sweeps.start(sweepEveryMs);
    }
    if (cli.isSet(secondsOption)) {
        bool ok = false;
        const int seconds = cli.value(secondsOption).toInt(&ok);
        if (!ok || seconds < 1) fail(QStringLiteral("--seconds wants a whole number above 0"));
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    }
    return app.exec();
}
