// Screen explanation on fakes and virtual time: the picker, the card, the workers, the back-ends,
// the model, the keys and the clipboard are doubles; the hub is real.
#include "ai/Explainer.h"

#include "ai/Agent.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeLanguageModel.h"
#include "platform/fake/FakePasteboard.h"
#include "shell/Clipboard.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <set>

namespace {

// Keeps the callback instead of calling it, so a test decides when the user is done and can look
// at the state while the picking is still open.
struct FakePicker final : RegionPicker {
    std::vector<std::string> paths;
    std::function<void(Outcome)> done;
    void pick(const std::string& path, std::function<void(Outcome)> d) override {
        paths.push_back(path);
        done = std::move(d);
    }
    // The user boxes a region (the file is written) or cancels.
    void finish(Outcome outcome) {
        // The picture has to exist before the callback runs, as a real one would. If saving fails,
        // the ASSERT leaves finish() and the callback isn't called.
        if (outcome == Outcome::taken) {
            QImage shot(40, 20, QImage::Format_RGB32);
            shot.fill(Qt::red);
            ASSERT_TRUE(shot.save(QString::fromStdString(paths.back()), "PNG"));
        }
        // Empties `done` before the call, so a new pick() started from inside the callback keeps
        // its own. finish() needs a pick that is still open: calling an empty std::function
        // throws.
        std::exchange(done, nullptr)(outcome);
    }
};

// close() counts even when no card is up, so tests can tell how often the explainer asked for it.
struct FakeCard final : ExplainCard {
    std::vector<geo::Point> presented;
    int closes = 0;
    bool shown = false;
    void present(geo::Point near) override {
        presented.push_back(near);
        shown = true;
    }
    void close() override {
        ++closes;
        shown = false;
    }
    bool visible() const override { return shown; }
};

// One call to the back-end. It is filled by position, and five of the fields are strings, so a
// changed order would still compile and only mix up the values.
struct Asked {
    Brain brain;
    std::string image, app, seen, history, question;
};

// Nothing here runs by itself: background jobs wait in queues, delays wait for the clock, and the
// picker waits for finish(). That lets a test stop between any two steps and look.
class ExplainerTest : public testing_support::HubFixture {
protected:
    QTemporaryDir dir;
    platform::FakePasteboard board;
    platform::FakeLanguageModel model;
    FakePicker picker;
    FakeCard card;
    // `workers` takes the jobs meant for background threads and `mains` those handed back to the
    // main one. Both run on the test's own thread.
    std::deque<Explainer::Work> workers, mains;
    std::map<std::string, std::string> ocrText; // by path; absent: nothing recognised
    // What the resolver answers, whatever it is asked; empty stands for no back-end at all.
    std::optional<Brain> choice = Brain::claudeCode("/usr/local/bin/claude");
    bool keyStored = false;
    std::vector<std::pair<bool, bool>> resolved; // appleReady, hasKey
    std::vector<Asked> asked;
    // Used up from the front; once it is empty each call is answered with "reply".
    std::deque<std::string> replies;
    std::string frontName = "Firefox", frontID = "org.mozilla.firefox";
    bool trusted = true;
    std::set<std::string> installed;
    std::vector<std::string> launched, opened, sent;
    // Runs inside the launch call, so a test can bring the launched app to the front at that
    // moment.
    std::function<void()> onLaunch;
    std::unique_ptr<Explainer> explainer;

