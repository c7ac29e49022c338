// Secrets on a fake keychain: replace in one step, remove only for an absent or empty value,
// and quiet failures.
#include "shell/Secrets.h"

#include "platform/fake/FakeKeychain.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fake keychain, installed through the static Secrets::useKeychain and
// taken out again afterwards, so no secret carries over from one test to the next. The get and set
// helpers block on result(), which lets the tests read as plain sequences of finished steps.
class SecretsTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::FakeKeychain> keychain = std::make_shared<platform::FakeKeychain>();
    void SetUp() override { Secrets::useKeychain(keychain); }
    void TearDown() override { Secrets::useKeychain(nullptr); }

    static std::optional<std::string> get(const char* account) { return Secrets::get(account).result(); }
    static bool set(const char* account, std::optional<std::string> value) {
        return Secrets::set(account, value).result();
    }
};

} // namespace

TEST_F(SecretsTest, SetReplacesAndEmptyOrAbsentRemoves) {
    EXPECT_EQ(get(Secrets::anthropic), std::nullopt);
    EXPECT_TRUE(set(Secrets::anthropic, "sk-one"));
    EXPECT_TRUE(set(Secrets::anthropic, "sk-two"));
    EXPECT_EQ(get(Secrets::anthropic), "sk-two");
    // Two sets under one account leave a single entry, so the second value replaced the first
    // instead of joining it.
    EXPECT_EQ(keychain->entries().size(), 1u);
    EXPECT_EQ(keychain->entries().begin()->first,
              std::make_pair(std::string("com.dorvent.tulo"), std::string("anthropic")));
    // A replacement is one write, never a delete first.
    const auto calls = keychain->calls();
    // Counted before the empty value is set below, because that step is meant to remove the
    // account.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "remove anthropic"), 0);

    EXPECT_TRUE(set(Secrets::anthropic, ""));
    EXPECT_EQ(get(Secrets::anthropic), std::nullopt);
    EXPECT_TRUE(set(Secrets::elevenlabs, "el"));
    EXPECT_TRUE(set(Secrets::elevenlabs, std::nullopt));
    EXPECT_EQ(get(Secrets::elevenlabs), std::nullopt);
}

TEST_F(SecretsTest, AccountsAreSeparateAndTextRoundTrips) {
    set(Secrets::anthropic, "clé-🔑-密钥");
    set(Secrets::elevenlabs, "el");
    set(Secrets::crewToken, "tok");
    set(Secrets::elevenlabs, std::nullopt);
    EXPECT_EQ(get(Secrets::anthropic), "clé-🔑-密钥");
    EXPECT_EQ(get(Secrets::crewToken), "tok");
    EXPECT_EQ(get(Secrets::elevenlabs), std::nullopt);
}

TEST_F(SecretsTest, AFailedWriteKeepsTheOldSecret) {
    set(Secrets::crewToken, "old");
    keychain->setWritesFail(true);
    EXPECT_FALSE(set(Secrets::crewToken, "new"));
    EXPECT_EQ(get(Secrets::crewToken), "old");
}

TEST_F(SecretsTest, BytesThatAreNotUtf8ReadAsNone) {
    // Written straight to the keychain, past Secrets::set, to plant bytes that can't occur in
    // UTF-8.
    keychain->write(Secrets::service, Secrets::anthropic, std::string("\xff\xfe", 2));
    EXPECT_EQ(get(Secrets::anthropic), std::nullopt);
}

TEST_F(SecretsTest, WithoutAKeychainGetGivesNoneAndSetFailsQuietly) {
    keychain->setAvailable(false);
    EXPECT_FALSE(set(Secrets::anthropic, "sk"));
    // The result is the same as for a secret that was never stored, so callers can't tell the two
    // apart by the value.
    EXPECT_EQ(get(Secrets::anthropic), std::nullopt);
}

namespace {
// Notes the thread each call runs on.
class ThreadKeychain final : public platform::Keychain {
public:
    std::optional<std::string> read(const std::string&, const std::string&) override {
        thread = QThread::currentThread();
        return value;
    }
    bool write(const std::string&, const std::string&, const std::string& bytes) override {
        thread = QThread::currentThread();
        value = bytes;
        return true;
    }
    bool remove(const std::string&, const std::string&) override { return true; }
    // Atomic because the keychain calls store it on their thread while the test loads it on its
    // own. The test never touches value directly.
    std::atomic<QThread*> thread = nullptr;
    std::optional<std::string> value;
};
} // namespace

TEST_F(SecretsTest, CallsRunOffTheCallingThreadAndInOrder) {
    auto probe = std::make_shared<ThreadKeychain>();
    Secrets::useKeychain(probe);
    // Issued back to back without waiting: the get still sees the set before it.
    auto write = Secrets::set(Secrets::anthropic, "first");
    // Were the two calls run side by side or swapped, this read could come back empty.
    auto read = Secrets::get(Secrets::anthropic);
    EXPECT_EQ(read.result(), "first");
    EXPECT_TRUE(write.result());
    EXPECT_NE(probe->thread.load(), nullptr);
    // The null check above shows that a call did record its thread; without it, this comparison
    // would also pass if nothing had run.
    EXPECT_NE(probe->thread.load(), QThread::currentThread());
}
