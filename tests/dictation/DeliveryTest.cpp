// Delivery of a take into the app in front, on fakes and virtual time: the tidy style, the
// vocabulary, the paste with its clipboard snapshot and restore, the result alert and the day's count.
#include "dictation/DictationFixture.h"
#include "dictation/TakeRules.h"

namespace testing_support {
namespace {

// Each test speaks a take, then moves the virtual clock through the paste delay, the chord and the
// restore. Chords are counted in the fakes' call log, and the clipboard is read straight from the
// board, so the order of the steps can be checked between two clock moves.
class DeliveryTest : public DictationFixture {
protected:
    // A hands-free take that hears `text`, then stops and gets its final answer.
    void take(const std::string& text, double seconds = 3) {
        // The first toggle starts the take and the second finishes it. The final answer carries no
        // text of its own, so what is delivered is the last partial.
        d->toggleHandsFree();
        clock.advance(seconds);
        if (!text.empty()) hear(text);
        d->toggleHandsFree();
        hear(std::nullopt, true);
    }
    // The "(none)" fallback tells a type that is missing from one that is present without data.
    std::string boardType(const std::string& type) const {
        return board.data(type, 1 << 20).value_or("(none)");
    }
};

TEST_F(DeliveryTest, TheTextIsPastedAndTheClipboardComesBack) {
    // The starting clipboard has no plain text, so text() turning nullopt later shows that the
    // restore replaced the dictated words.
    board.simulateCopy({{"image/png", "PNG"}, {"text/uri-list", "file:///tmp/a.png"}});
    take("hello there");
    EXPECT_EQ(d->state(), State::idle);
    // Written at once, with the markers clipboard managers skip, and marked as our own write.
    EXPECT_EQ(board.text(), std::optional<std::string>("Hello there."));
    EXPECT_EQ(boardType("org.nspasteboard.TransientType"), "");
    EXPECT_EQ(boardType("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    // The text is on the board before the chord goes out; pasting first would give the target the
    // old clipboard.
    EXPECT_EQ(pastes(), 0);
    clock.advance(Dictation::pasteDelay);
    EXPECT_EQ(pastes(), 1);
    // The target reads the text; the clipboard returns 0.5 s after the chord.
    board.simulateFetch();
    // The two moves check 0.01 s before and 0.01 s after the restore is due.
    clock.advance(Dictation::restoreDelay - 0.01);
    EXPECT_EQ(board.text(), std::optional<std::string>("Hello there."));
    clock.advance(0.02);
    EXPECT_EQ(board.text(), std::nullopt);
    EXPECT_EQ(boardType("image/png"), "PNG");
    EXPECT_EQ(boardType("text/uri-list"), "file:///tmp/a.png");
    EXPECT_EQ(boardType("org.nspasteboard.TransientType"), "(none)");
    // The restore is a write too, so the own-change mark has to move with it.
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_TRUE(activated.empty()); // it was in front all along
}

TEST_F(DeliveryTest, TheRestoreWaitsForTheTargetToReadAtMostTwoSeconds) {
    struct Case {
        std::optional<double> fetchedAt; // after the chord
        double restoredAt;
    };
    // Without a read the restore comes at the 2 s limit. A read at 1.2 s releases it then, and a
    // read at 0.1 s still waits for the 0.5 s minimum.
    for (const Case c : {Case{std::nullopt, 2.0}, Case{1.2, 1.2}, Case{0.1, 0.5}}) {
        SCOPED_TRACE(c.restoredAt);
        board.simulateCopy({{"text/plain", "before"}});
        take("hello");
        clock.advance(Dictation::pasteDelay);
        ASSERT_EQ(pastes(), 1);
        const double chord = clock.monotonic();
        // Stops at the first step where the old text is back, or after 3 s so that a missing
        // restore fails the test and does not hang it.
        while (board.text() != std::optional<std::string>("before") && clock.monotonic() - chord < 3) {
            // The 1e-9 absorbs rounding in the summed 0.05 s steps, which could otherwise put the
            // read one step late.
            if (c.fetchedAt && clock.monotonic() - chord >= *c.fetchedAt - 1e-9) board.simulateFetch();
            clock.advance(0.05);
        }
        // Time is sampled every 0.05 s, so the measured moment can be one step off.
        EXPECT_NEAR(clock.monotonic() - chord, c.restoredAt, 0.051);
        // pastes() counts over the whole log, so each case needs an empty one to expect exactly
        // one chord.
        fakes.log.calls.clear();
        clock.advance(5);
    }
}

TEST_F(DeliveryTest, ACopyMadeAfterThePasteIsKeptAndAnEmptyClipboardStaysEmpty) {
    take("hello");
    clock.advance(Dictation::pasteDelay);
    board.simulateFetch();
    board.simulateCopy({{"text/plain", "the user's own copy"}});
    clock.advance(3);
    EXPECT_EQ(board.text(), std::optional<std::string>("the user's own copy"));

    // Second half: with nothing to put back, the restore must still take the dictated text off the
    // board.
    board.clear();
    clock.advance(1);
    take("hello again");
    clock.advance(Dictation::pasteDelay);
    board.simulateFetch();
    clock.advance(1);
    EXPECT_TRUE(board.types().empty());
}

TEST_F(DeliveryTest, TheTargetIsBroughtBackBeforeTheChord) {
    // Only the window in front changes. `front` still names window 7, so that stays the take's
    // target.
    frontWindow = 9; // the user moves to another window during the take
    take("hello");
    EXPECT_EQ(pastes(), 0);
    ASSERT_EQ(activated, std::vector<std::uint32_t>{7}); // asked for right away
    clock.advance(0.2);
    EXPECT_EQ(pastes(), 0); // still not in front: waiting
    frontWindow = 7;
    clock.advance(0.05);
    EXPECT_EQ(pastes(), 1);

    // A target that never comes: the chord goes after half a second.
    clock.advance(3);
    fakes.log.calls.clear();
    frontWindow = 9;
    take("hello");
    // Together the two moves pass frontWait by 0.01 s: no chord at 0.06 s before it, one just
    // after.
    clock.advance(Dictation::frontWait - 0.06);
    EXPECT_EQ(pastes(), 0);
    clock.advance(0.07);
    EXPECT_EQ(pastes(), 1);
}

TEST_F(DeliveryTest, AWaitingTidyStillTypesIntoItsOwnTakesApp) {
    // The tidy's answer waits in `polishing` until the test calls it, which leaves room for a
    // second take to begin in between.
    holdPolish = true;
    take("first take", 5);
    ASSERT_EQ(polishing.size(), 1u);
    // A second take begins over another app before the first one's text is typed.
    front = Dictation::Target{11, "org.kde.kate", platform::AppKind::other};
    frontWindow = 11;
    d->toggleHandsFree();
    clock.advance(1);
    polishing[0]();
    clock.advance(Dictation::frontWait + 0.1);
    // Window 7 was noted when the first take began. Asking for the front app at typing time would
    // have sent the text to window 11.
    EXPECT_EQ(activated, std::vector<std::uint32_t>{7});
    EXPECT_EQ(pastes(), 1);
    EXPECT_EQ(board.text(), std::optional<std::string>("First take."));
    // The alert waits behind the listening view and counts from the first take's start.
    d->cancel(true);
    ASSERT_TRUE(hub().alert());
    // 5 s of the first take plus 1 s of the second had passed when the tidy answered.
    EXPECT_EQ(hub().alert()->title, "2 words · 6s");
}

TEST_F(DeliveryTest, TheResultAlertOffersUndoAndTheRawText) {
    const std::string longText(200, 'a');
    take("um so this is it");
    clock.advance(Dictation::pasteDelay);
    ASSERT_TRUE(hub().alert());
    const IslandAlert a = *hub().alert();
    EXPECT_EQ(a.symbol, "waveform");
    // Counts the words of the tidied text: the raw take has five, and "um so" is dropped.
    EXPECT_EQ(a.title, "3 words · 3s");
    EXPECT_EQ(a.detail, "This is it.");
    EXPECT_DOUBLE_EQ(a.duration, 2.6);
    ASSERT_EQ(a.actions.size(), 2u);
    EXPECT_EQ(a.actions[0].title, "Undo");
    EXPECT_EQ(a.actions[1].title, "Copy raw");
    EXPECT_FALSE(a.actions[0].primary || a.actions[1].primary);
    // The watch for hand-made fixes gets the text as pasted, not the raw words.
    EXPECT_EQ(fixesWatched, std::vector<std::string>{"This is it."});
    hub().runAlertAction(1);
    EXPECT_EQ(board.text(), std::optional<std::string>("um so this is it"));
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_FALSE(hub().alert());

    // Undo sends the chord, except into a terminal, where it would stop the program.
    for (const auto kind : {platform::AppKind::other, platform::AppKind::terminal}) {
        front = Dictation::Target{7, "x", kind};
        clock.advance(5);
        fakes.log.calls.clear();
        // The short take covers the singular count and a length under one second, shown as "1
        // words · 0s". The long one shows that the detail is cut, from 200 characters to 90.
        take(kind == platform::AppKind::other ? "one" : longText, 0.5);
        clock.advance(Dictation::pasteDelay);
        ASSERT_TRUE(hub().alert());
        if (kind == platform::AppKind::other) {
            EXPECT_EQ(hub().alert()->title, "1 words · 0s");
        } else {
            EXPECT_EQ(hub().alert()->detail, std::string(90, 'a'));
        }
        hub().runAlertAction(0);
        // The alert closes in both apps, but only the ordinary one is sent the undo chord.
        EXPECT_EQ(fakes.log.count("keys.send cmd+z"), kind == platform::AppKind::other ? 1 : 0);
        EXPECT_FALSE(hub().alert());
    }
}

TEST_F(DeliveryTest, TheStyleFollowsTheReceivingApp) {
    struct Case {
        std::string bundleID;
        platform::AppKind kind;
        std::string typed;
    };
    // A terminal is recognised by its kind or by its bundle ID: the last case has the kind `other`
    // and still gets the raw words. The messaging app gets the capital but no full stop.
    const Case cases[] = {
        {"org.gnome.TextEditor", platform::AppKind::other, "Send it now."},
        {"com.apple.MobileSMS", platform::AppKind::other, "Send it now"},
        {"org.gnome.Terminal", platform::AppKind::terminal, "send it now"},
        {"com.apple.Terminal", platform::AppKind::other, "send it now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundleID);
        front = Dictation::Target{7, c.bundleID, c.kind};
        take("send it now");
        EXPECT_EQ(board.text(), std::optional<std::string>(c.typed));
        clock.advance(3);
    }
}

TEST_F(DeliveryTest, TheVocabularyMendsTheWords) {
    defaults.setData("tulo.dictation.learned", R"({"kubernetes":"KUBERNETES","tulo":"Tulo"})");
    hub().update([](TuloConfig& c) { c.words = {"Kubernetes", "New York"}; });
    // Rebuilds the controller after the learned words are stored, so that it starts with them.
    make();
    take("deploy kubernetes with tulo in new york");
    // The user's own "Kubernetes" wins over the learned "KUBERNETES". The two-word entry "New
    // York" changes nothing here.
    EXPECT_EQ(board.text(), std::optional<std::string>("Deploy Kubernetes with Tulo in new york."));
}

TEST_F(DeliveryTest, APasswordFieldOrNoKeyAccessGetsACopyInstead) {
    secure = true;
    take("my secret words");
    EXPECT_EQ(shownTitle(), "Password field: copied instead");
    EXPECT_EQ(board.text(), std::optional<std::string>("My secret words."));
    // Concealed, so clipboard managers and our history leave it alone.
    EXPECT_EQ(boardType("org.nspasteboard.ConcealedType"), "");
    EXPECT_EQ(boardType("x-kde-passwordManagerHint"), "secret");
    // A copied take counts towards the day like a pasted one: 3 words here, then 2 more make the 5
    // below.
    EXPECT_EQ(d->wordsToday(), 3);
    clock.advance(3);
    EXPECT_EQ(pastes(), 0);
    // Nothing was typed into a field, so there is no text in which to look for fixes.
    EXPECT_TRUE(fixesWatched.empty());

    secure = false;
    trusted = false;
    // Takes the first alert away so that the title checked next can only come from the second
    // take.
    hub().dismissAlert();
    take("two words");
    EXPECT_EQ(shownTitle(), "Copied. Press ⌘V");
    EXPECT_EQ(board.text(), std::optional<std::string>("Two words."));
    EXPECT_EQ(d->wordsToday(), 5);
    clock.advance(3);
    EXPECT_EQ(pastes(), 0);
}

TEST_F(DeliveryTest, NothingHeardTypesNothing) {
    take("");
    clock.advance(3);
    EXPECT_EQ(pastes(), 0);
    // The clipboard is not written even once, so the user's copy needs no restore.
    EXPECT_EQ(board.writes(), 0);
    EXPECT_FALSE(hub().alert());
    EXPECT_TRUE(recordingsLeft().empty());
}

TEST_F(DeliveryTest, TheDayCountStartsAgainAfterMidnight) {
    // 09:00 UTC is 01:00 in Los Angeles, where the tests run.
    defaults.setInteger("tulo.dictation.words.2026-01-05", 10);
    defaults.setInteger("tulo.dictation.words.2026-01-06", 4);
    make();
    EXPECT_EQ(d->wordsToday(), 10);
    take("one two three");
    EXPECT_EQ(d->wordsToday(), 13);
    EXPECT_EQ(defaults.integer("tulo.dictation.words.2026-01-05"), 13);
    // The clock stood at 01:00:03 after the first take, so 23 hours later it is 00:00:03 on the
    // 6th.
    clock.advance(23 * 3600);
    take("four five");
    EXPECT_EQ(d->todayKey(), "tulo.dictation.words.2026-01-06");
    // The new day goes on from its stored 4 and adds 2; the 13 of the day before stays as it was.
    EXPECT_EQ(d->wordsToday(), 6);
    EXPECT_EQ(defaults.integer("tulo.dictation.words.2026-01-06"), 6);
    EXPECT_EQ(defaults.integer("tulo.dictation.words.2026-01-05"), 13);
}

TEST_F(DeliveryTest, TheRecordingIsGoneOnceTheTextIsOnItsWay) {
    holdPolish = true;
    d->toggleHandsFree();
    // Audio has to arrive for there to be a recording whose removal can be checked.
    mic.push(std::vector<float>(1024, 0.2f));
    ASSERT_EQ(recordingsLeft().size(), 1u);
    hear("hello");
    d->finish();
    hear(std::nullopt, true);
    // The tidy is still waiting in `polishing`, so the file goes before the text is typed, not
    // after.
    EXPECT_TRUE(recordingsLeft().empty());
    EXPECT_EQ(polishing.size(), 1u);
}

} // namespace
} // namespace testing_support