    void SetUp() override {
        HubFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        Clipboard::usePasteboard(&board);
        model.ready = false;
        int ids = 0;
        // The values go in by position, so this list has to follow the order of the fields in
        // Deps.
        explainer = std::make_unique<Explainer>(Explainer::Deps{
            hub(),
            clock,
            model,
            fakes.agents,
            [] { return std::string("auto"); },
            [this](const std::string& path) -> std::optional<std::string> {
                // A path without an entry means that nothing was recognised, which is not the same
                // as an entry with empty text.
                auto it = ocrText.find(path);
                return it == ocrText.end() ? std::nullopt : std::optional<std::string>(it->second);
            },
            [this](const std::string& c, bool apple, bool key) {
                // Confirms that the user's setting reaches the resolver unchanged.
                EXPECT_EQ(c, "auto");
                resolved.emplace_back(apple, key);
                return choice;
            },
            [this](const Brain& b, const std::string& image, const std::string& app, const std::string& seen,
                   const std::string& history, const std::string& question) {
                asked.push_back({b, image, app, seen, history, question});
                std::string r = replies.empty() ? std::string("reply") : replies.front();
                if (!replies.empty()) replies.pop_front();
                return r;
            },
            [this](std::function<void(bool)> done) { done(keyStored); },
            [this] { return frontName; },
            [this] { return frontID; },
            [this] { return trusted; },
            [this](const std::string& chord) { sent.push_back(chord); },
            [this](const std::string& id) { return installed.contains(id); },
            [this](const std::string& id) {
                launched.push_back(id);
                if (onLaunch) onLaunch();
                return true;
            },
            [this](const std::string& url) { opened.push_back(url); },
            picker,
            [] {
                return geo::Point{300, 400};
            },
            dir.path().toStdString(),
            [this](Explainer::Work w) { workers.push_back(std::move(w)); },
            [this](Explainer::Work w) { mains.push_back(std::move(w)); },
            [&ids] { return "ID-" + std::to_string(++ids); }});
        explainer->setCard(&card);
    }
    void TearDown() override {
        // The explainer goes while the pasteboard, the card and the picker it refers to are still
        // there.
        explainer.reset();
        Clipboard::usePasteboard(nullptr);
    }

