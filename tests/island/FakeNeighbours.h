/*
 * Lets tests run real island code against services whose answers they choose and whose calls they
 * can read back. FakeNeighbours owns the log and the doubles and bundles them as the
 * services::Neighbours that an engine takes. A test sets fields, drives the code and then compares
 * the log or looks up single entries. Commands log but rarely change what the queries answer, so a
 * test must set any follow-up state itself. Most queries are silent, which keeps them out of exact
 * order comparisons. The entry texts are matched literally by tests, so rewording one here breaks
 * them.
 */
#pragma once
// Recording doubles of every neighbouring service: each call is logged by name in one shared
// list (so order is visible across services), and the state they report is plain fields.
#include "island/ItemDrag.h"
#include "island/services/Neighbours.h"
#include "shell/Recipe.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Entries pile up until a test clears calls itself; repeats are kept, so counts and order both
// stay exact.
struct CallLog {
    std::vector<std::string> calls;
    void note(std::string call) { calls.push_back(std::move(call)); }
    // Compares the whole entry, not its beginning. After "lens.makePDF 2" is logged,
    // count("lens.makePDF") is still 0, so an entry that carries arguments must be looked up with
    // them.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

// This double speaks for several parts, and its entries carry their names (store, updates, mover,
// setup) rather than the name of the shell.
struct FakeShell final : services::Shell {
    CallLog& log;
    bool needsMoveValue = false;
    explicit FakeShell(CallLog& l) : log(l) {}
    void startStore() override { log.note("store.start"); }
    void startUpdates() override { log.note("updates.start"); }
    bool needsMove() const override { return needsMoveValue; }
    // needsMoveValue stays as it was, so the move still reads as needed after the offer until the
    // test changes the flag.
    void offerMove() override { log.note("mover.offer"); }
    void showSetupIfNeeded() override { log.note("setup.showIfNeeded"); }
};

struct FakeContext final : services::Context {
    CallLog& log;
    std::string appNameValue;
    std::string bundleIDValue;
    std::optional<QImage> iconValue;
    // Starts as true so that tests have access unless they take it away.
    bool trustedValue = true;
    std::vector<services::ContextAction> actionsValue;
    explicit FakeContext(CallLog& l) : log(l) {}
    void start() override { log.note("context.start"); }
    std::string appName() const override { return appNameValue; }
    std::string bundleID() const override { return bundleIDValue; }
    std::optional<QImage> icon() const override { return iconValue; }
    bool trusted() const override { return trustedValue; }
    // Does not touch trustedValue. A test that grants or withdraws trust sets the field before the
    // code under test refreshes and reads it.
    void refreshTrust() override { log.note("context.refreshTrust"); }
    std::vector<services::ContextAction> actions() const override { return actionsValue; }
};

struct FakeKeys final : services::Keys {
    CallLog& log;
    explicit FakeKeys(CallLog& l) : log(l) {}
    void askForAccess() override { log.note("keys.askForAccess"); }
    // The chord is part of the entry, after one space, so press and send of the same chord stay
    // apart and the bare name "keys.press" counts nothing.
    void press(const std::string& chord) override { log.note("keys.press " + chord); }
    void send(const std::string& chord) override { log.note("keys.send " + chord); }
};

struct FakeDesks final : services::Desks {
    CallLog& log;
    explicit FakeDesks(CallLog& l) : log(l) {}
    void freezePrompt() override { log.note("desks.freezePrompt"); }
    void renamePrompt(const Workspace&) override { log.note("desks.renamePrompt"); }
    // The arguments are dropped: the log shows that a restore was asked for, but not which
    // workspace or flags came with it. Of the methods here, only freeze keeps a name.
    void restore(const Workspace&, std::optional<bool>, bool) override { log.note("desks.restore"); }
    void freeze(const std::string& name, const Workspace&) override { log.note("desks.freeze " + name); }
};

struct FakeRecipes final : services::RecipeRunner {
    CallLog& log;
    std::vector<std::string> ran; // names, in the order run
    explicit FakeRecipes(CallLog& l) : log(l) {}
    // The log entry has no recipe name, so the log gives the place among other services' calls and
    // ran tells which recipe it was. Both grow by one on each run, so the first "recipes.run"
    // belongs to ran[0].
    void run(const Recipe& r) override {
        log.note("recipes.run");
        ran.push_back(r.name);
    }
    // The text is derived from the name alone, so a test can predict it without knowing the
    // recipe's steps.
    std::string describe(const Recipe& r) const override { return "Steps of " + r.name; }
};

struct FakeDecodeWatch final : services::DecodeWatch {
    CallLog& log;
    explicit FakeDecodeWatch(CallLog& l) : log(l) {}
    void start() override { log.note("decodeWatch.start"); }
    // Answers from a table by the exact text.
    std::map<std::string, services::Answer> answers;
    // The time and the last argument are ignored, so a text gets the same answer at any moment. A
    // text missing from the table gives nullopt, and lookups leave no trace in the log.
    std::optional<services::Answer> decode(const std::string& text, base::WallTime,
                                           const std::string&) const override {
        const auto it = answers.find(text);
        // The second branch is wrapped in an optional because nullopt and a bare Answer have no
        // common type for the conditional operator.
        return it == answers.end() ? std::nullopt : std::optional<services::Answer>(it->second);
    }
};

// Takes no log, since its one method is a query. It reports an empty history until a test sets
// emptyValue to false.
struct FakeClips final : services::Clips {
    bool emptyValue = true;
    bool empty() const override { return emptyValue; }
};

struct FakeCapture final : services::Capture {
    CallLog& log;
    explicit FakeCapture(CallLog& l) : log(l) {}
    void captureNow() override { log.note("capture.captureNow"); }
    // Accepts anything that holds at least one url and ignores the source. A refused offer is
    // logged just like an accepted one, so the entry alone does not prove success.
    bool accept(const std::vector<std::string>& urls, const std::string&) override {
        log.note("capture.accept");
        return !urls.empty();
    }
    std::vector<std::pair<std::vector<std::string>, std::string>> kept; // paths and source, per call
    // Each call adds one pair, even when paths is empty, so kept and the "capture.keep" entries
    // stay in step.
    void keep(const std::vector<std::string>& paths, const std::string& source) override {
        log.note("capture.keep");
        kept.push_back({paths, source});
    }
    void open(const CaptureItem&) override { log.note("capture.open"); }
    void copy(const CaptureItem&) override { log.note("capture.copy"); }
    // Not a canned answer: the drag data comes from the real itemdrag::mime. This const method can
    // still log because log is a reference, and constness does not reach what it refers to.
    QMimeData* provider(const CaptureItem& item) const override {
        log.note("capture.provider");
        return itemdrag::mime(item);
    }
};

struct FakeLens final : services::Lens {
    CallLog& log;
    explicit FakeLens(CallLog& l) : log(l) {}
    void read(const CaptureItem&) override { log.note("lens.read"); }
    void makePDF(const std::vector<CaptureItem>&) override { log.note("lens.makePDF"); }
    // Adds the number of paths, so three paths log "lens.makePDF 3" while the overload for items
    // logs the bare name. The entry therefore shows which of the two ran.
    void makePDF(const std::vector<std::string>& paths) override {
        log.note("lens.makePDF " + std::to_string(paths.size()));
    }
};

// Services that may show a live item.
struct LiveHolder {
    std::optional<LiveItem> item;
    // This base is unrelated to the service interfaces and cannot override their live(), so each
    // double overrides it and forwards here. An empty item means that the service has nothing
    // live.
    std::optional<LiveItem> get() const { return item; }
};

struct FakeWatch final : services::Watch, LiveHolder {
    CallLog& log;
    explicit FakeWatch(CallLog& l) : log(l) {}
    void handle(const std::string& url) override { log.note("watch.handle " + url); }
    std::optional<LiveItem> live() const override { return get(); }
};

struct FakeArrivals final : services::Arrivals, LiveHolder {
    CallLog& log;
    std::vector<services::Arrival> recentValue;
    std::vector<services::Arrival> recentArrivals() const override { return recentValue; }
    explicit FakeArrivals(CallLog& l) : log(l) {}
    // Leaves recentValue and item alone, so the refresh during start-up brings in no arrivals that
    // the test did not set.
    void refresh() override { log.note("arrivals.refresh"); }
    std::optional<LiveItem> live() const override { return get(); }
};

struct FakeIntuition final : services::Intuition {
    CallLog& log;
    explicit FakeIntuition(CallLog& l) : log(l) {}
    bool claims = false; // what copied() answers
    void start() override { log.note("intuition.start"); }
    // Logs before answering, so the call is visible whether or not the text is claimed. The text
    // is part of the entry, whereas copiedImage drops its argument.
    bool copied(const std::string& text) override {
        log.note("intuition.copied " + text);
        return claims;
    }
    void copiedImage(const std::string&) override { log.note("intuition.copiedImage"); }
    bool takesCamera = false; // what cameraOn() answers
    // Although it returns an answer, this is logged like a command, so each question shows up in
    // an exact comparison of the log.
    bool cameraOn() override {
        log.note("intuition.cameraOn");
        return takesCamera;
    }
};

struct FakeAgents final : services::Agents {
    CallLog& log;
    explicit FakeAgents(CallLog& l) : log(l) {}
    // Forced samples have an entry of their own, so count("agents.sample") covers the unforced
    // ones only.
    void sample(bool force) override { log.note(force ? "agents.sample forced" : "agents.sample"); }
    void askAboutFront() override { log.note("agents.askAboutFront"); }
    // Two rows are present from the start, so tests have agents to pick without any setup. The
    // values are matched to the fields of ShownAgent by position, so a change in that struct's
    // order must be followed here.
    std::vector<services::ShownAgent> rows{
        {"claude", "Claude", "sparkle", "#E8A27C", "com.anthropic.claudefordesktop", false, std::nullopt},
        {"chatgpt", "ChatGPT", "bubble.left.and.bubble.right.fill", "#7FD8BE", "com.openai.chat", false,
         std::nullopt}};
    std::vector<services::ShownAgent> shown() const override { return rows; }
    void resume(const std::string& id) override { log.note("agents.resume " + id); }
    // Id and prompt follow the name, parted by spaces: id "a" with prompt "hi" logs "agents.ask a
    // hi".
    void ask(const std::string& id, const std::string& prompt) override {
        log.note("agents.ask " + id + " " + prompt);
    }
    std::vector<services::DropItem> lastDrop;
    // Takes any drop that has items. An empty one returns false but is still logged, with the
    // count 0, and it replaces lastDrop with an empty list, so check lastDrop before the next
    // drop.
    bool dropped(const std::vector<services::DropItem>& items, const std::string& id) override {
        log.note("agents.dropped " + id + " " + std::to_string(items.size()));
        lastDrop = items;
        return !items.empty();
    }
};

struct FakeExplainer final : services::Explainer {
    CallLog& log;
    explicit FakeExplainer(CallLog& l) : log(l) {}
    // The start-up order in EngineTest is compared as a whole and has no such entry, so a call
    // from Engine::start() would fail that test.
    void start() override { log.note("explainer.start"); }
    void explain(const std::string& path, geo::Point) override { log.note("explainer.explain " + path); }
};

struct FakeClaude final : services::ClaudeAPI {
    CallLog& log;
    explicit FakeClaude(CallLog& l) : log(l) {}
    void keyPrompt() override { log.note("claude.keyPrompt"); }
};

struct FakeDictation final : services::Dictation, LiveHolder {
    CallLog& log;
    bool activeValue = false;
    double voice = 0;
    explicit FakeDictation(CallLog& l) : log(l) {}
    void start() override { log.note("dictation.start"); }
    bool active() const override { return activeValue; }
    double voiceLevel() const override { return voice; }
    // Leaves activeValue and voice unchanged, so the code under test sees dictation start or stop
    // only when the test sets the fields.
    void toggleHandsFree() override { log.note("dictation.toggleHandsFree"); }
    std::optional<LiveItem> live() const override { return get(); }
    void setKeyPrompt() override { log.note("dictation.setKeyPrompt"); }
};

struct FakeBuddy final : services::Buddy {
    CallLog& log;
    // The buddy is adopted and named from the start. For the time before adoption a test sets this
    // to false, and it must set it back itself, because meet() only logs.
    bool adopted = true;
    std::string nameValue = "Miso";
    explicit FakeBuddy(CallLog& l) : log(l) {}
    bool isAdopted() const override { return adopted; }
    std::string name() const override { return nameValue; }
    // Empty means that the buddy reports no resting mood at all, which differs from reporting
    // calm.
    std::optional<Mood> resting;
    std::optional<Mood> restingMood() const override { return resting; }
    void meet() override { log.note("buddy.meet"); }
    void offerAvatars() override { log.note("buddy.offerAvatars"); }
    void namePrompt(bool) override { log.note("buddy.namePrompt"); }
    void tick(base::WallTime) override { log.note("buddy.tick"); }
};

struct FakeFocus final : services::Focus, LiveHolder {
    CallLog& log;
    explicit FakeFocus(CallLog& l) : log(l) {}
    // This and the next three answers are fixed, with no field behind them: even after start() the
    // session reads as not running. The state a test can set here is the live item.
    bool running() const override { return false; }
    bool isBreak() const override { return false; }
    bool paused() const override { return false; }
    double remainingFraction() const override { return 0; }
    void start(int, bool) override { log.note("focus.start"); }
    void end() override { log.note("focus.end"); }
    void togglePause() override { log.note("focus.togglePause"); }
    void tick(base::WallTime) override { log.note("focus.tick"); }
    void updateGlow() override { log.note("focus.updateGlow"); }
    std::optional<LiveItem> live() const override { return get(); }
};

struct FakeCrew final : services::Crew {
    CallLog& log;
    std::vector<std::string> codesValue;
    bool boards = false;
    std::map<std::string, std::string> titles; // board titles by code
    std::optional<std::string> nameValue;
    explicit FakeCrew(CallLog& l) : log(l) {}
    // An unknown code gives nullopt. The titles are not tied to codesValue or boards, so a test
    // that wants a consistent crew fills in all three.
    std::optional<std::string> boardTitle(const std::string& code) const override {
        auto it = titles.find(code);
        if (it == titles.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> name() const override { return nameValue; }
    std::vector<std::string> codes() const override { return codesValue; }
    bool hasBoards() const override { return boards; }
    void sync() override { log.note("crew.sync"); }
    void tick(base::WallTime) override { log.note("crew.tick"); }
    void create() override { log.note("crew.create"); }
    void rename() override { log.note("crew.rename"); }
    void join(const std::optional<std::string>&) override { log.note("crew.join"); }
    // The code is dropped here and in leave(), so the log cannot tell which crew was meant;
    // focusFinished does keep its minutes.
    void copyInvite(const std::string&) override { log.note("crew.copyInvite"); }
    void leave(const std::string&) override { log.note("crew.leave"); }
    void focusFinished(int minutes) override { log.note("crew.focusFinished " + std::to_string(minutes)); }
};

struct FakeOnAir final : services::OnAir, LiveHolder {
    CallLog& log;
    bool cameraValue = false;
    bool micValue = false;
    bool mutedValue = false;
    explicit FakeOnAir(CallLog& l) : log(l) {}
    bool camera() const override { return cameraValue; }
    bool mic() const override { return micValue; }
    bool muted() const override { return mutedValue; }
    void poll() override { log.note("onAir.poll"); }
    // Does not flip mutedValue, so two toggles in a row both start from the same reported state.
    // The same goes for setMuted, whose entry ends in "on" or "off" to show what was asked for.
    void toggleMute() override { log.note("onAir.toggleMute"); }
    void setMuted(bool on) override { log.note(on ? "onAir.setMuted on" : "onAir.setMuted off"); }
    std::optional<LiveItem> live() const override { return get(); }
};

struct FakeAwake final : services::Awake, LiveHolder {
    CallLog& log;
    explicit FakeAwake(CallLog& l) : log(l) {}
    // The duration is dropped and no item appears, so a test that needs a live item after the
    // start sets one itself.
    void start(std::optional<double>) override { log.note("awake.start"); }
    void stop(bool) override { log.note("awake.stop"); }
    void tick(base::WallTime) override { log.note("awake.tick"); }
    std::optional<LiveItem> live() const override { return get(); }
};

struct FakeMusic final : services::Music, LiveHolder {
    CallLog& log;
    // Independent of the live item: a test may need to set both, since neither follows from the
    // other.
    bool track = false;
    explicit FakeMusic(CallLog& l) : log(l) {}
    bool hasTrack() const override { return track; }
    bool showsLyricStrip() const override { return false; }
    void poll() override { log.note("music.poll"); }
    std::optional<LiveItem> live() const override { return get(); }
};

// The doubles hold references into this object, so a copy's doubles would go on writing to the
// first object's log. Share one instance by reference.
struct FakeNeighbours {
    // Must stay ahead of the doubles. Members are built in order of declaration and destroyed in
    // reverse, so the log exists for as long as any double refers to it.
    CallLog log;
    FakeShell shell{log};
    FakeContext context{log};
    FakeKeys keys{log};
    FakeDesks desks{log};
    FakeRecipes recipes{log};
    FakeDecodeWatch decodeWatch{log};
    FakeClips clips;
    FakeCapture capture{log};
    FakeLens lens{log};
    FakeWatch watch{log};
    FakeArrivals arrivals{log};
    FakeIntuition intuition{log};
    FakeAgents agents{log};
    FakeExplainer explainer{log};
    FakeClaude claude{log};
    FakeDictation dictation{log};
    FakeBuddy buddy{log};
    FakeFocus focus{log};
    FakeCrew crew{log};
    FakeOnAir onAir{log};
    FakeAwake awake{log};
    FakeMusic music{log};

    // Filled by position, so the order must follow the fields of services::Neighbours, not the
    // order of the members above. It comes last because it is built from doubles that must exist
    // already.
    services::Neighbours neighbours{
        shell,     context, keys,      desks,  recipes,   decodeWatch, clips, capture, lens,  watch, arrivals,
        intuition, agents,  explainer, claude, dictation, buddy,       focus, crew,    onAir, awake, music};
};

// A plain live item with an id and a priority.
inline LiveItem liveItem(std::string id, int priority) {
    return LiveItem(std::move(id), "circle", Color::white(), "on", "", std::nullopt, false, priority);
}

} // namespace testing_support
