#include "ai/KeyPromptModel.h"

#include "ai/Brain.h"
#include "base/Defaults.h"
#include "base/Text.h"
#include "shell/Secrets.h"

#include <QFuture>

namespace {

// A control character inside a key (a stray line break from the paste) would break the header
// it travels in; such a key is never stored.
bool hasControl(const std::string& key) {
    for (const char32_t c : base::text::toUtf32(key))
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return true;
    return false;
}

} // namespace

KeyPromptModel::KeyPromptModel(base::Defaults& defaults, Say say, QObject* parent)
    : QObject(parent), defaults_(defaults), say_(std::move(say)) {}

QFuture<bool> KeyPromptModel::hasKey() {
    return Secrets::get(Secrets::anthropic).then([](const std::optional<std::string>& key) {
        return key.has_value() && !key->empty();
    });
}

QFuture<bool> KeyPromptModel::save(const std::string& field) {
    const std::string key = base::text::trim(field, base::text::Space::whitespaceAndNewlines);
    if (key.empty()) return QtFuture::makeReadyFuture(false);
    if (hasControl(key) || !base::text::isValidUtf8(key)) {
        if (say_) say_("Couldn't save the key", "It has a line break or another hidden character in it.");
        return QtFuture::makeReadyFuture(false);
    }
    return Secrets::set(Secrets::anthropic, key).then(this, [this](bool taken) {
        if (taken) {
            defaults_.setText(Brain::prefKey, "key");
        } else if (say_) {
            say_("Couldn't save the key", "The keychain didn't take it.");
        }
        return taken;
    });
}

QFuture<bool> KeyPromptModel::remove() {
    return Secrets::set(Secrets::anthropic, std::nullopt).then(this, [this](bool removed) {
        if (defaults_.text(Brain::prefKey) == "key") defaults_.setText(Brain::prefKey, "auto");
        return removed;
    });
}