    // Runs the workers' jobs and what they hand back, until nothing is left.
    void settle() {
        // The outer loop is needed because a job handed back to the main queue may start another
        // worker job. A request waiting in the on-device model is not finished here; that takes
        // model.answer().
        while (!workers.empty() || !mains.empty()) {
            while (!workers.empty()) {
                // Taken off the queue before it runs, since the job may itself add to the queues.
                auto w = std::move(workers.front());
                workers.pop_front();
                w();
            }
            while (!mains.empty()) {
                auto m = std::move(mains.front());
                mains.pop_front();
                m();
            }
        }
    }
    // A real 8 x 8 picture, unlike the 40 x 20 the picker writes, so its size tells which of them
    // ended up on the pasteboard. Its name must not look like one of the explainer's own captures,
    // or it could be deleted as one.
    std::string picture(const std::string& name) {
        const QString path = dir.filePath(QString::fromStdString(name));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }
    // A boxed region, explained and answered by a command-line tool.
    std::string captured() {
        // On return the capture is on the card but nothing has been recognised or asked yet: the
        // jobs wait for settle(). Tests use that gap to set the recognised text, which is looked
        // up by the path returned here.
        explainer->start();
        clock.runDue();
        picker.finish(RegionPicker::Outcome::taken);
        return picker.paths.back();
    }
    std::string title() { return hub().alert() ? hub().alert()->title : std::string(); }
    // The alert waiting behind the one on screen.
    std::string nextTitle() {
        // A waiting alert comes up only after a pause once the current one is dismissed. The extra
        // 0.01 s steps just past it.
        hub().dismissAlert();
        clock.advance(Hub::alertPause + 0.01);
        return title();
    }
    std::string detail() { return hub().alert() ? hub().alert()->detail : std::string(); }
};

// The clock runs after the second start too, so a second pick that had only been scheduled would
// show up as a second path.
TEST_F(ExplainerTest, ASecondStartWhilePickingIsIgnoredAndACancelShowsNothing) {
    explainer->start();
    clock.runDue();
    explainer->start();
    clock.runDue();
    ASSERT_EQ(picker.paths.size(), 1u);
    EXPECT_EQ(picker.paths[0], dir.path().toStdString() + "/tulo-explain-ID-1.png");
    EXPECT_TRUE(explainer->running());
    EXPECT_EQ(explainer->app(), "Firefox");

    picker.finish(RegionPicker::Outcome::cancelled);
    EXPECT_FALSE(explainer->running());
    EXPECT_TRUE(card.presented.empty());
    EXPECT_FALSE(hub().alert());
    EXPECT_TRUE(workers.empty());

    // A cancel has to clear the running state, or this start would be ignored like the second one
    // above.
    explainer->start();
    clock.runDue();
    EXPECT_EQ(picker.paths.size(), 2u);
}

TEST_F(ExplainerTest, AnUnreadableScreenAsksForAccessAndShowsNoCard) {
    explainer->start();
    clock.runDue();
    picker.finish(RegionPicker::Outcome::noAccess);
    EXPECT_FALSE(explainer->running());
    EXPECT_TRUE(card.presented.empty());
    EXPECT_EQ(title(), "Let Tulo see the screen");
    EXPECT_EQ(detail(), "System Settings > Privacy & Security > Screen & System Audio Recording > Tulo");
}

// The phase changes at once, but the pick waits for the movement to end so that the island isn't
// caught in the picture: nothing after 0.1 s, one pick by 1.1 s.
TEST_F(ExplainerTest, TheIslandCollapsesAndComesToRestBeforeTheScreensAreGrabbed) {
    hub().open(true, Tab::now);
    explainer->start();
    EXPECT_EQ(hub().phase(), Phase::compact);
    clock.advance(0.1);
    EXPECT_TRUE(picker.paths.empty());
    clock.advance(1);
    EXPECT_EQ(picker.paths.size(), 1u);
}

TEST_F(ExplainerTest, ACommandLineAnswerThenAFollowUpBuildTheHistory) {
    const std::string path = captured();
    // Early enough, because recognition is still queued in `workers`. The white space around it
    // must be gone from what the back-end gets.
    ocrText[path] = "  Error 42\n";
    ASSERT_EQ(card.presented.size(), 1u);
    EXPECT_EQ(card.presented[0], (geo::Point{300, 400}));
    EXPECT_TRUE(explainer->busy());
    // Until the resolver has answered there is no back-end yet, and the card counts as on-device
    // meanwhile.
    EXPECT_TRUE(explainer->onDevice());
    EXPECT_FALSE(explainer->brainChoice());
    EXPECT_EQ(explainer->imageUrl(), QUrl::fromLocalFile(QString::fromStdString(path)));

    replies = {"It is an error.", "Restart it."};
    settle();
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved[0], std::make_pair(false, false));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].image, path);
    EXPECT_EQ(asked[0].app, "Firefox");
    EXPECT_EQ(asked[0].seen, "Error 42");
    EXPECT_EQ(asked[0].question, "");
    EXPECT_EQ(explainer->answer(), "It is an error.");
    EXPECT_FALSE(explainer->busy());
    EXPECT_EQ(explainer->brainLabel().toStdString(), "Claude · on your plan");
    // Answers are written as "You:" and questions as "Me:". The first explanation was not asked
    // for in words, so it has no "Me:" line.
    EXPECT_EQ(explainer->history(), "You: It is an error.\n");

    explainer->setQuestion("How do I fix it?");
    explainer->followUp();
    EXPECT_TRUE(explainer->busy());
    EXPECT_EQ(explainer->question(), "");
    settle();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].question, "How do I fix it?");
    // The history sent holds only the earlier turns. The new question travels in its own argument
    // and joins the history together with its answer.
    EXPECT_EQ(asked[1].history, "You: It is an error.\n");
    EXPECT_EQ(explainer->answer(), "It is an error.\n\nRestart it.");
    EXPECT_EQ(explainer->history(), "You: It is an error.\nMe: How do I fix it?\nYou: Restart it.\n");

    explainer->copyAnswer();
    EXPECT_EQ(board.text(), "It is an error.\n\nRestart it.");
    // The write is noted as the app's own change, so it can be told apart from something the user
    // copied.
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
}

TEST_F(ExplainerTest, FollowUpsThatAreEmptyOrWhileBusyDoNothing) {
    captured();
    settle();
    // The second is made of white space only and has to count as empty as well.
    for (const char* q : {"", "   \n\t"}) {
        explainer->setQuestion(q);
        explainer->followUp();
        EXPECT_EQ(asked.size(), 1u) << "question " << q;
        EXPECT_FALSE(explainer->busy());
    }
    explainer->setQuestion("Why?");
    explainer->followUp();
    // Ignored while the first is running, but the text stays in the field, so the user doesn't
    // lose it.
    explainer->setQuestion("And then?");
    explainer->followUp(); // the first is still running
    settle();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(explainer->question(), "And then?");
}

// With no recognised text a tool is still asked, because it gets the picture as well. The
// on-device model, tested next, does not.
TEST_F(ExplainerTest, NoTextStillAsksATool) {
    captured();
    settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].seen, "");
}

