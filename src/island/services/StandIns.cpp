/*
 * Answers each service interface with an object that holds no state of its own: queries return
 * empty, false or null values, and requests from the user end in a log line and usually an alert.
 * Requests go through one Voice, which the objects hold by reference, so attaching a hub once
 * changes where all of them speak. Parts owns the Voice and the objects, and the StandIns
 * constructor builds the Neighbours bundle from them. Before attach the hub pointer is null, so
 * the code that uses it checks it first.
 */
#include "island/services/StandIns.h"

#include "shell/Store.h"
#include "base/Log.h"
#include "island/Hub.h"

#include <QMimeData>
#include <QUrl>
#include <string>

namespace services {

namespace {

// Shared by every stand-in: the one place that tells the user something is not built yet.
struct Voice {
    Hub* hub = nullptr;
    // Logs first, so a request leaves a trace even with no hub attached. The argument starts both
    // messages: "Capture" gives "Capture: not available yet" in the log and "Capture comes with a
    // later update." in the alert, so pass a capitalised noun phrase.
    void notYet(const std::string& what) const {
        base::log(what + ": not available yet");
        if (hub != nullptr) hub->say("Not available yet", what + " comes with a later update.", "hourglass");
    }
};

struct StandInShell final : Shell {
    // A reference to the Voice in Parts, not a copy: a hub attached after construction is seen
    // here too. The Voice must outlive this object.
    const Voice& v;
    explicit StandInShell(const Voice& v) : v(v) {}
    // The result is dropped; only the effect of the call counts.
    void startStore() override { Store::shared(); }
    // Silent, while checkForUpdates speaks: starting up is not something the user asked for.
    void startUpdates() override {}
    void checkForUpdates() override { v.notYet("Checking for updates"); }
    bool needsMove() const override { return false; } // no disk images or translocation here
    void offerMove() override {}
    void showSetupIfNeeded() override {}
};

// Needs no Voice, because these are queries and background steps. The answers agree with each
// other: no name, no ID, no icon and no actions, and trusted stays false after refreshTrust.
struct StandInContext final : Context {
    void start() override {}
    std::string appName() const override { return {}; }
    std::string bundleID() const override { return {}; }
    std::optional<QImage> icon() const override { return std::nullopt; }
    bool trusted() const override { return false; }
    void refreshTrust() override {}
    std::vector<ContextAction> actions() const override { return {}; }
};

struct StandInKeys final : Keys {
    const Voice& v;
    explicit StandInKeys(const Voice& v) : v(v) {}
    void askForAccess() override { v.notYet("Key access"); }
    void press(const std::string&) override { v.notYet("Shortcuts"); }
    // Goes to the log alone, with no alert, and leaves the argument out of the line.
    void send(const std::string&) override { base::log("key chords are not available yet"); }
};

// The four requests share one wording and ignore their arguments: no workspace is frozen, renamed
// or restored.
struct StandInDesks final : Desks {
    const Voice& v;
    explicit StandInDesks(const Voice& v) : v(v) {}
    void freezePrompt() override { v.notYet("Desks"); }
    void renamePrompt(const Workspace&) override { v.notYet("Desks"); }
    void restore(const Workspace&, std::optional<bool>, bool) override { v.notYet("Desks"); }
    void freeze(const std::string&, const Workspace&) override { v.notYet("Desks"); }
};

struct StandInRecipes final : RecipeRunner {
    const Voice& v;
    explicit StandInRecipes(const Voice& v) : v(v) {}
    void run(const Recipe&) override { v.notYet("Recipes"); }
    // A query, so it returns an empty text without an alert, while run speaks.
    std::string describe(const Recipe&) const override { return {}; }
};

// Gives no answer whatever the input, so a caller has to handle nullopt as the normal case.
struct StandInDecodeWatch final : DecodeWatch {
    void start() override {}
    std::optional<Answer> decode(const std::string&, base::WallTime, const std::string&) const override {
        return std::nullopt;
    }
};

struct StandInClips final : Clips {
    bool empty() const override { return true; }
};

struct StandInCapture final : Capture {
    const Voice& v;
    explicit StandInCapture(const Voice& v) : v(v) {}
    void captureNow() override { v.notYet("Capture"); }
    // Returns false on both paths, which tells the caller that nothing was kept. A drop with no
    // urls and no text ends silently; one url with an empty text is enough to go on, close the
    // drop zone if it is showing, and raise the alert.
    bool accept(const std::vector<std::string>& urls, const std::string& text) override {
        if (urls.empty() && text.empty()) return false;
        // The drop zone would swallow the alert: close it first.
        if (v.hub != nullptr && v.hub->phase() == Phase::drop) v.hub->collapse();
        v.notYet("Keeping dropped things");
        return false;
    }
    void keep(const std::vector<std::string>&, const std::string&) override { v.notYet("The tray"); }
    void open(const CaptureItem&) override { v.notYet("The tray"); }
    void copy(const CaptureItem&) override { v.notYet("The tray"); }
    // Each call allocates a new, empty object and returns it as a raw pointer. Nothing here keeps
    // or deletes it, so the caller has to take ownership.
    QMimeData* provider(const CaptureItem&) const override { return new QMimeData; }
};

// Both makePDF overloads, for kept items and for plain strings, give the same alert.
struct StandInLens final : Lens {
    const Voice& v;
    explicit StandInLens(const Voice& v) : v(v) {}
    void read(const CaptureItem&) override { v.notYet("Text reading"); }
    void makePDF(const std::vector<CaptureItem>&) override { v.notYet("PDF making"); }
    void makePDF(const std::vector<std::string>&) override { v.notYet("PDF making"); }
};

struct StandInWatch final : Watch {
    void handle(const std::string& url) override {
        // The route only: queries can carry anything.
        const QUrl u(QString::fromStdString(url));
        base::log("command-line route not handled yet: " + (u.host() + u.path()).left(80).toStdString());
    }
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

struct StandInArrivals final : Arrivals {
    std::vector<Arrival> recentArrivals() const override { return {}; }
    void refresh() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

struct StandInIntuition final : Intuition {
    void start() override {}
    // Returns false for any text, and neither keeps nor logs it.
    bool copied(const std::string&) override { return false; }
    void copiedImage(const std::string&) override {}
    bool cameraOn() override { return false; }
};

// No browser is known yet, so capture keeps the clipboard instead of a page.
struct StandInBrowsers final : Browsers {
    bool isBrowser(const std::string&) const override { return false; }
    // Answers before returning, so the callback must be ready to run inside the call. The check is
    // needed because calling an empty std::function throws.
    void frontTab(const std::string&, std::function<void(std::optional<BrowserTab>)> done) override {
        if (done) done(std::nullopt);
    }
};

struct StandInAgents final : Agents {
    const Voice& v;
    explicit StandInAgents(const Voice& v) : v(v) {}
    void sample(bool) override {}
    void askAboutFront() override { v.notYet("Asking an AI"); }
    // Not empty, unlike the other list queries here, so there are entries to show although each
    // request to them ends in an alert. The list is built anew on each call, and its last two
    // fields stay false and empty because sample does nothing.
    std::vector<ShownAgent> shown() const override {
        return {{"claude", "Claude", "sparkle", "#E8A27C", "com.anthropic.claudefordesktop", false, std::nullopt},
                {"chatgpt", "ChatGPT", "bubble.left.and.bubble.right.fill", "#7FD8BE", "com.openai.chat", false,
                 std::nullopt}};
    }
    void resume(const std::string&) override { v.notYet("AI chats"); }
    void ask(const std::string&, const std::string&) override { v.notYet("AI chats"); }
    // Returns true for a drop that was answered with the alert and false for an empty one, which
    // passes silently. StandInCapture::accept differs: it returns false both ways.
    bool dropped(const std::vector<DropItem>& items, const std::string&) override {
        if (items.empty()) return false;
        v.notYet("Dropping on an AI");
        return true;
    }
};

struct StandInExplainer final : Explainer {
    const Voice& v;
    explicit StandInExplainer(const Voice& v) : v(v) {}
    void start() override { v.notYet("Explaining the screen"); }
    void explain(const std::string&, geo::Point) override { v.notYet("Explaining the screen"); }
};

struct StandInClaude final : ClaudeAPI {
    const Voice& v;
    explicit StandInClaude(const Voice& v) : v(v) {}
    void keyPrompt() override { v.notYet("The Claude key"); }
};

// The queries stay at rest (not active, level 0, no live item) even after toggleHandsFree, which
// only raises the alert.
struct StandInDictation final : Dictation {
    const Voice& v;
    explicit StandInDictation(const Voice& v) : v(v) {}
    void start() override {}
    bool active() const override { return false; }
    double voiceLevel() const override { return 0; }
    void toggleHandsFree() override { v.notYet("Dictation"); }
    std::optional<LiveItem> live() const override { return std::nullopt; }
    void setKeyPrompt() override { v.notYet("Cloud dictation"); }
};

struct StandInBuddy final : Buddy {
    const Voice& v;
    explicit StandInBuddy(const Voice& v) : v(v) {}
    bool isAdopted() const override { return false; }
    // Returns a name even though isAdopted is false, so text built from it has no gap.
    std::string name() const override { return "Tulo"; }
    std::optional<Mood> restingMood() const override { return std::nullopt; }
    void meet() override {
        // Calls the hub directly, so it needs its own null check; the one inside notYet covers
        // only the alert.
        if (v.hub != nullptr) v.hub->feel(Mood::surprised, 2);
        v.notYet("Your buddy");
    }
    void offerAvatars() override {}
    void namePrompt(bool) override { v.notYet("Your buddy"); }
    void tick(base::WallTime) override {}
};

// start speaks but leaves running false, so end, togglePause, tick and updateGlow have no session
// to act on and stay silent.
struct StandInFocus final : Focus {
    const Voice& v;
    explicit StandInFocus(const Voice& v) : v(v) {}
    bool running() const override { return false; }
    bool isBreak() const override { return false; }
    bool paused() const override { return false; }
    double remainingFraction() const override { return 0; }
    void start(int, bool) override { v.notYet("Focus"); }
    void end() override {}
    void togglePause() override {}
    void tick(base::WallTime) override {}
    void updateGlow() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

// What a user asks for (create, rename, join, copyInvite, leave) speaks; sync, tick and
// focusFinished do nothing. No codes are listed, whatever was asked before.
struct StandInCrew final : Crew {
    const Voice& v;
    explicit StandInCrew(const Voice& v) : v(v) {}
    std::vector<std::string> codes() const override { return {}; }
    bool hasBoards() const override { return false; }
    void sync() override {}
    void tick(base::WallTime) override {}
    void create() override { v.notYet("Crews"); }
    void rename() override { v.notYet("Crews"); }
    void join(const std::optional<std::string>&) override { v.notYet("Crews"); }
    void copyInvite(const std::string&) override { v.notYet("Crews"); }
    void leave(const std::string&) override { v.notYet("Crews"); }
    void focusFinished(int) override {}
};

// muted stays false after toggleMute and setMuted, so a caller must not expect its request to show
// up in the state.
struct StandInOnAir final : OnAir {
    const Voice& v;
    explicit StandInOnAir(const Voice& v) : v(v) {}
    bool camera() const override { return false; }
    bool mic() const override { return false; }
    bool muted() const override { return false; }
    void poll() override {}
    void toggleMute() override { v.notYet("Muting the mic"); }
    void setMuted(bool) override { v.notYet("Muting the mic"); }
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

struct StandInAwake final : Awake {
    const Voice& v;
    explicit StandInAwake(const Voice& v) : v(v) {}
    void start(std::optional<double>) override { v.notYet("Keeping awake"); }
    // Silent, since start never begins anything that would need stopping.
    void stop(bool) override {}
    void tick(base::WallTime) override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

struct StandInMusic final : Music {
    bool hasTrack() const override { return false; }
    bool showsLyricStrip() const override { return false; }
    void poll() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

} // namespace

struct StandIns::Parts {
    Voice voice;
    StandInShell shell{voice};
    StandInContext context;
    StandInKeys keys{voice};
    StandInDesks desks{voice};
    StandInRecipes recipes{voice};
    StandInDecodeWatch decodeWatch;
    StandInClips clips;
    StandInCapture capture{voice};
    StandInLens lens{voice};
    StandInWatch watch;
    StandInArrivals arrivals;
    StandInIntuition intuition;
    StandInAgents agents{voice};
    StandInExplainer explainer{voice};
    StandInClaude claude{voice};
    StandInDictation dictation{voice};
    StandInBuddy buddy{voice};
    StandInFocus focus{voice};
    StandInCrew crew{voice};
    StandInOnAir onAir{voice};
    StandInAwake awake{voice};
    StandInMusic music;
    StandInBrowsers browsers;
};

StandIns::StandIns() : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    // The arguments are matched by position, so their order must follow Neighbours. Parts sits on
    // the heap, which keeps the addresses of its members fixed for the life of this object. The
    // browsers member is left out and reached through browsers().
    neighbours_.reset(new Neighbours{p.shell,  p.context,   p.keys,   p.desks,     p.recipes,  p.decodeWatch,
                                     p.clips,  p.capture,   p.lens,   p.watch,     p.arrivals, p.intuition,
                                     p.agents, p.explainer, p.claude, p.dictation, p.buddy,    p.focus,
                                     p.crew,   p.onAir,     p.awake,  p.music});
}

// Defined here because Parts is incomplete in the header and unique_ptr needs the full type to
// delete it. neighbours_ is declared after parts_, so it goes first, before the objects it was
// built from.
StandIns::~StandIns() = default;

Browsers& StandIns::browsers() {
    return parts_->browsers;
}

void StandIns::attach(Hub& hub) {
    parts_->voice.hub = &hub;
}

} // namespace services
