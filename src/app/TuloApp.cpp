#include "app/TuloApp.h"

#include "ai/Agents.h"
#include "ai/ClaudeAPI.h"
#include "ai/DesktopApps.h"
#include "ai/Intuition.h"
#include "ai/Explainer.h"
#include "ai/RegionShot.h"
#include "app/AppDelegate.h"
#include "app/HeapTrim.h"
#include "app/QuitSignals.h"
#include "app/AppShell.h"
#include "app/ShellMenu.h"
#include "automation/AppTable.h"
#include "automation/BrowserScripts.h"
#include "automation/BrowserTabs.h"
#include "automation/Context.h"
#include "automation/Desks.h"
#include "automation/Keys.h"
#include "automation/PageReopen.h"
#include "automation/QuickActions.h"
#include "automation/RecipeRunner.h"
#include "base/Defaults.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "base/QtScheduler.h"
#include "capture/Arrivals.h"
#include "capture/Capture.h"
#include "capture/ClipDecoder.h"
#include "capture/Clips.h"
#include "capture/DecodeWatch.h"
#include "capture/Lens.h"
#include "capture/Watch.h"
#include "companion/Buddy.h"
#include "companion/BuddyCardModel.h"
#include "companion/CrewCardModel.h"
#include "companion/EdgeGlow.h"
#include "companion/Focus.h"
#include "companion/PickerWidget.h"
#include "companion/VisitPanel.h"
#include "companion/Visits.h"
#include "companion/XcbActivations.h"
#include "crew/Crew.h"
#include "dictation/Dictation.h"
#include "dictation/HoldKey.h"
#include "dictation/ModelTidy.h"
#include "dictation/Scribe.h"
#include "dictation/ScribeKey.h"
#include "dictation/TakeRules.h"
#include "explain/ExplainPanel.h"
#include "island/BuddyEye.h"
#include "island/Engine.h"
#include "island/FileReveal.h"
#include "island/FitCalibration.h"
#include "island/Hub.h"
#include "island/IslandController.h"
#include "island/IslandWindow.h"
#include "island/PanelSlots.h"
#include "island/services/Neighbours.h"
#include "music/ArtLoader.h"
#include "music/LyricsFinder.h"
#include "music/Music.h"
#include "music/MusicViews.h"
#include "onair/Awake.h"
#include "onair/CameraWatch.h"
#include "onair/OnAir.h"
#include "platform/Haptics.h"
#include "platform/ScriptRunner.h"
#include "platform/x11/CanberraSounds.h"
#include "platform/x11/Coordinates.h"
#include "platform/x11/DbusPowerInhibit.h"
#include "platform/x11/DesktopIconSource.h"
#include "platform/x11/DesktopPermissionProbe.h"
#include "platform/x11/LogindPresence.h"
#include "platform/x11/MprisMediaPlayers.h"
#include "platform/x11/MprisNowPlaying.h"
#include "platform/x11/PulseAudioDevices.h"
#include "platform/x11/PulseAudioMonitor.h"
#include "platform/x11/PulseCapture.h"
#include "platform/x11/QtFolders.h"
#include "platform/x11/ReadingModule.h"
#include "platform/x11/ScreenSaverIdleTime.h"
#include "platform/x11/ScreenSaverPresence.h"
#include "platform/x11/SpeechModule.h"
#include "platform/x11/AtspiSecureInput.h"
#include "platform/x11/XTestKeySender.h"
#include "platform/x11/XcbApps.h"
#include "platform/x11/XcbClipboardReader.h"
#include "platform/x11/XcbGlobalKeys.h"
#include "setup/Setup.h"
#include "setup/SetupWindow.h"
#include "shell/Clipboard.h"
#include "shell/Prompt.h"
#include "shell/Secrets.h"
#include "shell/Store.h"
#include "shell/style/Look.h"
#include "update/Updates.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlExtensionPlugin>
#include <QScreen>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <cmath>
#include <malloc.h>

// The island's views and items, linked in statically.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_CompanionPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_MusicPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_SetupPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_ExplainPlugin)

struct TuloApp::Parts {
    base::QtScheduler& scheduler = base::QtScheduler::shared();
    base::JsonFileDefaults defaults{scheduler};
    platform::CanberraSounds sounds;
    platform::NoHaptics haptics;
    // The screens and the X connection come first: the hub asks them for its geometry.
    IslandDesktop desktop;