// This model is given text only, so a picture without any gets the fixed noText answer and no
// request is made.
TEST_F(ExplainerTest, TheOnDeviceModelGetsOnlyTextAndKeepsTheConversation) {
    model.ready = true;
    choice = Brain::apple();
    captured();
    settle();
    EXPECT_EQ(resolved[0], std::make_pair(true, false));
    EXPECT_TRUE(model.requests.empty());
    EXPECT_FALSE(explainer->busy());
    EXPECT_EQ(explainer->answer(), Explainer::noText);

    // Recognised text: the first prompt holds the app and at most 6000 characters of it.
    const std::string path = picture("long.png");
    // One character over the limit, so the prompt must hold exactly 6000.
    ocrText[path] = std::string(6001, 'x');
    explainer->explain(path, {});
    settle();
    ASSERT_EQ(model.requests.size(), 1u);
    EXPECT_EQ(model.requests[0].instructions, Explainer::instructions);
    EXPECT_EQ(model.requests[0].prompt, "App: \nText on screen:\n" + std::string(6000, 'x'));
    model.answer("  A log line. \n");
    EXPECT_EQ(explainer->answer(), "A log line.");
    EXPECT_FALSE(explainer->busy());

    explainer->setQuestion("More?");
    explainer->followUp();
    // Still one, because a request leaves the list when it is answered: requests[0] is now the
    // follow-up. It got there without settle(), so no worker is involved.
    ASSERT_EQ(model.requests.size(), 1u);
    // The prompt's last 20 characters: two newlines, the 11 of "A log line.", two newlines and the
    // 5 of "More?".
    EXPECT_EQ(model.requests[0].prompt.substr(model.requests[0].prompt.size() - 20),
              "\n\nA log line.\n\nMore?");
    // A failed reply is added as a sentence of its own below the earlier answer, which stays.
    model.answer(std::nullopt);
    EXPECT_EQ(explainer->answer(), std::string("A log line.\n\n") + Explainer::modelFailed);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ExplainerTest, WithoutABackEndTheCardOffersTheHandOff) {
    choice.reset();
    // A stored key is reported to the resolver even though it decides for no back-end; the
    // explainer must not pick one on its own.
    keyStored = true;
    const std::string path = captured();
    ocrText[path] = "text";
    settle();
    EXPECT_EQ(resolved[0], std::make_pair(false, true));
    EXPECT_FALSE(explainer->onDevice());
    EXPECT_FALSE(explainer->busy());
    EXPECT_EQ(explainer->seen(), "text");
    EXPECT_EQ(explainer->brainKind(), QString());

    // The follow-up field's Return hands the question to the first service shown.
    explainer->setQuestion("What is it?");
    explainer->followUp();
    EXPECT_EQ(card.closes, 2); // the start's and the hand-off's
    // No desktop app is installed in this test, so the hand-off opens the service's web page.
    EXPECT_EQ(opened, std::vector<std::string>{Agent::byId("claude")->home});
    EXPECT_EQ(detail(), "What is it?");
}

// A reply for a picture that is no longer the card's is dropped; the new one stays busy.
TEST_F(ExplainerTest, LateRepliesOfAnEarlierPictureAreDropped) {
    captured();
    settle();
    explainer->setQuestion("Why?");
    explainer->followUp();
    // The follow-up's request is on a worker when another picture arrives.
    ASSERT_EQ(workers.size(), 1u);
    // Takes the follow-up's job out by hand to play a slow worker that finishes after the picture
    // has changed.
    auto late = std::move(workers.front());
    workers.clear();
    explainer->explain(picture("next.png"), {});
    late();
    // Only the main queue is emptied. settle() would also run the new picture's job, and then it
    // could no longer be seen to be busy.
    while (!mains.empty()) {
        auto m = std::move(mains.front());
        mains.pop_front();
        m();
    }
    EXPECT_TRUE(explainer->busy());
    EXPECT_EQ(explainer->answer(), "");
    EXPECT_EQ(explainer->history(), "");

    // The same for the on-device model.
    model.ready = true;
    choice = Brain::apple();
    const std::string first = picture("first.png");
    ocrText[first] = "one";
    explainer->explain(first, {});
    settle();
    ASSERT_EQ(model.requests.size(), 1u);
    const std::string second = picture("second.png");
    ocrText[second] = "two";
    // Not settled before the model answers, so the only request open at that point is the first
    // picture's, and its reply arrives while the second is on the card.
    explainer->explain(second, {});
    model.answer("about one");
    EXPECT_TRUE(explainer->busy());
    EXPECT_EQ(explainer->answer(), "");
    // Only now does the second picture's text get recognised and its request reach the model, so
    // the next answer belongs to it.
    settle();
    model.answer("about two");
    EXPECT_EQ(explainer->answer(), "about two");
}

