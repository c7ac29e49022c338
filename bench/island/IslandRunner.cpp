// The island window alone on the current display, with stand-ins for the other services, for
// measuring an idle island and for screenshots:
//   island_runner [--no-buddy] [--alert] [--open] [--seconds N]
// --no-buddy turns the buddy (and so the eyes) off, --alert shows an alert with a detail line, --open opens
// the panel; the program quits after N seconds (default: runs until killed).
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/IslandWindow.h"
#include "island/services/StandIns.h"
#include "platform/Haptics.h"
#include "platform/x11/LogSounds.h"

#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QTimer>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    base::QtScheduler& scheduler = base::QtScheduler::shared();
    base::MemoryDefaults defaults;
    platform::LogSounds sounds;
    platform::NoHaptics haptics;
    services::StandIns standIns;
    Engine engine{standIns.neighbours(), scheduler};
    IslandDesktop desktop;
    Hub hub{Hub::Deps{scheduler, defaults, engine, standIns.neighbours(), sounds, haptics,
                      [&](const std::string& placement) { return desktop.geometry(placement, defaults); }}};
    standIns.attach(hub);
    IslandWindow window(hub, scheduler, desktop);

    if (args.contains(QStringLiteral("--no-buddy"))) hub.update([](TuloConfig& c) { c.buddy = false; });
    if (args.contains(QStringLiteral("--alert")))
        hub.say("Copied 3 items", "Sum 1,284.50 · tap to copy", "checkmark.circle.fill", std::nullopt, 3600);
    if (args.contains(QStringLiteral("--open"))) hub.open(true);
    const int at = args.indexOf(QStringLiteral("--seconds"));
    if (at >= 0 && at + 1 < args.size())
        QTimer::singleShot(args[at + 1].toInt() * 1000, &app, &QGuiApplication::quit);
    return app.exec();
}