    // App automation: the front app, key chords and media keys, browser tabs.
    platform::XTestKeySender keySender;
    platform::MprisMediaPlayers mediaPlayers;
    platform::NoScriptRunner scripts;
    platform::XcbApps apps{
        automation::appTable(),
        [this](std::uint32_t w) { return desktop.x.isOwnWindow(platform::WindowStack::WindowId(w)); },
        base::app::bundleId};
    automation::Context context{
        automation::Context::Deps{apps,
                                  scheduler,
                                  [this] { return keySender.available(); },
                                  [this] { return hub.config().agents; },
                                  [this] { neighbours.agents.sample(true); },
                                  [](const std::string& id) { return Browsers::isBrowser(id); },
                                  base::app::bundleId,
                                  [this] {
                                      return automation::quickActions(context.bundleID(), context.kind(),
                                                                      hub.config(), quickRuns());
                                  }}};
    // What the quick actions' taps do.
    automation::QuickRuns quickRuns() {
        return {[this](const std::string& chord) { keys.press(chord); },
                [this](int type) { keys.media(type); },
                [this] { capture.captureNow(); },
                [this] { browsers.copyCleanLink(); },
                [this] { desks.freezePrompt(); },
                [this] { keys.copyThenCapture(); },
                [this] { desks.keepFrontDocument(); },
                [this] { hub.open(true, Tab::tray); },
                [this] { hub.showRecipes(false); }};
    }
    automation::Keys keys{automation::Keys::Deps{
        keySender,
        mediaPlayers,
        haptics,
        scheduler,
        [this] { return context.kind(); },
        [this](const automation::Notice& n) { say(n); },
        [this] { context.refreshTrust(); },
        [this] { capture.captureNow(); },
        {automation::appTable().commandUsual, automation::appTable().commandTerminal}}};
    automation::BrowserTabs browsers{automation::BrowserTabs::Deps{
        apps, scripts, scheduler, QDir::homePath().toStdString(),
        [this](const automation::Notice& n) { say(n); }, [this] { return context.bundleID(); },
        [](const std::string& url) -> std::optional<std::string> {
            auto d = ClipDecoder::link(url);
            return d ? d->copy : std::nullopt;
        },
        [](const std::string& text) { Clipboard::copy(text); }, automation::launchDetached}};
    void say(const automation::Notice& n) {
        hub.say(n.title, n.detail, n.symbol, n.red ? std::optional<Color>(Look::red()) : std::nullopt,
                n.seconds.value_or(Hub::sayDuration));
    }

