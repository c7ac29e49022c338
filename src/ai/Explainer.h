#pragma once
// Screen explanation: the user boxes a region of the screen (or hands in a screenshot), a card
// beside the pointer reads the text in it and the best answer back-end explains it; follow-ups
// go to the same back-end, and the picture and question can be handed to an AI chat service.
// This is the card's model: every value a view shows is a property here, and the card's window is
// reached only through `ExplainCard`. All state lives on the main thread; recognition, the
// back-end choice and the requests run on workers, and a reply is applied only while the
// explanation that asked for it is still the current one. Nothing here throws.
#include "ai/Brain.h"
#include "base/Scheduler.h"
#include "island/services/AiServices.h"
#include "platform/Geo.h"
#include "platform/LanguageModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Hub;

// The card's window as the explanation drives it. The window itself (placement, fades, Esc, the
// click-away watch) belongs to the view side, which calls `Explainer::close()` on Esc and on a
// press outside the card and the island.
class ExplainCard {
public:
    virtual ~ExplainCard() = default;
    // Places the card next to `near` (global points, origin bottom left, y up), shows it and
    // gives it the keyboard; starts watching for presses elsewhere.
    virtual void present(geo::Point near) = 0;
    // Hides the card (fading where it can) and stops the watch; a hidden card is left alone.
    virtual void close() = 0;
    virtual bool visible() const = 0;
};

// Boxing a region of the screen: frozen screens, a dragged rectangle, the crop written as a PNG.
class RegionPicker {
public:
    enum class Outcome {
        taken,     // the crop is at the path
        cancelled, // Esc or a click without a drag; no file
        noAccess,  // the screen could not be read; no file
    };
    virtual ~RegionPicker() = default;
    // Returns at once; `done` runs on the main thread when the picker has closed. The file at
    // `path` is created exclusively, mode 0600.
    virtual void pick(const std::string& path, std::function<void(Outcome)> done) = 0;
};

class Explainer final : public QObject, public services::Explainer {
    Q_OBJECT
    // The card's body text.
    Q_PROPERTY(QString answer READ answerText NOTIFY answerChanged)
    // The picture is being read or a back-end is answering.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The follow-up field's text, bound both ways.
    Q_PROPERTY(QString question READ questionText WRITE setQuestionText NOTIFY questionChanged)
    // The picture's file as a URL for the header's thumbnail; empty when it cannot be read.
    Q_PROPERTY(QUrl image READ imageUrl NOTIFY imageChanged)
    // The picture's file path, for dragging it out; empty before the first explanation.
    Q_PROPERTY(QString shot READ shotText NOTIFY imageChanged)
    // The card can answer itself (a back-end was found, or the choice is not known yet).
    Q_PROPERTY(bool onDevice READ onDevice NOTIFY onDeviceChanged)
    // The text read in the picture, trimmed.
    Q_PROPERTY(QString seen READ seenText NOTIFY seenChanged)
    // The chosen back-end: "claudeCode", "codex", "claudeKey", "apple", or "" while none is.
    Q_PROPERTY(QString brain READ brainKind NOTIFY brainChanged)
    // Its display label and busy text; "" while no back-end is chosen.
    Q_PROPERTY(QString brainLabel READ brainLabel NOTIFY brainChanged)
    Q_PROPERTY(QString brainThinking READ brainThinking NOTIFY brainChanged)
    // The app that was in front when the capture began; "" for a picture handed in.
    Q_PROPERTY(QString app READ appText NOTIFY appChanged)
    // The AI services to offer, in order, as maps of id, name, symbol, tint ("#RRGGBB");
    // read again each time a card is presented.
    Q_PROPERTY(QVariantList agents READ agentsValue NOTIFY agentsChanged)

public:
    static inline const char* const instructions =
        "You explain what is on someone's Mac screen. You get the app name and the text read from the part "
        "of "
        "the screen they boxed. In two to four short sentences, in plain words, say what it is and what it "
        "means for them. If it is an error, give the likely cause and the fix. If it is code, jargon, a "
        "chart "
        "label or a setting, explain it simply. Never invent what isn't in the text; if the text isn't "
        "enough, say what you can't tell. No headings, no lists, no preamble. For follow-up questions, "
        "answer "
        "briefly about the same screen.";
    static inline const char* const noText =
        "There's no text in that box for Tulo to read. Hand the picture to "
        "your AI below and it can look at it.";
    static inline const char* const modelFailed =
        "Apple's on-device model couldn't answer that one. Hand it to your AI below.";
    static constexpr std::size_t firstPromptLimit = 6000; // user-perceived characters of `seen`
    static constexpr const char* filePrefix = "tulo-explain-";
    // The hand-off's steps, each timed from the one before.
    static constexpr double appNewChat = 1.3, appPastePicture = 0.7;
    static constexpr double webPastePicture = 3.2, webPasteHold = 0.1;
    static constexpr double pasteText = 0.8;
    static constexpr double handingSeconds = 4, accessSeconds = 7;
    // Pictures handed in are decoded only up to this many megabytes.
    static constexpr int imageLimitMB = 256;

