// Secrets against the session's real Secret Service (scripts/test starts and unlocks
// gnome-keyring's secrets component inside its D-Bus session).
#include "shell/Secrets.h"
#include "platform/x11/SecretServiceKeychain.h"

#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
constexpr const char* account = "integration-test";
}

TEST(SecretService, StoreReplaceReadAndDeleteThroughSecrets) {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        GTEST_SKIP() << "needs a D-Bus session (scripts/test)";
    auto keychain = std::make_shared<platform::SecretServiceKeychain>(10.0);
    Secrets::useKeychain(keychain);

    ASSERT_TRUE(Secrets::set(account, "first ✓").result()) << "is gnome-keyring's secrets component running?";
    EXPECT_EQ(Secrets::get(account).result(), "first ✓");
    ASSERT_TRUE(Secrets::set(account, "second ✓").result());
    EXPECT_EQ(Secrets::get(account).result(), "second ✓");
    // Other accounts of the service stay apart.
    ASSERT_TRUE(Secrets::set("integration-other", "other").result());
    EXPECT_TRUE(Secrets::set(account, "").result());
    EXPECT_EQ(Secrets::get(account).result(), std::nullopt);
    EXPECT_EQ(Secrets::get("integration-other").result(), "other");
    EXPECT_TRUE(Secrets::set("integration-other", std::nullopt).result());
    EXPECT_EQ(Secrets::get("integration-other").result(), std::nullopt);
    // Removing what is not there is no failure.
    EXPECT_TRUE(Secrets::set(account, std::nullopt).result());

    // Bytes that are not text come back from the keychain but read as none through Secrets.
    ASSERT_TRUE(keychain->write(Secrets::service, account, std::string("\xff\x00\xfe", 3)));
    EXPECT_EQ(keychain->read(Secrets::service, account), std::string("\xff\x00\xfe", 3));
    EXPECT_EQ(Secrets::get(account).result(), std::nullopt);
    EXPECT_TRUE(keychain->remove(Secrets::service, account));

    Secrets::useKeychain(nullptr);
}

TEST(SecretService, AKeyringThatNeverAnswersTimesOutAsNoneAndAFailedWrite) {
    // In a bus of its own whose Secret Service swallows every call, both calls give up after
    // the keychain's time-out instead of waiting on the keyring (D-Bus alone would wait 25 s each).
    QProcess child;
    child.start("dbus-run-session", {"--", TULO_STORE_CHILD, "stalled-keychain"});
    ASSERT_TRUE(child.waitForStarted(5000));
    ASSERT_TRUE(child.waitForFinished(20000)) << "a keychain call hung";
    EXPECT_EQ(child.readAllStandardOutput().trimmed().toStdString(), "read none, write failed");
    const QByteArray log = child.readAllStandardError();
    EXPECT_TRUE(log.contains("keychain read timed out") && log.contains("keychain write timed out"))
        << log.toStdString();
}