    // Clipboard and capture. They call the hub, made below, only once the app runs.
    platform::XcbClipboardReader clipboardReader;
    Clips clips{Clips::Deps{scheduler, haptics, keys, context, intuition, hub, Clips::defaultDir()}};
    Capture capture{Capture::Deps{
        hub,
        []() -> Store& { return Store::shared(); },
        context,
        browsers,
        clipboardReader,
        sounds,
        scheduler,
        [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); },
        [](const std::string& path) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
        },
        {},
        // A program or launcher is shown in the file manager, never run.
        [](const std::string& path) { FileReveal::shared().reveal(path); }}};
    DecodeWatch decodeWatch{DecodeWatch::Deps{
        scheduler, Clipboard::pasteboard(), clipboardReader, clips, context, intuition, hub,
        [this](const std::string& text, const std::string& source) {
            capture.store({Capture::Payload::text(text)}, source);
        },
        [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); },
        [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()).toStdString(); },
        [this](std::function<std::optional<Decoded>()> work,
               std::function<void(std::optional<Decoded>)> then) {
            QThreadPool::globalInstance()->start(
                [this, work = std::move(work), then = std::move(then)]() mutable {
                    auto result = work();
                    QMetaObject::invokeMethod(
                        &decodeWatch, [then = std::move(then), result = std::move(result)] { then(result); },
                        Qt::QueuedConnection);
                });
        }}};

    // Text from pictures and PDFs, command-line jobs, new downloads and screenshots.
    platform::ReadingModule reading{platform::ReadingModule::defaultPaths()};
    platform::LoadedTextRecognizer recognizer{reading};
    platform::LoadedPdfReader pdfReader{reading};
    platform::QtFolders folders;
    platform::DesktopIconSource icons;
    Lens lens{Lens::Deps{
        hub,
        []() -> Store& { return Store::shared(); },
        recognizer,
        pdfReader,
        sounds,
        scheduler,
        [](Lens::Work work) { QThreadPool::globalInstance()->start(std::move(work)); },
        [this](Lens::Work work) { QMetaObject::invokeMethod(&lens, std::move(work), Qt::QueuedConnection); },
        {}}};
    Watch watch{
        Watch::Deps{hub, scheduler, [this](const std::string& bundleID) { apps.activate(bundleID); }, {}}};
    Arrivals arrivals{Arrivals::Deps{
        hub, scheduler, folders, icons, capture, lens, explainer,
        []() -> Store& { return Store::shared(); }, &Arrivals::downloadsFolder, &Arrivals::screenshotFolder,
        [] {
            const QScreen* primary = QGuiApplication::primaryScreen();
            return primary ? platform::coords::toGlobal(QPointF(QCursor::pos()), primary->geometry())
                           : geo::Point{};
        },
        [](const std::string& path) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
        },
        [] { return base::paths::makeTempFile("tulo-icon", ".png"); }}};

    // The focus timer and its glowing edge; the glow only keeps the timer until it shows.
    // Activations name an app as its desktop entry does ("Slack", "Firefox Web Browser"), through
    // the front-app tracker's own index of the entries.
    companion::XcbActivations activations{[this](const std::string& cls) { return apps.identityOf(cls).name; }};
    // Friends' visits and the victory lap, in a strip under the top bar of the main screen; they
    // keep the camera watch, the buddy and the crew until a visit comes.
    companion::Visits visits{companion::Visits::Deps{scheduler, defaults, sounds, desktop.screens, onAir, buddy,
                                                     [this] { return crew.workedToday(); },
                                                     QString::fromUtf8(QTimeZone::systemTimeZoneId()).toStdString(),
                                                     [this](const geo::Rect& frame) -> std::optional<double> {
                                                         const IslandGeometry& g = hub.geometry();
                                                         if (!(g.screenFrame == frame)) return std::nullopt;
                                                         return frame.maxY() - g.cut.height -
                                                                (g.below ? IslandGeometry::handleHeight : 0);
                                                     }}};
    companion::VisitPanel visitPanel{visits, desktop.x, scheduler};
    // Crews: the work ledger on the idle time and the focus timer, the web API beside the update
    // feed on the user's site (or the developer's stand-in server from TULO_DEV_CREW_API), the
    // questions in the shared prompt. It only keeps the services it is given until they are made.
    crew::Crew crew{crew::Crew::Deps{
        scheduler, defaults, hub, idleTime, focus, buddy, visits,
        [this]() -> std::optional<std::string> {
            const std::optional<QUrl> feed = updates.feed();
            if (!feed) return std::nullopt;
            return feed->toString().toStdString();
        },
        qEnvironmentVariableIsEmpty("TULO_DEV_CREW_API")
            ? std::nullopt
            : std::optional<std::string>(qEnvironmentVariable("TULO_DEV_CREW_API").toStdString()),
        &Prompt::ask, [](const std::string& text) { Clipboard::copy(text); },
        QString::fromUtf8(QTimeZone::systemTimeZoneId()).toStdString()}};
    companion::EdgeGlow edgeGlow{focus, hub, desktop.screens, desktop.x};
    companion::Focus focus{companion::Focus::Deps{hub,
                                                  scheduler,
                                                  defaults,
                                                  crew,
                                                  visits,
                                                  edgeGlow,
                                                  activations,
                                                  {},
                                                  {}}};

    // Mic and camera on the air with mute everywhere (the sound server's own mute, written down
    // so a restart finds it), and keep-awake.
    platform::PulseAudioDevices audioDevices;
    onair::CameraWatch cameras;
    onair::OnAir onAir{onair::OnAir::Deps{hub, defaults, [this] { defaults.flush(); }, audioDevices, sounds,
                                          [this] { return cameras.poll(); },
                                          [this] { return neighbours.intuition.cameraOn(); },
                                          [this] { return neighbours.dictation.active(); }}};
    platform::DbusPowerInhibit power{QDBusConnection::sessionBus(), QDBusConnection::systemBus(),
                                     &platform::DbusPowerInhibit::suspendScreenSaver};
    onair::Awake awake{onair::Awake::Deps{hub, scheduler, power}};

    // The buddy: its energy follows the user's idle time (the X screensaver extension), its
    // days count in the user's zone, and it asks its questions in the shared prompt.
    platform::ScreenSaverIdleTime idleTime;
    companion::Buddy buddy{
        companion::Buddy::Deps{hub, scheduler, defaults, idleTime, focus, onAir, appShell,
                               intuition, &Prompt::ask, &companion::pickerWidget,
                               QString::fromUtf8(QTimeZone::systemTimeZoneId()).toStdString()}};

    // Dictation: the hold key watched on the desktop's own connection (never grabbed), the
    // microphone through PulseAudio and pocketsphinx on a worker; the text goes to the window
    // that was in front when the take began. No permission prompt exists here.
    platform::PulseCapture microphone;
    platform::SpeechModule speechModule{platform::SpeechModule::defaultPaths()};
    platform::LoadedSpeechRecognizer speech{speechModule};
    platform::AtspiSecureInput secureInput;
    dictation::Dictation dictation{dictation::Dictation::Deps{
        scheduler,
        defaults,
        hub,
        [this] { return neighbours.onAir.muted(); },
        keys,
        sounds,
        microphone,
        speech,
        [this](std::function<void()> work) {
            QMetaObject::invokeMethod(&dictation, std::move(work), Qt::QueuedConnection);
        },
        [this](dictation::Dictation::KeyHandlers h) {
            secureInput.start();
            const std::uint32_t hold = HoldKey::holdKeysym(defaults.text(HoldKey::defaultsKey));
            desktop.x.setRawKeyHandler([h = std::move(h), hold](std::uint32_t keysym, bool press) {
                const auto e = HoldKey::map(keysym, press, hold);
                if (!e) return;
                if (e->kind == HoldKey::Event::Kind::flags)
                    h.flags(e->code, e->fn);
                else
                    h.keyDown(e->code);
            });
        },
        {},
        {},
        {},
        [this]() -> std::optional<dictation::Dictation::Target> {
            const std::uint32_t w = apps.activeWindow();
            if (w == 0 || desktop.x.isOwnWindow(platform::WindowStack::WindowId(w))) return std::nullopt;
            return dictation::Dictation::Target{w, context.bundleID(), context.kind()};
        },
        [this](const dictation::Dictation::Target& t) { return apps.activeWindow() == t.window; },
        [this](const dictation::Dictation::Target& t) { apps.requestActivate(t.window); },
        [this] { return context.kind(); },
        [this] { return keySender.available(); },
        [this](std::function<void(bool)> done) { secureInput.ask(std::move(done)); },
        [this](const std::string& text, Polish::Style style, std::function<void(std::string)> done) {
            modelTidy.polish(text, style, std::move(done));
        },
        [this](const std::string& text) { dictation.watchForFixes(text); },
        base::paths::privateTempDir(),
        {}}};
    // Long takes go to ElevenLabs when the user stored a key and turned it on; the key is asked
    // for in a prompt of its own. The model tidy has no on-device model here, so its text always
    // goes on unchanged.
    dictation::Scribe scribe{scheduler, dictation::Scribe::apiHost};
    dictation::ScribeKeyPrompt scribeKey{
        [this](bool on) { hub.update([on](TuloConfig& c) { c.cloudDictation = on; }); },
        [this](const std::string& title, const std::string& detail, const std::string& symbol) {
            hub.say(title, detail, symbol,
                    symbol == "waveform" ? std::nullopt : std::optional<Color>(Look::red()));
        }};
    platform::NoLanguageModel languageModel;
    dictation::ModelTidy modelTidy{dictation::ModelTidy::Deps{
        scheduler,
        languageModel,
        [this] { return hub.config().aiPolish; },
        {},
        [this] { return TakeRules::hints(hub.config().words, dictation.learned()); }}};

    // AI assist: the Claude Messages API with the user's key, and its key dialog.
    ClaudeAPI claude{ClaudeAPI::Deps{scheduler, defaults, ClaudeAPI::apiHost, ClaudeAPI::keyConsole,
                                     [this](const std::string& title, const std::string& detail) {
                                         hub.say(title, detail, "exclamationmark.triangle.fill", Look::red());
                                     }}};
    // The AI chat shortcuts: the front browser's tab, key chords for the selection, desktop apps
    // and browsers started through GIO with the address as one argument, else the default browser.
    DesktopApps desktopApps{automation::appTable()};
    Agents agents{Agents::Deps{
        hub, scheduler, defaults, [this] { return context.bundleID(); }, browsers,
        [this](const std::string& browser, const std::string& url, std::function<void(bool)> done) {
            browsers.focusTab(browser, url, std::move(done));
        },
        keys, [this] { return keys.trusted(); },
        [this](const std::string& id) { return desktopApps.installed(id); },
        [this](const std::string& id, const std::vector<std::string>& urls) { return desktopApps.launch(id, urls); },
        [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }}};

    // Screen explanation: the region boxed on frozen screens, its text read by the recogniser,
    // the back-end picked on a worker from a copy of the user's choice, the key looked up
    // without waiting, and the hand-off through the same desktop apps and key chords as above.
    RegionShot regionShot;
    Brain::Host brainHost =
        Brain::Host::system(defaults, [this](const std::string& image, const std::string& prompt) {
            return claude.explain(image, prompt);
        });
    Explainer explainer{Explainer::Deps{
        hub,
        scheduler,
        languageModel,
        agents,
        [this] { return defaults.text(Brain::prefKey).value_or("auto"); },
        [this](const std::string& path) { return lens.ocr(path); },
        [this](const std::string& choice, bool appleReady, bool hasKey) {
            // The defaults store is the main thread's: the worker reads a copy of the one value.
            base::MemoryDefaults chosen;
            chosen.setText(Brain::prefKey, choice);
            const Brain::Host host{chosen, brainHost.home, brainHost.shell, brainHost.tempDir,
                                   brainHost.explainWithKey};
            return Brain::resolve(host, appleReady, hasKey);
        },
        [this](const Brain& brain, const std::string& image, const std::string& app, const std::string& seen,
               const std::string& history, const std::string& question) {
            return Brain::answer(brainHost, brain, image, app, seen, history, question);
        },
        [this](std::function<void(bool)> done) {
            Secrets::get(Secrets::anthropic)
                .then(&explainer,
                      [done = std::move(done)](std::optional<std::string> key) { done(key.has_value()); });
        },
        [this] { return context.appName(); },
        [this] { return context.bundleID(); },
        [this] { return keys.trusted(); },
        [this](const std::string& chord) { keys.send(chord); },
        [this](const std::string& id) { return desktopApps.installed(id); },
        [this](const std::string& id) { return desktopApps.launch(id, {}); },
        [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); },
        regionShot,
        [] {
            const QScreen* primary = QGuiApplication::primaryScreen();
            return primary ? platform::coords::toGlobal(QPointF(QCursor::pos()), primary->geometry())
                           : geo::Point{};
        },
        base::paths::privateTempDir(),
        [](Explainer::Work work) { QThreadPool::globalInstance()->start(std::move(work)); },
        [this](Explainer::Work work) {
            QMetaObject::invokeMethod(&explainer, std::move(work), Qt::QueuedConnection);
        },
        {}}};

    // The explanation's card beside the pointer; Esc and a press outside our windows close the
    // explanation, which hides the card.
    ExplainPanel explainPanel{
        ExplainPanel::Deps{desktop.x, desktop.screens, scheduler, explainer, [this] { explainer.close(); }}};

    // Now playing: the players on the session bus followed from their signals, the sink's monitor
    // for the live bars, lyrics from the synced-lyrics service, artwork at the tile's pixels.
    platform::MprisNowPlaying nowPlaying;
    platform::PulseAudioMonitor audioMonitor;
    music::LyricsFinder lyricsFinder{music::LyricsFinder::host};
    music::ArtLoader artLoader{int(std::ceil(46 * (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0)))};
    music::Music music{music::Music::Deps{
        scheduler, nowPlaying, audioMonitor, haptics, [this] { return hub.config(); },
        [this](const std::string& url, std::function<void(music::Music::Image)> done) {
            artLoader.load(url, std::move(done));
        },
        [this](const std::string& entry) -> music::Music::Image {
            return icons.appIcon(entry, int(std::ceil(46 * (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0))));
        },
        [this](const music::Music::Track& t, bool secondRow, std::optional<std::string> own,
               std::function<void(std::vector<LyricLine>)> done) {
            lyricsFinder.find(t.title, t.artist, t.album, t.duration, secondRow, std::move(own),
                              std::move(done));
        }}};
    music::MusicViews musicViews{music, [this] { return neighbours.buddy.avatar(); },
                                 music::MusicViews::appFrames()};

    // Self-update from the feed, installing over this program's install folder when it has one.
    update::Updates updates{update::Updates::Deps{
        scheduler,
        defaults,
        hub,
        TULO_UPDATE_URL,
        TULO_BUILD_NUMBER,
        TULO_VERSION,
        TULO_UPDATE_PUBLIC_KEY,
        QCoreApplication::applicationFilePath().toStdString(),
        false,
        [this] { return neighbours.buddy.name(); },
        [](const QUrl& url) { QDesktopServices::openUrl(url); },
        [] { AppShell::relaunch(QCoreApplication::applicationFilePath().toStdString()); },
        [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); }}};
    // A copy run from the download offers to move itself into ~/.local/opt/tulo.
    update::Mover mover{AppShell::moverDeps(hub, qApp, QCoreApplication::applicationFilePath().toStdString(),
                                            &AppShell::relaunch)};
    // The permissions walkthrough on what this desktop lets the app do; its settings pages are
    // started by absolute path with an argument list, never through a shell.
    platform::DesktopPermissionProbe permissionProbe{platform::DesktopPermissionProbe::Deps{
        [this] {
            std::vector<std::string> ids;
            for (const platform::ListedApp& a : apps.runningApps())
                if (!a.bundleID.empty()) ids.push_back(a.bundleID);
            return ids;
        },
        [this] { return defaults.texts(onair::OnAir::mutedKey).value_or(std::vector<std::string>{}); },
        {},
        {}}};
    setup::Setup setup{setup::Setup::Deps{
        scheduler, defaults, permissionProbe, hub, context,
        [this](setup::Setup& s) {
            auto window = std::make_unique<setup::SetupWindow>(
                s, setup::SetupViewModel::Buddy{[this] { return buddy.name(); },
                                                [this] { return buddy.avatar(); }});
            QObject::connect(&buddy, &companion::Buddy::changed, &window->model(),
                             &setup::SetupViewModel::refresh);
            return window;
        },
        [](const std::string& name) -> std::optional<std::string> {
            const QString path = QStandardPaths::findExecutable(QString::fromStdString(name));
            if (path.isEmpty()) return std::nullopt;
            return path.toStdString();
        },
        [](const std::vector<std::string>& argv) {
            QStringList args;
            for (std::size_t i = 1; i < argv.size(); ++i)
                args << QString::fromStdString(argv[i]);
            return QProcess::startDetached(QString::fromStdString(argv.front()), args);
        },
        [] { AppShell::relaunch(QCoreApplication::applicationFilePath().toStdString()); }}};
    AppShell appShell{updates, mover, setup};

    // Every neighbour the hub, the engine and start-up call.
    services::Neighbours neighbours{with()};
    Engine engine{neighbours, scheduler};
    Hub hub{
        Hub::Deps{scheduler, defaults, engine, neighbours, sounds, haptics,
                  [this](const std::string& placement) { return desktop.geometry(placement, defaults); }}};
    // Desks and recipes report to the hub, so they come after it; the neighbours only hold them.
    automation::PageReopen pageReopen{automation::PageReopen::Deps{
        apps, scheduler,
        [this](const std::string& browser, std::function<void(std::vector<TabRecord>)> done) {
            browsers.tabs(browser, std::move(done));
        },
        [this](const std::vector<std::string>& urls, const std::string& browser) {
            return browsers.openInNewWindow(urls, browser);
        }}};
    automation::Desks desks{automation::Desks::Deps{
        apps, desktop.screens, sounds, scheduler, hub, []() -> Store& { return Store::shared(); },
        [this](std::function<void(std::vector<TabRecord>)> done) { browsers.allTabs(std::move(done)); },
        [this](const std::vector<std::string>& urls, const std::string& browser) { pageReopen.reopen(urls, browser); },
        [this] { return context.trusted(); }, [this] { keys.askForAccess(); }, base::app::bundleId, &Prompt::ask,
        [] { return std::optional<std::string>(); },
        [this](const std::vector<std::string>& paths, const std::string& source) { capture.keep(paths, source); },
        [this](const Workspace& desk) { intuition.noteResume(desk); }}};
    automation::RecipeRunner recipes{automation::RecipeRunner::Deps{
        hub, apps, []() -> Store& { return Store::shared(); }, desks, keys, neighbours.focus, neighbours.onAir,
        neighbours.awake, [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); },
        base::app::bundleId}};
    // Smart mode: app switches as the front-app tracker takes them in, sleep, wake and the seat
    // from logind, blanked screens from the X screen saver.
    platform::LogindPresence sleepWake{QDBusConnection::systemBus()};
    platform::ScreenSaverPresence screensAsleep;
    ai::Intuition intuition{ai::Intuition::Deps{
        scheduler, defaults, hub, context, focus, agents, neighbours.explainer, desks, recipes, onAir,
        [] { return Store::shared().workspaces(); },
        [this](ai::Intuition::Activation report) {
            QObject::connect(&context, &automation::Context::taken, &intuition,
                             [this, report] { report(context.bundleID(), context.appName()); });
        },
        {&sleepWake, &screensAsleep}, base::app::bundleId,
        [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()).toStdString(); },
        [] {
            const QScreen* primary = QGuiApplication::primaryScreen();
            return primary ? platform::coords::toGlobal(QPointF(QCursor::pos()), primary->geometry())
                           : geo::Point{};
        }}};
    // The Ctrl+Alt keys on an X connection of their own, and the tray menu's live side.
    platform::XcbGlobalKeys globalKeys;
    // The card that lines the island up with another app's pill, shown from the menu.
    FitCalibration fit{FitCalibration::Deps{hub, defaults, haptics, desktop.screens, desktop.x}};
    companion::BuddyCardModel buddyCard{buddy, hub, focus};
    companion::CrewCardModel crewCard{neighbours.crew, hub, scheduler,
                                      QString::fromUtf8(QTimeZone::systemTimeZoneId()).toStdString()};
    ShellMenu shellMenu{hub, neighbours, scheduler, defaults, [this] { fit.show(); }};
    AppDelegate delegate{AppDelegate::Parts{
        hub, engine, neighbours, scheduler, defaults,
        [](const std::string& name) { return Store::shared().workspaceNamed(name); }, &globalKeys,
        [this] { return shellMenu.state(); }, [this](const MenuItem& item) { shellMenu.run(item); }}};

    services::Neighbours with() {
        return services::Neighbours{appShell, context,     keys,   desks,     recipes,  decodeWatch,
                                    clips,   capture,     lens,   watch,     arrivals, intuition,
                                    agents,  explainer,   claude, dictation, buddy,    focus,
                                    crew,    onAir,       awake,  music};
    }
    std::unique_ptr<IslandWindow> island;     // made at launch, kept for the life of the app
    std::unique_ptr<QuitSignals> quitSignals; // from launch on
    std::unique_ptr<HeapTrim> heapTrim;       // from launch on
};

