// The Claude key dialog: its view model on a fake keychain and once through the session's real
// keyring, and the dialog's widgets as the status menu opens it.
#include "ai/Brain.h"
#include "ai/ClaudeAPI.h"
#include "ai/KeyDialog.h"
#include "ai/KeyPromptModel.h"
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "platform/fake/FakeKeychain.h"
#include "platform/x11/SecretServiceKeychain.h"
#include "shell/Secrets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

template <typename T> T await(QFuture<T> future) {
    QElapsedTimer guard;
    guard.start();
    while (!future.isFinished() && guard.elapsed() < 20000)
        QCoreApplication::processEvents();
    EXPECT_TRUE(future.isFinished());
    return future.result();
}

class KeyPromptTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::FakeKeychain> keychain = std::make_shared<platform::FakeKeychain>();
    base::MemoryDefaults defaults;
    std::vector<std::pair<std::string, std::string>> said;
    KeyPromptModel model{defaults,
                         [this](const std::string& t, const std::string& d) { said.emplace_back(t, d); }};

    void SetUp() override { Secrets::useKeychain(keychain); }
    void TearDown() override { Secrets::useKeychain(nullptr); }
    std::optional<std::string> stored() const { return keychain->read(Secrets::service, Secrets::anthropic); }
    std::string choice() const { return defaults.text(Brain::prefKey).value_or("(none)"); }
};

} // namespace

TEST_F(KeyPromptTest, SavingStoresTheTrimmedKeyThenChoosesIt) {
    defaults.setText(Brain::prefKey, "codex");
    EXPECT_TRUE(await(model.save("  sk-ant-new \n")));
    EXPECT_EQ(stored(), "sk-ant-new");
    EXPECT_EQ(choice(), "key");
    EXPECT_TRUE(said.empty());
}

TEST_F(KeyPromptTest, SpacesOrAHiddenCharacterChangeNothing) {
    keychain->write(Secrets::service, Secrets::anthropic, "sk-old");
    defaults.setText(Brain::prefKey, "claude");
    const auto before = keychain->calls();
    for (const std::string field : {"", "   \n\t ", "sk-ant\nsecond-line", "sk-\x7f-ant", "sk-\rant"}) {
        EXPECT_FALSE(await(model.save(field))) << field;
        EXPECT_EQ(stored(), "sk-old");
        EXPECT_EQ(choice(), "claude");
    }
    const auto calls = keychain->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "write anthropic"),
              std::count(before.begin(), before.end(), "write anthropic"));
    // Blank fields say nothing; the key with a line break inside is refused aloud.
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0].first, "Couldn't save the key");
}

TEST_F(KeyPromptTest, ARefusedSaveKeepsTheChoiceAndSaysSo) {
    keychain->write(Secrets::service, Secrets::anthropic, "sk-old");
    defaults.setText(Brain::prefKey, "claude");
    keychain->setWritesFail(true);
    EXPECT_FALSE(await(model.save("sk-ant-new")));
    EXPECT_EQ(stored(), "sk-old");
    EXPECT_EQ(choice(), "claude");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], std::make_pair(std::string("Couldn't save the key"),
                                      std::string("The keychain didn't take it.")));
}

TEST_F(KeyPromptTest, RemovingGoesBackToAutoOnlyFromTheKeyChoice) {
    struct Case {
        std::optional<std::string> before;
        std::string after;
    } cases[] = {{"key", "auto"}, {"claude", "claude"}, {"apple", "apple"}, {std::nullopt, "(none)"}};
    for (const auto& c : cases) {
        keychain->write(Secrets::service, Secrets::anthropic, "sk-old");
        if (c.before)
            defaults.setText(Brain::prefKey, *c.before);
        else
            defaults.remove(Brain::prefKey);
        EXPECT_TRUE(await(model.remove()));
        EXPECT_EQ(stored(), std::nullopt);
        EXPECT_EQ(choice(), c.after);
    }
}

TEST_F(KeyPromptTest, TheDialogOffersRemoveOnlyWithAKeyAndNeverShowsIt) {
    EXPECT_FALSE(await(KeyPromptModel::hasKey()));
    KeyDialog without(model, false, "https://keys.example");
    EXPECT_EQ(without.removeButton(), nullptr);

    keychain->write(Secrets::service, Secrets::anthropic, "sk-stored");
    EXPECT_TRUE(await(KeyPromptModel::hasKey()));
    base::ManualScheduler scheduler;
    ClaudeAPI api({scheduler, defaults, "https://api.example", "https://keys.example", {}});
    api.keyPrompt();
    KeyDialog* dialog = nullptr;
    QElapsedTimer guard;
    guard.start();
    while (dialog == nullptr && guard.elapsed() < 20000) {
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<KeyDialog*>(w); d != nullptr && d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->removeButton(), nullptr);
    EXPECT_EQ(dialog->removeButton()->text(), "Remove key");
    EXPECT_EQ(dialog->saveButton()->text(), "Save");
    EXPECT_TRUE(dialog->saveButton()->isDefault());
    QLineEdit* field = dialog->field();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(field->placeholderText().isEmpty());
    EXPECT_FALSE(field->dragEnabled());
    EXPECT_EQ(field->size(), QSize(300, 24));

    // Saving from the dialog stores the typed key and closes it.
    field->setText(" sk-typed ");
    dialog->saveButton()->click();
    guard.restart();
    while (keychain->read(Secrets::service, Secrets::anthropic) != "sk-typed" && guard.elapsed() < 20000)
        QCoreApplication::processEvents();
    EXPECT_EQ(stored(), "sk-typed");
    QCoreApplication::processEvents();
    EXPECT_EQ(choice(), "key");
}

TEST(KeyPromptKeyring, OneRoundTripThroughTheSessionKeyring) {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        GTEST_SKIP() << "needs a D-Bus session (scripts/test)";
    Secrets::useKeychain(std::make_shared<platform::SecretServiceKeychain>(10.0));
    base::MemoryDefaults defaults;
    KeyPromptModel model{defaults, {}};
    ASSERT_TRUE(await(model.save("sk-ant-roundtrip-✓"))) << "is gnome-keyring's secrets component running?";
    EXPECT_EQ(await(Secrets::get(Secrets::anthropic)), "sk-ant-roundtrip-✓");
    EXPECT_TRUE(await(KeyPromptModel::hasKey()));
    EXPECT_EQ(defaults.text(Brain::prefKey), "key");
    EXPECT_TRUE(await(model.remove()));
    EXPECT_EQ(await(Secrets::get(Secrets::anthropic)), std::nullopt);
    EXPECT_EQ(defaults.text(Brain::prefKey), "auto");
    Secrets::useKeychain(nullptr);
}