// The app in front says nothing about where a handed-in picture came from. The name kept from the
// capture before it must be cleared, or it would go out with the wrong picture.
TEST_F(ExplainerTest, APictureHandedInCarriesNoAppName) {
    captured();
    EXPECT_EQ(explainer->app(), "Firefox");
    explainer->explain(picture("shot.png"), {10, 20});
    EXPECT_EQ(explainer->app(), "");
    EXPECT_EQ(card.presented.back(), (geo::Point{10, 20}));
    settle();
    EXPECT_EQ(asked.back().app, "");
}

TEST_F(ExplainerTest, OnlyOurOwnCapturesAreRemoved) {
    const std::string own = captured();
    const std::string outside = picture("Screenshot.png");
    // Replacing a capture deletes its file, while a picture handed in belongs to the user and must
    // outlive the capture that replaces it.
    explainer->explain(outside, {});
    EXPECT_FALSE(std::filesystem::exists(own));
    const std::string next = captured();
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(next));

    // At launch, leftovers of an earlier run go; other files stay.
    const std::string other = picture("tulo-icon-1.png");
    Explainer::sweep(dir.path().toStdString());
    EXPECT_FALSE(std::filesystem::exists(next));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(outside));
}

// Picture and text share one pasteboard, so they go in turn: the picture is put there at once and
// pasted, then the text replaces it and is pasted as well.
TEST_F(ExplainerTest, AHandOffToADesktopAppPastesPictureThenText) {
    installed = {"com.anthropic.claudefordesktop"};
    // Makes the launched app the front one, without which no keys are sent.
    onLaunch = [this] { frontID = "com.anthropic.claudefordesktop"; };
    explainer->explain(picture("shot.png"), {});
    settle();
    explainer->handOff("claude");
    EXPECT_EQ(launched, std::vector<std::string>{"com.anthropic.claudefordesktop"});
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(board.image());
    EXPECT_EQ(board.image()->size(), QSize(8, 8));
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_EQ(title(), "Handing it to Claude…");
    // The standard request, used because the question field is empty.
    const std::string text =
        "Explain what's in this screenshot from my Mac, simply. If it's an error, tell me the fix.";
    EXPECT_EQ(detail(), text);

    // Still too early at 1.29 s. "cmd+n" has gone by 1.31 s, the picture's paste by 2.01 s and the
    // text's by 2.81 s.
    clock.advance(1.29);
    EXPECT_TRUE(sent.empty());
    clock.advance(0.02);
    EXPECT_EQ(sent, std::vector<std::string>{"cmd+n"});
    clock.advance(0.7);
    EXPECT_EQ(sent, (std::vector<std::string>{"cmd+n", "cmd+v"}));
    // The picture must still be there after its paste; putting the text in too soon would make the
    // app paste that instead.
    ASSERT_TRUE(board.image());
    clock.advance(0.8);
    EXPECT_EQ(sent, (std::vector<std::string>{"cmd+n", "cmd+v", "cmd+v"}));
    EXPECT_EQ(board.text(), text);
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_EQ(nextTitle(), "Press Return to send");
    EXPECT_EQ(detail(), "Claude has the picture and your question.");
}

// In a browser "cmd+n" would open a new window and lead the pastes away from the page. The page
// also gets longer to load: nothing at 3.29 s, the picture by 3.31 s and the text by 4.11 s.
TEST_F(ExplainerTest, AHandOffToAWebPageSendsNoNewChatChord) {
    captured();
    settle();
    explainer->setQuestion(" What does it mean? ");
    explainer->handOff("chatgpt");
    EXPECT_EQ(opened, std::vector<std::string>{Agent::byId("chatgpt")->home});
    frontID = "com.google.Chrome"; // the browser came forward
    clock.advance(3.29);
    EXPECT_TRUE(sent.empty());
    clock.advance(0.02);
    EXPECT_EQ(sent, std::vector<std::string>{"cmd+v"});
    clock.advance(0.8);
    EXPECT_EQ(sent, (std::vector<std::string>{"cmd+v", "cmd+v"}));
    EXPECT_EQ(board.text(), "What does it mean?");
    // Only the pasted copy is trimmed; the field keeps what the user typed.
    EXPECT_EQ(explainer->question(), " What does it mean? ");
}

