/*
 * Explains a picture of the screen on a card and keeps the conversation about it going. A picture
 * enters through start, which captures it, or explain, which is handed a file; both end in
 * explainPicture, which clears the old state and shows the card before any text is known.
 * Recognition and the back-end choice then run on a worker and come back through read, which calls
 * ask for the first answer; followUp calls ask again or hands the picture off. round_ grows with
 * each picture and alive_ expires with the object, so late replies are dropped.
 */
#include "ai/Explainer.h"

#include "ai/Agent.h"
#include "base/Text.h"
#include "island/Hub.h"
#include "platform/Pasteboard.h"
#include "shell/Clipboard.h"
#include "shell/style/Spring.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUuid>
#include <QVariantMap>
#include <filesystem>
#include <system_error>

namespace {
// Points at the first instance made and does not own it.
Explainer* sharedExplainer = nullptr;

std::string trimmed(std::string_view s) {
    return base::text::trim(s, base::text::Space::whitespaceAndNewlines);
}

// These strings reach the view through the brain property, so a renamed one must be changed there
// too. The switch has no default, which lets a compiler point out a new kind that is not handled.
const char* kindName(Brain::Kind k) {
    switch (k) {
    case Brain::Kind::claudeCode:
        return "claudeCode";
    case Brain::Kind::codex:
        return "codex";
    case Brain::Kind::claudeKey:
        return "claudeKey";
    case Brain::Kind::apple:
        return "apple";
    }
    return "";
}

// A picture from outside is only decoded when its header is sane and it fits the cap.
QImageReader* prepared(QImageReader& reader) {
    // setAllocationLimit is static in Qt, so this sets the cap for image readers in the whole
    // process, not just this one.
    reader.setAllocationLimit(Explainer::imageLimitMB);
    if (!reader.canRead()) return nullptr;
    const QSize size = reader.size();
    // Four bytes a pixel, worked out in double because the int product could overflow. With a cap
    // of 256 MB, 8192 x 8192 pixels come to exactly 268435456 bytes and pass, while 8193 x 8192 is
    // refused. A header that gives no size leaves the decision to the allocation limit.
    if (size.isValid() &&
        double(size.width()) * size.height() * 4 > double(Explainer::imageLimitMB) * 1024 * 1024)
        return nullptr;
    return &reader;
}

void removeQuietly(const std::string& path) {
    // The error_code overload keeps a missing or locked file from throwing; the result is ignored.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Long enough for the island's closing spring to come to rest before the screens are grabbed.
const double islandSettle = Spring{}.settleDuration(0.01);
} // namespace

Explainer::Explainer(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {
    if (sharedExplainer == nullptr) sharedExplainer = this;
}

// Pending callbacks hold weak pointers to alive_ and test expired(), which turns true once the
// members are destroyed after this body. Destroy the object on the main thread, where those tests
// run, so that none of them is halfway through.
Explainer::~Explainer() {
    *alive_ = false;
    // Another instance going away must not clear the pointer to the one still in use.
    if (sharedExplainer == this) sharedExplainer = nullptr;
}

Explainer* Explainer::shared() {
    return sharedExplainer;
}

std::string Explainer::freshId() const {
    if (d_.newId) return d_.newId();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// ---- capture ----

void Explainer::start() {
    // The flag is set before the settling delay and cleared when the picker reports, so a second
    // call is ignored during the wait as well.
    if (running_) return;
    if (d_.tempDir.empty()) return; // no private folder to write the picture into
    running_ = true;
    close();
    // Read before the picker opens. explainPicture leaves the name alone, so it lasts into the
    // prompt.
    setApp(d_.frontAppName ? d_.frontAppName() : std::string());
    // sweep searches for this prefix, so a capture left behind can be found later.
    const std::string path = d_.tempDir + "/" + filePrefix + freshId() + ".png";
    const bool wasOpen = d_.hub.phase() != Phase::compact;
    d_.hub.collapse();
    // The screens are grabbed once the island is drawn collapsed, so it is not in the picture.
    std::weak_ptr<bool> alive = alive_;
    d_.scheduler.after(wasOpen ? islandSettle : 0, [this, alive, path] {
        if (alive.expired()) return;
        d_.picker.pick(path, [this, alive, path](RegionPicker::Outcome outcome) {
            if (alive.expired()) return;
            // Cleared whatever the outcome, so a cancelled or refused capture does not block the
            // next one.
            running_ = false;
            switch (outcome) {
            case RegionPicker::Outcome::taken: {
                std::error_code ec;
                if (!std::filesystem::is_regular_file(path, ec)) return;
                explainPicture(path, d_.pointer ? d_.pointer() : geo::Point{});
                // Must follow explainPicture, whose dropOwnShot ends by clearing ownShot_. With A
                // owned and B just taken, A is deleted, the record is emptied and B is noted here;
                // noted any earlier, B would be forgotten and stay on disk when the next picture
                // replaces it.
                ownShot_ = path;
                return;
            }
            case RegionPicker::Outcome::noAccess:
                d_.hub.say("Let Tulo see the screen",
                           "System Settings > Privacy & Security > Screen & System Audio Recording > Tulo",
                           "rectangle.dashed.badge.record", std::nullopt, accessSeconds);
                return;
            case RegionPicker::Outcome::cancelled:
                return;
            }
        });
    });
}

// The destructor does not delete the last capture, so this clears up what earlier runs left. It
// cannot tell a leftover from a capture still on a card, so call it only when no card is using
// that folder.
void Explainer::sweep(const std::string& dir) {
    // QDir takes an empty path to mean the current directory, which would then be searched
    // instead.
    if (dir.empty()) return;
    const QDir folder(QString::fromStdString(dir));
    const QStringList names = folder.entryList({QString::fromLatin1(filePrefix) + QStringLiteral("*.png")},
                                               QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        removeQuietly(folder.filePath(name).toStdString());
}

// ---- explaining ----

void Explainer::explain(const std::string& path, geo::Point near) {
    // A picture handed in has nothing to do with the app of an earlier capture.
    setApp({});
    explainPicture(path, near);
}

void Explainer::explainPicture(const std::string& path, geo::Point near) {
    // Raised before anything else, so replies still on their way for the previous picture no
    // longer match.
    ++round_;
    dropOwnShot(path);
    shot_ = path;
    {
        QImageReader reader(QString::fromStdString(path));
        // Reads the header only. The flag decides whether imageUrl offers the file; text
        // recognition goes ahead either way. The block closes the file before the view is told
        // about it.
        hasImage_ = prepared(reader) != nullptr;
    }
    emit imageChanged();
    setAnswer({});
    setQuestion({});
    setSeen({});
    setBusy(true);
    // Both records of the old conversation go: the session serves the on-device model, the history
    // string the other back-ends.
    session_.reset();
    history_.clear();
    setBrain(std::nullopt);
    setOnDevice(true);

    present(near);
    d_.hub.flare(HaloKind::spectrum);

    // Asked here on the main thread and passed along by value, so the worker does not have to
    // touch the model.
    const bool appleReady = modelReady();
    const std::uint64_t round = round_;
    std::weak_ptr<bool> alive = alive_;
    auto withKey = [this, alive, round, appleReady, path](bool hasKey) {
        // The key answer may come after another picture has taken over, in which case no worker is
        // started.
        if (alive.expired() || round != round_) return;
        const std::string choice = d_.choice ? d_.choice() : std::string("auto");
        // The worker calls copies of the functions and only passes `this` on to the main-thread
        // step, because the object may be gone while recognition runs. An outdated round still
        // finishes its work here; read then throws the result away.
        d_.background([ocr = d_.ocr, resolve = d_.resolve, toMain = d_.toMain, this, alive, round, appleReady,
                       hasKey, path, choice] {
            std::string text = ocr ? ocr(path).value_or(std::string()) : std::string();
            std::optional<Brain> brain = resolve ? resolve(choice, appleReady, hasKey) : std::nullopt;
            toMain([this, alive, round, text = std::move(text), brain = std::move(brain)] {
                if (alive.expired()) return;
                read(round, text, brain);
            });
        });
    };
    if (d_.hasKey)
        d_.hasKey(std::move(withKey));
    else
        withKey(false);
}

void Explainer::read(std::uint64_t round, const std::string& text, const std::optional<Brain>& brain) {
    if (round != round_) return;
    setSeen(trimmed(text));
    setBrain(brain);
    // With no back-end this turns false, and from then on followUp hands questions to a chat
    // service.
    setOnDevice(brain.has_value());
    if (!brain) {
        setBusy(false);
        return;
    }
    // Other back-ends are given the picture itself, so for them empty text is no reason to stop.
    if (brain->kind() == Brain::Kind::apple && seen_.empty()) {
        // The on-device model reads only text, never the picture.
        setBusy(false);
        setAnswer(noText);
        return;
    }
    ask(true);
}

// Sends one turn by one of two routes. Back-ends other than the on-device model get the picture's
// path, the text and history_ on a worker; the on-device model gets a text prompt through a
// session that keeps its own transcript. In both cases the first answer replaces the card's text
// and later ones are added below it.
void Explainer::ask(bool first) {
    setBusy(true);
    const std::uint64_t round = round_;
    std::weak_ptr<bool> alive = alive_;
    const bool remote = brain_ && brain_->kind() != Brain::Kind::apple && shot_;
    if (remote) {
        std::string q;
        if (!first) {
            q = question_;
            setQuestion({});
        }
        // Copies taken now, so the worker sees one consistent state. The new question travels
        // separately in q and joins the history only along with its reply.
        d_.background([answer = d_.answer, toMain = d_.toMain, brain = *brain_, shot = *shot_, app = app_,
                       seen = seen_, history = history_, q, first, round, alive, this] {
            std::string reply = answer ? answer(brain, shot, app, seen, history, q) : std::string();
            toMain([reply = std::move(reply), q, first, round, alive, this] {
                if (alive.expired() || round != round_) return;
                setBusy(false);
                setAnswer(first ? reply : answer_ + "\n\n" + reply);
                // The first turn has no question and adds only a "You:" line. After one follow-up
                // the history reads "You: first reply", "Me: question", "You: second reply", one
                // turn to a line.
                if (!q.empty()) history_ += "Me: " + q + "\n";
                history_ += "You: " + reply + "\n";
            });
        });
        return;
    }

    std::string prompt;
    if (first) {
        // The cut falls between whole characters and affects only the prompt; seen_ keeps the full
        // text. Follow-ups send just the question, as the transcript already holds this prompt
        // once it has been answered.
        prompt = "App: " + app_ + "\nText on screen:\n" + base::text::graphemePrefix(seen_, firstPromptLimit);
    } else {
        prompt = question_;
        setQuestion({});
    }
    if (!modelReady()) {
        setBusy(false);
        return;
    }
    // Made on the first request and reused until explainPicture drops it, so a session covers one
    // picture.
    if (!session_) session_ = makeSession();
    respond(session_, prompt, [this, alive, round, first](std::string reply) {
        // A late reply belongs to the picture that asked; a newer one has taken the card.
        if (alive.expired() || round != round_) return;
        setBusy(false);
        setAnswer(first ? reply : answer_ + "\n\n" + reply);
    });
}

bool Explainer::modelReady() const {
    return d_.model.available();
}

std::shared_ptr<Explainer::Session> Explainer::makeSession() {
    auto session = std::make_shared<Session>();
    session->instructions = instructions;
    return session;
}

void Explainer::respond(const std::shared_ptr<Session>& session, const std::string& prompt,
                        std::function<void(std::string)> done) {
    // The model answers one prompt at a time; the session carries the earlier turns in front.
    const std::string asked = session->transcript + prompt;
    // The callback holds the session itself, so a reply arriving after a new picture is added to
    // the old transcript and not to the new one.
    d_.model.respond(session->instructions, asked,
                     [session, prompt, done = std::move(done)](std::optional<std::string> reply) {
                         if (!reply) {
                             if (done) done(modelFailed);
                             return;
                         }
                         std::string text = trimmed(*reply);
                         // Only answered turns are kept. After Q1 and A1 the transcript is "Q1", a
                         // blank line, "A1" and another blank line, and Q2 is then sent with that
                         // in front. A failed request leaves it as it was.
                         session->transcript += prompt + "\n\n" + text + "\n\n";
                         if (done) done(std::move(text));
                     });
}

// ---- the card's buttons ----

void Explainer::followUp() {
    if (trimmed(question_).empty()) return;
    // One request at a time keeps the turns in the order they were asked.
    if (busy_) return;
    if (onDevice_) {
        ask(false);
        return;
    }
    // When the user's list is empty, the first of the built-in services takes the question.
    const auto shown = d_.agents.shown();
    handOff(QString::fromStdString(shown.empty() ? Agent::all().front().id : shown.front().id));
}

// Puts the picture on the clipboard, opens the service and, where key chords can be sent, pastes
// the picture and then the question on a timer. An unknown id or a picture that cannot be decoded
// returns before close, so the card stays open.
void Explainer::handOff(const QString& agentId) {
    const Agent* agent = Agent::byId(agentId.toStdString());
    if (!agent || !shot_) return;
    QImage picture;
    {
        QImageReader reader(QString::fromStdString(*shot_));
        if (prepared(reader)) picture = reader.read();
    }
    if (picture.isNull()) return;

    std::string text = trimmed(question_);
    if (text.empty())
        text = "Explain what's in this screenshot from " + (app_.empty() ? std::string("my Mac") : app_) +
               ", simply. If it's an error, tell me the fix.";
    const std::string name = agent->name;
    // The app in front now; the hand-off types only once the service has taken its place.
    const std::string before = d_.frontBundleID ? d_.frontBundleID() : std::string();
    close();

    Clipboard::pasteboard().writeImage(picture);
    Clipboard::markOwnWrite();

    // The website is the fallback when the app is not installed or does not launch.
    bool desktop = false;
    if (agent->bundleID && d_.appInstalled && d_.appInstalled(*agent->bundleID) && d_.launch)
        desktop = d_.launch(*agent->bundleID);
    if (!desktop && parseWebAddress(agent->home) && d_.openUrl) d_.openUrl(agent->home);

    // The fallback message whenever pasting is not possible: the picture is already on the
    // clipboard. It does not test alive_ itself, so delayed callers do that first.
    auto ready = [this, name] {
        d_.hub.say("Picture ready for " + name, "Press ⌘V in the message box to attach it.",
                   "photo.on.rectangle", std::nullopt);
    };
    if (!(d_.trusted && d_.trusted())) {
        ready();
        return;
    }
    d_.hub.say("Handing it to " + name + "…", text, "sparkles", std::nullopt, handingSeconds);

    std::weak_ptr<bool> alive = alive_;
    auto forward = [this, before] { return !d_.frontBundleID || d_.frontBundleID() != before; };
    // Copying the question replaces the picture on the clipboard, so this waits pasteText seconds
    // after the picture's paste. The front app is checked again because the user may have switched
    // meanwhile. Return is left to the user.
    auto finish = [this, alive, text, name, forward, ready] {
        if (alive.expired()) return;
        if (!forward()) return ready();
        Clipboard::copy(text);
        d_.send("cmd+v");
        d_.hub.say("Press Return to send", name + " has the picture and your question.", "return",
                   std::nullopt, handingSeconds);
    };
    auto pastePicture = [this, alive, forward, ready, finish] {
        if (alive.expired()) return;
        if (!forward()) return ready();
        d_.send("cmd+v");
        d_.scheduler.after(pasteText, finish);
    };
    // Counted from here, the app route sends cmd+n at 1.3 s, the picture at 2.0 s and the text at
    // 2.8 s. The web route sends the picture at 3.3 s and the text at 4.1 s.
    if (desktop) {
        d_.scheduler.after(appNewChat, [this, alive, forward, pastePicture] {
            if (alive.expired()) return;
            // A new chat only in the service itself, never in the app the user left.
            if (forward()) d_.send("cmd+n");
            d_.scheduler.after(appPastePicture, pastePicture);
        });
    } else {
        d_.scheduler.after(webPastePicture,
                           [this, pastePicture] { d_.scheduler.after(webPasteHold, pastePicture); });
    }
}

void Explainer::copyAnswer() {
    Clipboard::copy(answer_);
}

// Hides the card only. The state stays, and a reply still on its way is applied as usual.
void Explainer::close() {
    if (card_) card_->close();
}

void Explainer::present(geo::Point near) {
    emit agentsChanged();
    if (card_) card_->present(near);
}

// ---- state ----

void Explainer::dropOwnShot(const std::string& next) {
    // Only captures made by start are deleted, never a file handed in. If the same path is
    // explained again, the file is kept.
    if (ownShot_ && *ownShot_ != next) removeQuietly(*ownShot_);
    ownShot_.reset();
}

void Explainer::setAnswer(std::string a) {
    if (a == answer_) return;
    answer_ = std::move(a);
    emit answerChanged();
}

void Explainer::setBusy(bool b) {
    if (b == busy_) return;
    busy_ = b;
    emit busyChanged();
}

void Explainer::setQuestion(const std::string& q) {
    // The field is bound both ways, so stopping at an equal value ends the echo between view and
    // model.
    if (q == question_) return;
    question_ = q;
    emit questionChanged();
}

void Explainer::setOnDevice(bool b) {
    if (b == onDevice_) return;
    onDevice_ = b;
    emit onDeviceChanged();
}

void Explainer::setSeen(std::string s) {
    if (s == seen_) return;
    seen_ = std::move(s);
    emit seenChanged();
}

void Explainer::setBrain(std::optional<Brain> b) {
    if (b == brain_) return;
    brain_ = std::move(b);
    emit brainChanged();
}

void Explainer::setApp(std::string a) {
    if (a == app_) return;
    app_ = std::move(a);
    emit appChanged();
}

QUrl Explainer::imageUrl() const {
    if (!shot_ || !hasImage_) return {};
    return QUrl::fromLocalFile(QString::fromStdString(*shot_));
}

QString Explainer::brainKind() const {
    return brain_ ? QString::fromLatin1(kindName(brain_->kind())) : QString();
}

QString Explainer::brainLabel() const {
    return brain_ ? QString::fromStdString(brain_->label()) : QString();
}

QString Explainer::brainThinking() const {
    return brain_ ? QString::fromStdString(brain_->thinking()) : QString();
}

// The view reads these keys by name, so a change here needs the same change there.
QVariantList Explainer::agentsValue() const {
    QVariantList list;
    for (const auto& a : d_.agents.shown())
        list.push_back(QVariantMap{{"id", QString::fromStdString(a.id)},
                                   {"name", QString::fromStdString(a.name)},
                                   {"symbol", QString::fromStdString(a.symbol)},
                                   {"tint", QString::fromStdString(a.tint)}});
    return list;
}
