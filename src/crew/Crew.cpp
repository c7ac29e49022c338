/*
 * Keeps a ledger of worked time, shares its totals with friends' crews and reads back their
 * boards. tick updates the day's entry and starts a sync at intervals; sync posts the user's
 * numbers, fetches one board after another and hands the old and new boards to the visits. create,
 * join and leave obtain the install's token first, since their requests carry it. Codes, name, id
 * and pending leaves are stored in the defaults, while boards are held only in memory. Replies
 * arrive later, so their callbacks check alive_ before they touch this object.
 */
#include "crew/Crew.h"

#include "base/Log.h"
#include "base/Text.h"
#include "island/Hub.h"
#include "platform/IdleTime.h"
#include "shell/Secrets.h"

#include <QUuid>
#include <algorithm>

namespace crew {

namespace {

using Json = base::json::Json;

constexpr const char* crewSymbol = "person.3.fill";
constexpr const char* failedSymbol = "wifi.exclamationmark";
// These three bound text that comes from the server before it is shown: an error, a crew's title
// in a message and its title in the menu.
constexpr std::size_t errorLimit = 200;
constexpr std::size_t titleLimit = 60;
constexpr std::size_t menuTitleLimit = 40;

// Gives 36 upper-case characters, hyphens included.
std::string newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::int64_t unixSeconds(base::WallTime t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// A missing status counts as failure. 204 passes, 302 does not.
bool isSuccess(std::optional<int> status) {
    return status && *status >= 200 && *status < 300;
}

} // namespace

// d_ is declared before wire_, so the timeout is read from deps already moved into place. Today's
// entry is loaded so that the count goes on after a restart; a day without an entry starts at 0.
Crew::Crew(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)), wire_(d_.transferTimeoutMs) {
    workedToday_ = static_cast<double>(entry(ledgerKey(d_.scheduler.now(), d_.zone)).value_or(0));
}

// Callbacks still in flight may hold alive_ and outlive this object, so the flag is set to false
// and not merely released: a weak pointer to it could still lock.
Crew::~Crew() {
    *alive_ = false;
}

// ---- values read on demand ----

std::vector<std::string> Crew::codes() const {
    // Badly formed codes are left out of the result only; the stored list keeps them until add
    // writes this filtered list back.
    std::vector<std::string> out;
    // A stored code of any other form never reaches an address.
    for (std::string& code : d_.defaults.texts(codesKey).value_or(std::vector<std::string>{}))
        if (validCode(code)) out.push_back(std::move(code));
    return out;
}

std::optional<std::string> Crew::boardTitle(const std::string& code) const {
    for (const Board& b : boards_)
        if (b.code == code) return oneLine(b.title, menuTitleLimit);
    return std::nullopt;
}

std::optional<std::string> Crew::name() const {
    return d_.defaults.text(nameKey);
}

// Const, yet the first call stores a new id. Later calls return that one, so each request names
// the same user.
std::string Crew::myID() const {
    if (std::optional<std::string> id = d_.defaults.text(idKey)) return *id;
    std::string id = newUuid();
    d_.defaults.setText(idKey, id);
    return id;
}

std::optional<std::string> Crew::api() const {
    // A given override settles the matter: when it is refused, the feed is not tried instead.
    if (d_.apiOverride) {
        std::string base = *d_.apiOverride;
        // endpoint puts in its own slash, so a base that ends in two loses both here.
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        if (base.rfind("https://", 0) == 0 || (base.rfind("http://", 0) == 0 && isLoopback(base)))
            return base;
        base::log(
            "Crews: the crew API's address is neither https nor a loopback http address; crews are off");
        return std::nullopt;
    }
    const std::optional<std::string> feed = d_.feed ? d_.feed() : std::nullopt;
    if (!feed) return std::nullopt;
    std::optional<std::string> base = apiBase(*feed, false);
    if (!base) base::log("Crews: the update feed is not an https address; crews are off");
    return base;
}

std::optional<std::int64_t> Crew::entry(const std::string& key) const {
    return d_.defaults.integer(key);
}

// The rules in namespace crew read the ledger through the lookup handed to them. The crew:: is
// needed here, in weekMinutes and in streak, because the bare name would find the method itself.
std::int64_t Crew::minutes(int daysAgo) const {
    return crew::minutes([this](const std::string& k) { return entry(k); }, d_.scheduler.now(), daysAgo,
                         d_.zone);
}

std::int64_t Crew::weekMinutes() const {
    return crew::weekMinutes([this](const std::string& k) { return entry(k); }, d_.scheduler.now(), d_.zone);
}

int Crew::streak() const {
    return crew::streak([this](const std::string& k) { return entry(k); }, d_.scheduler.now(), d_.zone);
}

// The returned function ends the watch. It holds alive_ only weakly, so a caller may keep it
// longer than this object lives; it then does nothing.
std::function<void()> Crew::watch(std::function<void()> changed) {
    const int id = nextWatcher_++;
    watchers_.emplace(id, std::move(changed));
    return [this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (auto a = alive.lock(); a && *a) watchers_.erase(id);
    };
}

// Walks a copy, since erasing from watchers_ during the loop could invalidate its iterator. A
// watcher removed during a round may therefore still be told in it, and one added is first told in
// the next.
void Crew::changed() {
    // A watcher may stop watching while it is told.
    const auto now = watchers_;
    for (const auto& [id, fn] : now)
        if (fn) fn();
}

// Expects a base without a trailing slash and a path without a leading one. In strict mode a
// malformed address gives an invalid QUrl instead of being repaired.
QUrl Crew::endpoint(const std::string& base, const std::string& path) const {
    return QUrl(QString::fromStdString(base + "/" + path), QUrl::StrictMode);
}

// ---- the ledger ----

void Crew::tick(base::WallTime now) {
    const bool counts = countsAsWork(d_.idle.secondsSinceInput(), d_.focus.isBreak());
    // Worked out from `now` at each tick, so time after a change of day goes to the new day's
    // entry.
    const std::string key = ledgerKey(now, d_.zone);
    const LedgerStep step = ledgerStep(entry(key), workedToday_, counts);
    if (step.write) d_.defaults.setOften(key, *step.write);
    // Watchers are told only when the count moved, not at each tick.
    if (step.workedToday != workedToday_) {
        workedToday_ = step.workedToday;
        changed();
    }
    // A crew left while the server could not be told keeps syncs coming until it is told.
    const bool due = !codes().empty() || d_.defaults.texts(leavingKey).has_value();
    // lastTry_ starts at the epoch, so the first tick that finds something due syncs at once.
    // After that more than 600 s must pass since the last try, whoever started it.
    if (due && now - lastTry_ > std::chrono::seconds(static_cast<int>(syncEvery))) sync();
}

// ---- identity ----

void Crew::withToken(std::function<void(const std::string&)> then) {
    // The token is in one of three states: known and stored, known but not yet confirmed as
    // stored, or still to be read. The first two answer the caller at once; the last makes it wait
    // for the keychain.
    if (token_ && tokenStored_) {
        then(*token_);
        return;
    }
    if (token_) {
        // The keychain kept nothing last time: the same token is offered again, and used anyway.
        Secrets::set(Secrets::crewToken, *token_).then(this, [this, alive = alive_](bool stored) {
            if (*alive && stored) tokenStored_ = true;
        });
        then(*token_);
        return;
    }
    // Callers that come while the keychain is being read join the queue, so one read serves them
    // all and they cannot end up with different tokens.
    tokenWaiters_.push_back(std::move(then));
    if (tokenAsked_) return;
    tokenAsked_ = true;
    Secrets::get(Secrets::crewToken).then(this, [this, alive = alive_](std::optional<std::string> stored) {
        if (!*alive) return;
        tokenAsked_ = false;
        if (stored && !stored->empty()) {
            token_ = std::move(*stored);
            tokenStored_ = true;
        } else {
            // Two UUIDs of 36 characters make a token of 72. It is used without waiting for the
            // store; if that fails, tokenStored_ stays false and the next call offers the same
            // token again.
            token_ = newUuid() + newUuid();
            Secrets::set(Secrets::crewToken, *token_).then(this, [this, alive](bool ok) {
                if (*alive && ok) tokenStored_ = true;
            });
        }
        // Moved out before the loop, so a waiter that calls withToken again cannot change the list
        // being walked. By then token_ is set and it is answered directly.
        auto waiters = std::move(tokenWaiters_);
        tokenWaiters_.clear();
        for (auto& w : waiters)
            w(*token_);
    });
}

// ---- prompts ----

void Crew::ask(const std::string& title, const std::string& detail, const std::string& placeholder,
               std::function<void(std::optional<std::string>)> then) {
    // Without a prompt to show, `then` is not called at all, so callers must not count on an
    // answer.
    if (!d_.ask) return;
    Prompt::Request request{title, detail, {}, {"OK", "Cancel"}, placeholder, Prompt::fieldWidth, nullptr};
    d_.ask(std::move(request),
           [then = std::move(then), alive = alive_](std::optional<Prompt::Answer> answer) {
               if (!*alive) return;
               // Button 0 is "OK". Cancel, no answer and, further down, a text of blanks only all
               // reach the caller as none.
               if (!answer || answer->button != 0) {
                   then(std::nullopt);
                   return;
               }
               std::string text = base::text::trim(answer->text, base::text::Space::whitespaceAndNewlines);
               then(text.empty() ? std::nullopt : std::optional<std::string>(std::move(text)));
           });
}

// Calls `then` with true at once when a name is stored, otherwise after the prompt, with false if
// the user gave none. create and join start here because sync sends nothing without a name.
void Crew::ensureName(std::function<void(bool)> then) {
    if (name()) {
        then(true);
        return;
    }
    ask("What should friends call you?", "Shown on the leaderboard next to " + d_.buddy.name() + ".",
        "Your name", [this, then = std::move(then)](std::optional<std::string> answer) {
            if (!answer) {
                then(false);
                return;
            }
            // Cut by graphemes, not bytes, so the limit of 24 cannot split an accented letter or
            // an emoji.
            d_.defaults.setText(nameKey, base::text::graphemePrefix(*answer, nameLimit));
            then(true);
        });
}

// The old name is only the placeholder, so an empty answer keeps it. A new one is synced right
// away instead of waiting for the tick.
void Crew::rename() {
    const std::optional<std::string> stored = name();
    ask("Your name on the leaderboard", "Friends see this next to " + d_.buddy.name() + ".",
        stored.value_or("Your name"), [this](std::optional<std::string> answer) {
            if (!answer) return;
            d_.defaults.setText(nameKey, base::text::graphemePrefix(*answer, nameLimit));
            sync();
        });
}

// ---- synchronisation ----

void Crew::sync() {
    // Without a site or a name a sync cannot start; the tick asks again at its pace, not every second.
    lastTry_ = d_.scheduler.now();
    const std::optional<std::string> base = api();
    if (!base) return;
    const std::optional<std::string> stored = name();
    if (!stored) return;
    const base::WallTime now = d_.scheduler.now();
    // Marks the start of a sync, not its success; no request has been sent yet.
    lastSync_ = now;

    Json me = Json::object();
    me["id"] = myID();
    me["token"] = "";
    me["name"] = *stored;
    me["avatar"] = d_.buddy.avatar();
    me["buddy"] = d_.buddy.name();
    // Seconds become whole minutes, rounded down: 3599 gives 59.
    me["today"] = static_cast<std::int64_t>(workedToday_ / 60);
    me["week"] = weekMinutes();
    me["streak"] = streak();
    me["day"] = services::crewDayKey(now, d_.zone);
    me["focusAt"] = d_.defaults.integer(focusAtKey).value_or(0);
    me["focusMin"] = d_.defaults.integer(focusMinKey).value_or(0);

    const std::vector<std::string> wanted = codes();
    // If sync 5 starts while sync 4 is still fetching, 4 finds the number changed when it ends and
    // drops its boards, even when it ends last.
    const std::uint64_t generation = ++syncGeneration_;
    withToken([this, base = *base, me = std::move(me), wanted, generation](const std::string& token) mutable {
        me["token"] = token;
        // Leaves still pending go out with each sync, before the user's own numbers.
        tellLeaving(base, token);
        struct Run {
            std::vector<std::string> codes;
            std::size_t next = 0;
            std::vector<Board> boards;
            std::function<void()> step;
        };
        auto run = std::make_shared<Run>();
        run->codes = std::move(wanted);
        // The step knows the run only weakly; each request in flight holds it.
        run->step = [this, weak = std::weak_ptr<Run>(run), base, generation,
                     alive = std::weak_ptr<bool>(alive_)] {
            auto run = weak.lock();
            if (auto a = alive.lock(); !a || !*a || !run) return;
            // With two crews the step runs three times: fetch, fetch, apply. With none, the answer
            // to "me" leads straight to applying an empty set.
            if (run->next == run->codes.size()) {
                std::vector<Board> read = std::move(run->boards);
                // Only the latest started sync is applied, and only to the crews still joined.
                if (generation != syncGeneration_) return;
                const std::vector<std::string> now = codes();
                std::vector<Board> kept;
                for (Board& b : read)
                    if (std::find(now.begin(), now.end(), b.code) != now.end()) kept.push_back(std::move(b));
                // The old boards are kept for notice to compare with the new ones. Watchers are
                // told first, when boards_ already holds the new set.
                std::vector<Board> old = std::move(boards_);
                boards_ = std::move(kept);
                changed();
                d_.visits.notice(old, boards_, myID().substr(0, 8));
                return;
            }
            const std::string code = run->codes[run->next++];
            wire_.get(endpoint(base, "crew/" + pathSegment(code)), [run, code](std::optional<Board> board) {
                // A board counts only if it carries the code asked for. A failed or different one
                // is left out and the run goes on with the next crew.
                if (board && board->code == code) run->boards.push_back(std::move(*board));
                run->step();
            });
        };
        // "me" first, answered or not, then the boards one after another.
        wire_.post(endpoint(base, "me"), encode(me), [run](const Wire::Posted&) { run->step(); });
    });
}

void Crew::tellLeaving(const std::string& base, const std::string& token) {
    const std::string id = myID();
    // The loop walks its own copy of the list, so setLeaving may shorten the stored one meanwhile.
    // A code is struck off only on a 2xx status; otherwise it stays for the next sync.
    for (const std::string& code : d_.defaults.texts(leavingKey).value_or(std::vector<std::string>{})) {
        if (!validCode(code)) continue;
        Json body = Json::object();
        body["id"] = id;
        body["token"] = token;
        body["code"] = code;
        wire_.post(endpoint(base, "crew/leave"), encode(body),
                   [this, code, alive = alive_](const Wire::Posted& p) {
                       if (*alive && isSuccess(p.status)) setLeaving(code, false);
                   });
    }
}

// Adds or strikes off one code. Asking for the state it already has writes nothing, so a code is
// not listed twice.
void Crew::setLeaving(const std::string& code, bool pending) {
    std::vector<std::string> list = d_.defaults.texts(leavingKey).value_or(std::vector<std::string>{});
    const bool there = std::find(list.begin(), list.end(), code) != list.end();
    if (pending == there) return;
    if (pending)
        list.push_back(code);
    else
        list.erase(std::remove(list.begin(), list.end(), code), list.end());
    // The key is removed, not left as an empty list, because tick takes its mere presence as a
    // reason to keep syncing.
    if (list.empty())
        d_.defaults.remove(leavingKey);
    else
        d_.defaults.setTexts(leavingKey, std::move(list));
}

// ---- operations ----

void Crew::add(const std::string& code) {
    // Sorting brings duplicates together for unique, so joining a crew twice leaves one entry. The
    // sync at the end fetches the new crew's board.
    std::vector<std::string> list = codes();
    list.push_back(code);
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    d_.defaults.setTexts(codesKey, std::move(list));
    sync();
}

// Shows the server's own error text when there is one, on one line and cut to 200 characters,
// otherwise general advice.
void Crew::failed(const std::optional<Reply>& reply) {
    const std::string detail =
        reply && reply->error
            ? oneLine(*reply->error, errorLimit)
            : "Check your connection, and that your site was published with ./build.sh publish.";
    d_.hub.say("Couldn't reach your crew", detail, failedSymbol, std::nullopt, 6);
}

// Runs in steps that each wait for the one before: name, site, title, token, request. Giving up at
// a prompt ends it with nothing sent; a name already entered stays stored.
void Crew::create() {
    ensureName([this](bool named) {
        if (!named) return;
        const std::optional<std::string> base = api();
        if (!base) {
            d_.hub.say("Crews need your Tulo site", "Set its address in tulo/site/site-url.txt and publish.",
                       crewSymbol, std::nullopt, 6);
            return;
        }
        ask("Name your crew",
            "Friends join with the code you get. Only names, buddies and work minutes are shared.",
            "Night owls", [this, base = *base](std::optional<std::string> title) {
                if (!title) return;
                // Set only once there is a title, so open prompts do not count as busy; the reply
                // clears it whether it succeeded or not.
                busy_ = true;
                withToken([this, base, title = *title](const std::string& token) {
                    Json body = Json::object();
                    body["id"] = myID();
                    body["token"] = token;
                    body["title"] = title;
                    wire_.post(endpoint(base, "crew/create"), encode(body),
                               [this, alive = alive_](const Wire::Posted& p) {
                                   if (!*alive) return;
                                   busy_ = false;
                                   // The server's code goes into addresses later: only the form
                                   // every crew code has is taken.
                                   if (p.reply && p.reply->code && validCode(*p.reply->code)) {
                                       const std::string code = *p.reply->code;
                                       add(code);
                                       copyInvite(code);
                                       d_.hub.say("Crew made: " + code,
                                                  "Invite copied. Send it to your friends.", crewSymbol,
                                                  std::nullopt, 5);
                                   } else if (p.reply && p.reply->code) {
                                       // The reply had a code of another form, which is neither
                                       // stored nor shown; the user gets the general advice.
                                       failed(std::nullopt);
                                   } else {
                                       failed(p.reply);
                                   }
                               });
                });
            });
    });
}

// A given code skips the prompt, a typed one comes from it; both go through `send`, so both are
// cleaned and checked alike.
void Crew::join(const std::optional<std::string>& given) {
    ensureName([this, given](bool named) {
        if (!named) return;
        const std::optional<std::string> base = api();
        if (!base) {
            d_.hub.say("Crews need your Tulo site", "Set its address in tulo/site/site-url.txt and publish.",
                       crewSymbol, std::nullopt, 6);
            return;
        }
        auto send = [this, base = *base](const std::string& typed) {
            const std::optional<std::string> code = cleanCode(typed);
            if (!code) {
                d_.hub.say("Crew codes have 6 letters", "", crewSymbol, std::nullopt, Hub::sayDuration);
                return;
            }
            busy_ = true;
            withToken([this, base, code = *code](const std::string& token) {
                Json body = Json::object();
                body["id"] = myID();
                body["token"] = token;
                body["code"] = code;
                wire_.post(endpoint(base, "crew/join"), encode(body),
                           [this, code, alive = alive_](const Wire::Posted& p) {
                               if (!*alive) return;
                               busy_ = false;
                               // A reply without a code is taken as a refusal, and its error text,
                               // if it has one, is shown.
                               if (!p.reply || !p.reply->code) {
                                   failed(p.reply);
                                   return;
                               }
                               // Must come before add: add starts a sync, which sends pending
                               // leaves, and an old one for this code would take the user out of
                               // the crew just joined.
                               setLeaving(code, false);
                               add(code);
                               d_.hub.feel(Mood::happy, 3);
                               const std::string title =
                                   p.reply->title ? oneLine(*p.reply->title, titleLimit) : std::string();
                               d_.hub.say("You joined " + (title.empty() ? std::string("the crew") : title),
                                          "You're on the leaderboard now.", crewSymbol, std::nullopt, 4);
                           });
            });
        };
        if (given) {
            send(*given);
            return;
        }
        ask("Join a crew", "Type the 6-letter code a friend sent you.", "K7QM2P",
            [send](std::optional<std::string> typed) {
                if (typed) send(*typed);
            });
    });
}

// Takes effect locally at once, whatever the server answers. Without a usable site it returns
// before anything is changed.
void Crew::leave(const std::string& code) {
    const std::optional<std::string> base = api();
    if (!base) return;
    // Reads the stored list itself and not codes(), so a badly formed entry can be removed too.
    // The form check below then keeps such a code from being sent.
    std::vector<std::string> list = d_.defaults.texts(codesKey).value_or(std::vector<std::string>{});
    list.erase(std::remove(list.begin(), list.end(), code), list.end());
    d_.defaults.setTexts(codesKey, std::move(list));
    const auto gone =
        std::remove_if(boards_.begin(), boards_.end(), [&](const Board& b) { return b.code == code; });
    // Watchers are told only if a board went away; a crew whose board was not read yet leaves
    // without a call.
    if (gone != boards_.end()) {
        boards_.erase(gone, boards_.end());
        changed();
    }
    if (!validCode(code)) return;
    // Kept until the server takes it, so a leave that did not get through is sent again.
    setLeaving(code, true);
    withToken([this, base = *base, code](const std::string& token) {
        Json body = Json::object();
        body["id"] = myID();
        body["token"] = token;
        body["code"] = code;
        wire_.post(endpoint(base, "crew/leave"), encode(body),
                   [this, code, alive = alive_](const Wire::Posted& p) {
                       if (*alive && isSuccess(p.status)) setLeaving(code, false);
                   });
    });
}

// The site is optional: without a feed, or with one that gives no site address, the invite is made
// from the code alone.
void Crew::copyInvite(const std::string& code) {
    const std::optional<std::string> feed = d_.feed ? d_.feed() : std::nullopt;
    const std::optional<std::string> site = feed ? siteAddress(*feed) : std::nullopt;
    if (d_.copy) d_.copy(invite(code, site));
}

// Both values are stored before the sync, which reads them back from the defaults as focusAt and
// focusMin. Without a crew they just stay stored.
void Crew::focusFinished(int minutes) {
    d_.defaults.setInteger(focusAtKey, unixSeconds(d_.scheduler.now()));
    d_.defaults.setInteger(focusMinKey, minutes);
    if (!codes().empty()) sync();
}

} // namespace crew
