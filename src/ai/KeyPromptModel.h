#pragma once
// What the Claude key dialog does with the user's choice, apart from the widgets. The keychain
// answers on its worker; the choice in the user defaults changes only on this object's thread,
// in the continuation of the keychain's answer, and only after the keychain took the key.
#include <QFuture>
#include <QObject>
#include <functional>
#include <string>

namespace base {
class Defaults;
}

class KeyPromptModel final : public QObject {
public:
    using Say = std::function<void(const std::string& title, const std::string& detail)>;
    KeyPromptModel(base::Defaults& defaults, Say say, QObject* parent = nullptr);

    // Whether a key is stored; asked before the dialog shows.
    static QFuture<bool> hasKey();
    // "Save": the field's text. Finishes with whether a key was stored.
    QFuture<bool> save(const std::string& field);
    // "Remove key". Finishes with whether the keychain let it go.
    QFuture<bool> remove();

    static constexpr const char* placeholder = "sk-ant-api03-…";

private:
    base::Defaults& defaults_;
    Say say_;
};