// Sending keys needs the user's permission. Without it the picture is left on the pasteboard, and
// the alert tells the user to paste it by hand.
TEST_F(ExplainerTest, WithoutKeyAccessOnlyThePictureIsHandedOver) {
    trusted = false;
    captured();
    explainer->setQuestion("Why?");
    explainer->handOff("claude");
    EXPECT_EQ(title(), "Picture ready for Claude");
    EXPECT_EQ(detail(), "Press ⌘V in the message box to attach it.");
    EXPECT_EQ(opened.size(), 1u);
    // Far beyond the last step of a normal hand-off, so a paste that was only delayed would show.
    clock.advance(10);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(board.image());
}

// onLaunch is not set, so Firefox stays in front although the launch reports success. Keys sent
// now would land in the wrong app, so the hand-off gives up and keeps the picture ready for
// pasting by hand.
TEST_F(ExplainerTest, AServiceThatNeverComesForwardGetsNoKeys) {
    installed = {"com.anthropic.claudefordesktop"};
    captured();
    explainer->handOff("claude");
    clock.advance(2.1); // past the first paste
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(nextTitle(), "Picture ready for Claude");
    clock.advance(10);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(board.image());
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
}

// The head of a PNG file whose header claims this size (its pixels never follow).
QByteArray pngClaiming(quint32 width, quint32 height) {
    // PNG stores its numbers with the highest byte first: 30000 is 0x7530 and becomes the bytes 00
    // 00 75 30.
    auto be = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // The CRC-32 that PNG puts after each chunk. The checksums must be right, or the file could be
    // turned down as damaged before its size matters.
    auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xFFFFFFFFu;
        for (char ch : bytes) {
            c ^= quint8(ch);
            // Shifts out one bit at a time. 0u - (c & 1u) is all ones when the lowest bit is set
            // and zero otherwise, so the polynomial is mixed in without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    const QByteArray ihdr =
        QByteArray("IHDR") + be(width) + be(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // The reader looks at the size once it reaches the first data chunk.
    const QByteArray idat = QByteArray("IDAT") + QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    // A chunk is its length, type, data and checksum. The length counts the data alone, hence 13
    // and 8, while the checksum covers the type as well, which is why the type is part of `ihdr`
    // and `idat`.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be(13) + ihdr + be(crc(ihdr)) + be(8) + idat + be(crc(idat));
}

TEST_F(ExplainerTest, AHandOffWithoutAReadablePictureDoesNothing) {
    explainer->handOff("claude"); // no picture yet
    // A count of 0 means that the pasteboard was never written to, not even to clear it.
    EXPECT_EQ(board.changeCount(), 0);
    // The second file has a proper header, but at four bytes a pixel its picture would take 3.6
    // GB. The hand-off has to turn it down by the size it claims.
    const struct {
        const char* name;
        QByteArray bytes;
        QSize claimed;
    } cases[] = {{"not a picture", "not a picture", {}},
                 {"a picture claiming 30000 x 30000", pngClaiming(30000, 30000), {30000, 30000}}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".png");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // Checks the test data itself: no valid size for the first file and the full claimed one
        // for the second, so each is refused for its own reason.
        ASSERT_EQ(QImageReader(path).size(), c.claimed) << c.name;
        asked.clear();
        explainer->explain(path.toStdString(), {});
        EXPECT_TRUE(explainer->imageUrl().isEmpty()) << c.name;
        settle();
        EXPECT_EQ(asked.size(), 1u) << c.name; // the explanation still runs on the file
        // Read after explain(), so that only a close by the hand-off itself would count.
        const int closes = card.closes;
        explainer->handOff("claude");
        EXPECT_EQ(card.closes, closes) << c.name;
        EXPECT_EQ(board.changeCount(), 0) << c.name;
        EXPECT_TRUE(opened.empty()) << c.name;
    }
}

} // namespace