    using Work = std::function<void()>;
    struct Deps {
        Hub& hub;
        base::Scheduler& scheduler;
        platform::LanguageModel& model;
        services::Agents& agents;
        // The user's back-end choice as stored, read on the main thread.
        std::function<std::string()> choice;
        // Blocking, on a worker: the recognised text or nothing; the back-end for the choice;
        // one answer.
        std::function<std::optional<std::string>(const std::string& path)> ocr;
        std::function<std::optional<Brain>(const std::string& choice, bool appleReady, bool hasKey)> resolve;
        std::function<std::string(const Brain&, const std::string& image, const std::string& app,
                                  const std::string& seen, const std::string& history,
                                  const std::string& question)>
            answer;
        // Whether a Claude API key is stored; answers on the main thread, never waited for.
        std::function<void(std::function<void(bool)>)> hasKey;
        // The front app as the tracker sees it (our own windows never count).
        std::function<std::string()> frontAppName;
        std::function<std::string()> frontBundleID;
        // Key chords can be sent; sends one without checks.
        std::function<bool()> trusted;
        std::function<void(const std::string& chord)> send;
        // Desktop apps by bundle-style id, and the default browser.
        std::function<bool(const std::string&)> appInstalled;
        std::function<bool(const std::string&)> launch;
        std::function<void(const std::string& url)> openUrl;
        RegionPicker& picker;
        std::function<geo::Point()> pointer;
        std::string tempDir; // where captures are written (the private temporary folder)
        // Runs work on a worker; `toMain` runs work on the main thread later.
        std::function<void(Work)> background;
        std::function<void(Work)> toMain;
        std::function<std::string()> newId; // empty: a new upper-case UUID
    };
    explicit Explainer(Deps deps, QObject* parent = nullptr);
    ~Explainer() override;

    static Explainer* shared(); // the app's instance once made (none in tests that make their own)

    // The card window; without one the model runs all the same.
    void setCard(ExplainCard* card) { card_ = card; }

    // services::Explainer
    // Boxes a region of the screen and explains it; ignored while the picker is open.
    Q_INVOKABLE void start() override;
    // Explains the picture in the file (a PNG or another image) in a card near the point.
    void explain(const std::string& path, geo::Point near) override;

    // The follow-up field's Return.
    Q_INVOKABLE void followUp();
    // Gives the picture and the question to the AI service with this id.
    Q_INVOKABLE void handOff(const QString& agentId);
    Q_INVOKABLE void copyAnswer();
    Q_INVOKABLE void close();

    // The on-device model and its sessions: a session keeps one picture's conversation.
    struct Session {
        std::string instructions;
        std::string transcript; // earlier turns, as the next prompt's head
    };
    bool modelReady() const;
    static std::shared_ptr<Session> makeSession();
    // One on-device request; `done` gets the trimmed answer, or the failure sentence.
    void respond(const std::shared_ptr<Session>& session, const std::string& prompt,
                 std::function<void(std::string)> done);

    // Removes leftover captures ("tulo-explain-*.png") from `dir`.
    static void sweep(const std::string& dir);

    const std::string& answer() const { return answer_; }
    bool busy() const { return busy_; }
    const std::string& question() const { return question_; }
    void setQuestion(const std::string& q);
    bool hasImage() const { return hasImage_; }
    bool onDevice() const { return onDevice_; }
    const std::string& seen() const { return seen_; }
    const std::optional<Brain>& brainChoice() const { return brain_; }
    const std::string& history() const { return history_; }
    const std::optional<std::string>& shotPath() const { return shot_; }
    bool running() const { return running_; }
    const std::string& app() const { return app_; }
    const std::shared_ptr<Session>& session() const { return session_; }

    QString answerText() const { return QString::fromStdString(answer_); }
    QString questionText() const { return QString::fromStdString(question_); }
    void setQuestionText(const QString& q) { setQuestion(q.toStdString()); }
    QUrl imageUrl() const;
    QString shotText() const { return shot_ ? QString::fromStdString(*shot_) : QString(); }
    QString seenText() const { return QString::fromStdString(seen_); }
    QString brainKind() const;
    QString brainLabel() const;
    QString brainThinking() const;
    QString appText() const { return QString::fromStdString(app_); }
    QVariantList agentsValue() const;

signals:
    void answerChanged();
    void busyChanged();
    void questionChanged();
    void imageChanged();
    void onDeviceChanged();
    void seenChanged();
    void brainChanged();
    void appChanged();
    void agentsChanged();

private:
    void explainPicture(const std::string& path, geo::Point near);
    void read(std::uint64_t round, const std::string& text, const std::optional<Brain>& brain);
    void ask(bool first);
    void present(geo::Point near);
    void setAnswer(std::string a);
    void setBusy(bool b);
    void setOnDevice(bool b);
    void setSeen(std::string s);
    void setBrain(std::optional<Brain> b);
    void setApp(std::string a);
    void dropOwnShot(const std::string& next);
    std::string freshId() const;

    Deps d_;
    ExplainCard* card_ = nullptr;
    std::string answer_;
    bool busy_ = false;
    std::string question_;
    bool hasImage_ = false;
    bool onDevice_ = true;
    std::string seen_;
    std::optional<Brain> brain_;
    std::string history_;
    std::optional<std::string> shot_;
    bool running_ = false;
    std::shared_ptr<Session> session_;
    std::string app_;
    // Which explanation is current: bumped by each `explain`, copied by every request.
    std::uint64_t round_ = 0;
    // The capture file this app wrote for the current explanation, removed when replaced.
    std::optional<std::string> ownShot_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
