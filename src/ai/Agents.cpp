/*
 * Carries out what AgentRules decides, using the browser, clipboard, app launcher and island
 * passed in as dependencies. Sampling the front tab fills the map of last chats, which is saved at
 * each change and read back on construction; the offered services and the resuming of a chat both
 * draw on it. The hot key gets a page or a selection, offers services in an alert and ends in
 * ask() or resume(), and a drop ends in ask() or hand(). Answers arrive through callbacks, so
 * these hold a QPointer and check it before touching the object.
 */
#include "ai/Agents.h"

#include "base/Log.h"
#include "island/Hub.h"
#include "platform/Pasteboard.h"
#include "shell/Clipboard.h"

#include <QPointer>

namespace {
Agents* sharedAgents = nullptr;
} // namespace

// Stored chats that cannot be decoded leave the map empty. Only the first living instance becomes
// the shared one; later ones work without being registered.
Agents::Agents(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {
    if (auto data = d_.defaults.data(AgentRules::storeKey))
        if (auto stored = AgentRules::decode(*data)) last_ = std::move(*stored);
    if (sharedAgents == nullptr) sharedAgents = this;
}

// An instance that never became the shared one must not clear the pointer to the one that did.
Agents::~Agents() {
    if (sharedAgents == this) sharedAgents = nullptr;
}

Agents* Agents::shared() {
    return sharedAgents;
}

// The flags are gathered in table order because AgentRules::shown() pairs them with rows by index.
// The pointers lead into the built-in table, not into this object.
std::vector<const Agent*> Agents::shownAgents() const {
    const auto& all = Agent::all();
    std::vector<bool> apps;
    apps.reserve(all.size());
    for (const Agent& a : all)
        apps.push_back(installed(a));
    return AgentRules::shown(all, apps, last_);
}

std::vector<services::ShownAgent> Agents::shown() const {
    std::vector<services::ShownAgent> out;
    for (const Agent* a : shownAgents()) {
        const auto it = last_.find(a->id);
        out.push_back({a->id, a->name, a->symbol, a->tint, a->bundleID, installed(*a),
                       it == last_.end() ? std::nullopt : std::optional<std::string>(it->second.title)});
    }
    return out;
}

// Leaves out the time of each chat; QML gets only address, title and browser.
QVariantMap Agents::lastValue() const {
    QVariantMap map;
    for (const auto& [id, chat] : last_)
        map.insert(QString::fromStdString(id),
                   QVariantMap{{"url", QString::fromStdString(chat.url)},
                               {"title", QString::fromStdString(chat.title)},
                               {"browser", QString::fromStdString(chat.browser)}});
    return map;
}

QVariantList Agents::shownValue() const {
    QVariantList list;
    for (const auto& a : shown())
        list.push_back(QString::fromStdString(a.id));
    return list;
}

// Remembers the front tab if it is a conversation. A front app that is no browser returns before
// the time is noted, so it does not use up the 14-second gap.
void Agents::sample(bool force) {
    const std::string browser = d_.frontBundleID ? d_.frontBundleID() : std::string();
    if (!d_.browsers.isBrowser(browser)) return;
    const base::WallTime now = d_.scheduler.now();
    if (!AgentRules::sampleDue(now, lastSample_, sampling_, force)) return;
    // Set before the request, so a callback that comes at once still finds the flag to clear.
    // Until the callback comes, further samples are turned away, forced ones too.
    sampling_ = true;
    lastSample_ = now;
    QPointer<Agents> self(this);
    // The browser's id is captured at the start, so the chat is filed under the browser that was
    // asked even if another app has come forward since.
    d_.browsers.frontTab(browser, [self, browser](std::optional<services::BrowserTab> tab) {
        if (!self) return;
        self->sampling_ = false;
        if (!tab) return;
        auto seen = AgentRules::seen(Agent::all(), self->last_, tab->url, tab->title, browser,
                                     self->d_.scheduler.now());
        if (!seen) return;
        // The map is updated and saved before the signal, so whoever rereads `last` or `shown` on
        // it sees the new chat.
        self->last_[seen->agentId] = std::move(seen->chat);
        self->d_.defaults.setData(AgentRules::storeKey, AgentRules::encode(self->last_));
        emit self->lastChanged();
    });
}

void Agents::open(const std::string& url, const std::optional<std::string>& browser) {
    if (!parseWebAddress(url)) {
        base::log("not opening an address that is not http or https");
        return;
    }
    // The default handler is the fallback for each failure here: no browser named, one not known,
    // no launcher, or a launch that returns false.
    if (browser && !browser->empty() && d_.browsers.isBrowser(*browser) && d_.launch &&
        d_.launch(*browser, {url}))
        return;
    if (d_.openUrl) d_.openUrl(url);
}

void Agents::resume(const std::string& agentId) {
    if (const Agent* a = Agent::byId(agentId)) resume(*a);
}

void Agents::resume(const Agent& agent) {
    d_.hub.collapse();
    const auto it = last_.find(agent.id);
    const auto plan = AgentRules::resume(
        agent, it == last_.end() ? std::nullopt : std::optional<AgentRules::LastChat>(it->second),
        installed(agent));
    using Path = AgentRules::ResumePlan::Path;
    switch (plan.path) {
    case Path::focusTab: {
        QPointer<Agents> self(this);
        // Holds its own copies of address and browser, since it may run after this method has
        // returned. When no tab is found the chat is opened anew in the browser it was seen in.
        auto reopen = [self, url = plan.url, browser = plan.browser](bool found) {
            if (!found && self) self->open(url, browser);
        };
        // Without a way to focus tabs, the chat is treated as not found and opened directly.
        if (d_.focusTab)
            d_.focusTab(plan.browser, plan.url, std::move(reopen));
        else
            reopen(false);
        break;
    }
    case Path::app:
        // The dereference relies on installed() being true only for a service that has a bundle
        // id.
        if (d_.launch) d_.launch(*agent.bundleID, {});
        break;
    case Path::home:
        open(plan.url, std::nullopt);
        break;
    case Path::nothing:
        break;
    }
}

void Agents::ask(const std::string& agentId, const std::string& prompt) {
    if (const Agent* a = Agent::byId(agentId)) ask(*a, prompt);
}

void Agents::ask(const Agent& agent, const std::string& prompt) {
    d_.hub.collapse();
    const auto plan = AgentRules::ask(agent, prompt);
    if (plan.path == AgentRules::AskPlan::Path::clipboard) {
        // Copied before the page opens, so the text is ready to paste by the time the chat
        // appears.
        Clipboard::copy(prompt);
        if (plan.url) open(*plan.url, std::nullopt);
        d_.hub.say(AgentRules::openingTitle(agent), "Your text is on the clipboard. Press ⌘V.",
                   "doc.on.clipboard", d_.hub.accent());
        return;
    }
    if (plan.url) open(*plan.url, std::nullopt);
}

void Agents::askAboutFront() {
    const std::string browser = d_.frontBundleID ? d_.frontBundleID() : std::string();
    if (!d_.browsers.isBrowser(browser)) {
        fromSelection();
        return;
    }
    QPointer<Agents> self(this);
    d_.browsers.frontTab(browser, [self](std::optional<services::BrowserTab> tab) {
        if (!self) return;
        const auto url = tab ? std::optional<std::string>(tab->url) : std::nullopt;
        // `tab` may be read in this branch because Front::page requires an address, and `url` has
        // one only when there is a tab.
        if (AgentRules::front(Agent::all(), url) == AgentRules::Front::page)
            self->pick(AgentRules::pagePrompt(tab->title, tab->url), AgentRules::pageWhat(tab->title));
        else
            self->fromSelection();
    });
}

void Agents::fromSelection() {
    if (!d_.trusted || !d_.trusted()) {
        d_.keys.askForAccess();
        return;
    }
    platform::Pasteboard& board = Clipboard::pasteboard();
    // Noted before the chord is sent; taken later, it could already include the copy and make a
    // real selection look like none.
    const std::int64_t before = board.changeCount();
    // The copy lands long before it is read below, and the copy watcher may look first: until
    // then every change is the app's own, so the selection never reaches history or the decoder.
    Clipboard::expectOwnChange(true);
    d_.keys.send("cmd+c");
    QPointer<Agents> self(this);
    d_.scheduler.after(copyWait, [self, before] {
        // Comes before the check of `self`, because the expectation is shared clipboard state and
        // has to be lifted even when this object is gone.
        Clipboard::expectOwnChange(false);
        Clipboard::markOwnWrite();
        if (!self) return;
        platform::Pasteboard& board = Clipboard::pasteboard();
        std::optional<std::string> text;
        // An unchanged count means the chord copied nothing, so older clipboard text is not
        // mistaken for a selection. The alert then offers to resume a chat instead.
        if (board.changeCount() != before) text = board.text();
        if (text && !text->empty())
            self->pick(*text, AgentRules::selectionWhat(*text));
        else
            self->pick({}, {});
    });
}

void Agents::pick(const std::string& prompt, const std::string& what) {
    const auto texts = AgentRules::pickTexts(prompt, what);
    IslandAlert alert("sparkles", d_.hub.accent(), texts.title, texts.detail, {}, pickSeconds);
    const auto offered = shownAgents();
    QPointer<Agents> self(this);
    // Up to four services may be offered, but the alert has room for three, so a fourth is left
    // out.
    for (std::size_t i = 0; i < offered.size() && i < AgentRules::alertButtons; ++i) {
        // The button keeps the id rather than the pointer, and the service is looked up again when
        // it is pressed.
        const std::string id = offered[i]->id;
        alert.actions.emplace_back(offered[i]->name, i == 0, [self, id, prompt] {
            if (!self) return;
            self->d_.hub.dismissAlert();
            if (prompt.empty())
                self->resume(id);
            else
                self->ask(id, prompt);
        });
    }
    d_.hub.show(std::move(alert));
}

// Each enter() is paired with a leave(), also for a file with an empty value, since an unmatched
// enter() would hold back the hand-off. Items of other kinds are skipped.
void Agents::load(const std::vector<services::DropItem>& items, DropBox& box, DropGroup& group) {
    using Kind = services::DropItem::Kind;
    // The drag's data was copied out while the drag was over the island, so each load completes
    // at once; the group keeps the one hand-off after the last of them.
    for (const services::DropItem& item : items) {
        if (item.kind == Kind::file) {
            group.enter();
            if (!item.value.empty()) box.add(item.value);
            group.leave();
        } else if (item.kind == Kind::url || item.kind == Kind::text) {
            group.enter();
            box.addText(item.value);
            group.leave();
        }
    }
}

bool Agents::dropped(const std::vector<services::DropItem>& items, const std::string& agentId) {
    const Agent* a = Agent::byId(agentId);
    if (a == nullptr) return false;
    return dropped(items, *a);
}

// Returns true for any non-empty drop, before it is known whether the items hold something usable.
// The box is shared with the callbacks because they may outlive this call.
bool Agents::dropped(const std::vector<services::DropItem>& items, const Agent& agent) {
    auto box = std::make_shared<DropBox>();
    auto group = std::make_shared<DropGroup>();
    load(items, *box, *group);
    QPointer<Agents> self(this);
    const std::string id = agent.id;
    group->notify([self, box, id] {
        if (!self) return;
        // The hand-off goes through the scheduler, so the object and the service are both checked
        // again when it runs.
        self->d_.scheduler.after(0, [self, box, id] {
            const Agent* a = Agent::byId(id);
            if (self && a) self->handOff(*box, *a);
        });
    });
    return !items.empty();
}

void Agents::handOff(const DropBox& box, const Agent& agent) {
    auto [urls, texts] = box.take();
    const auto h = AgentRules::handOff(urls, texts);
    switch (h.kind) {
    case AgentRules::HandOff::Kind::files:
        hand(agent, h.files);
        break;
    case AgentRules::HandOff::Kind::prompt:
        ask(agent, h.prompt);
        break;
    case AgentRules::HandOff::Kind::nothing:
        break;
    }
}

// Addresses without a local path are skipped; if none is left, the clipboard stays untouched and
// no service is brought forward.
void Agents::hand(const Agent& agent, const std::vector<std::string>& files) {
    if (files.empty()) return;
    std::vector<std::string> paths;
    for (const std::string& f : files)
        if (auto p = AgentRules::filePath(f)) paths.push_back(*p);
    if (paths.empty()) return;
    platform::Pasteboard& board = Clipboard::pasteboard();
    board.writeFiles(paths);
    // Follows the write directly, so the change counts as the app's own and not as something the
    // user copied.
    Clipboard::markOwnWrite();
    resume(agent);
    d_.hub.flare(HaloKind::spectrum);
    d_.hub.say(AgentRules::handTitle(files, agent), "Click the message box and press ⌘V to attach.",
               "paperclip", d_.hub.accent(), handSeconds);
}
