// The cloud pass of delivery on fakes and virtual time: when a take goes to the service, what it
// is given, and which text is typed.
#include "dictation/DictationFixture.h"
#include "platform/fake/FakeKeychain.h"
#include "shell/Secrets.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace testing_support {
namespace {

class CloudDeliveryTest : public DictationFixture {
protected:
    std::shared_ptr<platform::FakeKeychain> keychain = std::make_shared<platform::FakeKeychain>();
    struct Sent {
        std::string take, key;
        std::vector<std::string> terms;
        std::function<void(std::optional<std::string>)> done;
    };
    std::vector<Sent> sent;

    void SetUp() override {
        DictationFixture::SetUp();
        Secrets::useKeychain(keychain);
        d->useCloud(
            {[this](const std::string& take, const std::string& key, const std::vector<std::string>& terms,
                    std::function<void(std::optional<std::string>)> done) {
                 sent.push_back({take, key, terms, std::move(done)});
             },
             {}});
    }
    // The base destroys the controller first, so it is gone before the fake keychain is withdrawn.
    void TearDown() override {
        DictationFixture::TearDown();
        Secrets::useKeychain(nullptr);
    }
    // A nullopt key writes nothing, so a key stored earlier stays in place.
    void setUp(bool on, std::optional<std::string> key) {
        hub().update([on](TuloConfig& c) {
            c.cloudDictation = on;
            c.words = {"Deck Pro"};
        });
        if (key) keychain->write(Secrets::service, Secrets::elevenlabs, *key);
    }
    void take(const std::string& text, double seconds) {
        d->toggleHandsFree();
        clock.advance(seconds);
        hear(text);
        d->toggleHandsFree();
        hear(std::nullopt, true);
        // The keychain answers on its worker: wait for the request or the text.
        QElapsedTimer guard;
        guard.start();
        // The limit is 20 s of real time; the virtual clock stands still here, so no delayed paste
        // or restore can run during the wait.
        while (sent.empty() && !board.text() && guard.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::string typed() const { return board.text().value_or("(none)"); }
};

TEST_F(CloudDeliveryTest, ALongTakeWithAKeyAndTheSwitchOnIsTranscribedByTheService) {
    struct Case {
        std::optional<std::string> heard;
        std::string typed;
    };
    for (const Case& c : {Case{"Meet Jon at the cafe", "Meet Jon at the cafe."},
                          Case{std::nullopt, "Hello there."}, Case{"", "Hello there."}}) {
        sent.clear();
        setUp(true, "sk-key");
        // Text left on the board by the previous case would end the wait in take at once.
        board.simulateCopy({});
        take("hello there", 3);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].key, "sk-key");
        EXPECT_EQ(sent[0].terms, std::vector<std::string>{"Deck Pro"});
        EXPECT_EQ(shownTitle(), "Transcribing…");
        EXPECT_EQ(recordingsLeft().size(), 1u); // kept until the answer
        // Finding the folder at position 0 means that the take's path starts with it.
        EXPECT_EQ(sent[0].take.rfind(recordings.path(), 0), 0u);
        sent[0].done(c.heard);
        EXPECT_EQ(typed(), c.typed);
        EXPECT_TRUE(recordingsLeft().empty());
        // Lets the paste and the clipboard restore finish before the next case reuses the board.
        clock.advance(5);
    }
}

TEST_F(CloudDeliveryTest, OtherwiseTheLocalTextIsTypedAtOnce) {
    struct Case {
        bool on;
        std::optional<std::string> key;
        double seconds;
    };
    // The first case differs from a cloud take only in its length: 0.5 s stays local, while 3 s
    // goes out in the test above.
    for (const Case& c : {Case{true, "sk-key", 0.5}, Case{false, "sk-key", 3}, Case{true, std::nullopt, 3},
                          Case{true, "", 3}}) {
        // Replaces the key of the case before, since the nullopt case writes none and would
        // otherwise run with sk-key.
        keychain->write(Secrets::service, Secrets::elevenlabs, "");
        board.simulateCopy({});
        setUp(c.on, c.key);
        take("hello there", c.seconds);
        // The wait in take ended because text reached the board, so an empty list is not just a
        // request still on its way.
        EXPECT_TRUE(sent.empty()) << c.on << " " << c.seconds;
        EXPECT_NE(shownTitle(), "Transcribing…");
        EXPECT_EQ(typed(), "Hello there.");
        EXPECT_TRUE(recordingsLeft().empty());
        clock.advance(5);
    }
}

} // namespace
} // namespace testing_support