namespace {
// Each worker thread would get a heap arena of its own; two keep freed memory from being spread
// over many of them in an app that mostly waits. Set before the services start their threads.
[[maybe_unused]] const int arenasCapped = mallopt(M_ARENA_MAX, 2);
} // namespace

TuloApp::TuloApp(QObject* parent) : QObject(parent), p_(std::make_unique<Parts>()) {
    p_->dictation.useCloud({[scribe = &p_->scribe](const std::string& take, const std::string& key,
                                                   const std::vector<std::string>& terms,
                                                   std::function<void(std::optional<std::string>)> done) {
                                scribe->transcribe(take, key, terms, std::move(done));
                            },
                            [prompt = &p_->scribeKey] { prompt->open(); }});
    // Fixes are learned from the focused field on the accessibility bus, where apps expose it.
    p_->dictation.useFocusedText(
        [input = &p_->secureInput](std::function<void(std::optional<std::string>)> done) {
            input->focusedText(std::move(done));
        });
    p_->clips.setCapture(&p_->capture);
    // Pictures of an earlier run's explanations are of no more use.
    Explainer::sweep(base::paths::privateTempDir());
    p_->explainer.setCard(&p_->explainPanel);
    PanelSlots::instance().setClips(&p_->clips);
    PanelSlots::instance().setMusic(&p_->musicViews, QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Music/")));
    music::Music::setShared(&p_->music);
    PanelSlots::instance().setBuddy(&p_->buddyCard,
                                    QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Companion/BuddyCard.qml")));
    PanelSlots::instance().setCrew(&p_->crewCard, QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Companion/CrewCard.qml")));
    p_->visits.setStrip(&p_->visitPanel);
    BuddyEye::setRestingMoodSource([buddy = &p_->buddy] { return buddy->restingMood(); });
    Hub::setShared(&p_->hub);
    Engine::setShared(&p_->engine);
    connect(&p_->delegate, &AppDelegate::quitRequested, this, &TuloApp::quitRequested);
    // A setting changed just before quitting is still waiting for its debounce.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        p_->awake.stop(true);
        p_->defaults.flush();
    });
    // Changes the store cannot write are lost at the next start: the user hears of it.
    Store::setSharedSaveFailed([hub = &p_->hub] {
        hub->say("Couldn't save the tray", "Tulo tries again with your next change.",
                 "exclamationmark.triangle.fill", Look::red(), 5);
    });
}

TuloApp::~TuloApp() {
    PanelSlots::instance().setClips(nullptr);
    PanelSlots::instance().setMusic(nullptr, {});
    music::Music::setShared(nullptr);
    PanelSlots::instance().setBuddy(nullptr, {});
    PanelSlots::instance().setCrew(nullptr, {});
    p_->visits.setStrip(nullptr);
    BuddyEye::setRestingMoodSource({});
    Store::setSharedSaveFailed({});
    p_->island.reset();
    Hub::setShared(nullptr);
    Engine::setShared(nullptr);
}

void TuloApp::launch(bool statusItem) {
    // The island is on screen before the services start, so their first alerts have a window.
    if (!p_->island) {
        p_->island = std::make_unique<IslandWindow>(p_->hub, p_->scheduler, p_->desktop);
        p_->island->controller().onPointerDown = [card = &p_->explainPanel](bool onOwnWindow) {
            card->pointerDown(onOwnWindow);
        };
        // A drop on the island goes to capture, which answers at once whether it takes it.
        p_->island->controller().onDrop = [this](const std::vector<services::DropItem>& items) {
            // Each item was copied during the drag, so each load answers at once.
            std::vector<Capture::Load> loads;
            for (const services::DropItem& item : items) {
                Capture::Payload payload;
                switch (item.kind) {
                case services::DropItem::Kind::file:
                    payload = Capture::Payload::file(item.value);
                    break;
                case services::DropItem::Kind::url:
                    payload = Capture::Payload::link(item.value);
                    break;
                case services::DropItem::Kind::image:
                    payload = Capture::Payload::image(item.bytes);
                    break;
                case services::DropItem::Kind::text:
                    payload = Capture::Payload::text(item.value);
                    break;
                }
                loads.push_back([payload = std::move(payload)](auto done) { done(payload); });
            }
            return p_->capture.accept(std::move(loads));
        };
    }
    if (!p_->quitSignals) {
        p_->quitSignals = std::make_unique<QuitSignals>();
        connect(p_->quitSignals.get(), &QuitSignals::quitRequested, this, &TuloApp::quitRequested);
    }
    p_->delegate.applicationDidFinishLaunching(statusItem);
    // Start-up builds and drops a lot (QML compilation, icons, the first frames), and so does each
    // alert and open panel, while the app then waits for hours: the freed heap goes back to the
    // system each time the island has settled.
    p_->heapTrim = std::make_unique<HeapTrim>(p_->hub, p_->scheduler, [] { malloc_trim(0); });
}

void TuloApp::openURL(const QUrl& url) {
    p_->delegate.openURL(url);
}

Hub& TuloApp::hub() {
    return p_->hub;
}

AppDelegate& TuloApp::delegate() {
    return p_->delegate;
}

IslandWindow* TuloApp::island() {
    return p_->island.get();
}
