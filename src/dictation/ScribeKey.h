#pragma once
// The prompt for the ElevenLabs key: its view model and its small window. The key never enters
// a widget: with a key stored the field holds a fixed row of dots that stands for it. The switch
// turns on only once the keychain took the key.
#include <QDialog>
#include <QFuture>
#include <QObject>
#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace dictation {

class ScribeKeyModel final : public QObject {
public:
    using Say =
        std::function<void(const std::string& title, const std::string& detail, const std::string& symbol)>;
    // Sets the cloud dictation switch.
    using Switch = std::function<void(bool on)>;
    ScribeKeyModel(Switch setCloud, Say say, QObject* parent = nullptr);

    // What the field shows for a stored key; saved unchanged it keeps that key.
    static constexpr const char* dots =
        "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

    static QFuture<bool> hasKey();
    // "Save" with the field's text; `hadKey` tells whether the field started with the dots.
    // Finishes with whether the switch ended on.
    QFuture<bool> save(const std::string& field, bool hadKey);

private:
    void on();
    Switch setCloud_;
    Say say_;
};

class ScribeKeyDialog final : public QDialog {
public:
    ScribeKeyDialog(ScribeKeyModel& model, bool hasKey, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }

    static constexpr const char* message = "Sharper dictation with ElevenLabs";
    static constexpr const char* informative =
        "Paste your ElevenLabs API key. Each take is sent to ElevenLabs Scribe and comes back as text "
        "(about $0.40 an hour of audio on their price list). It's kept in your keychain. Leave it empty to "
        "stay fully on-device.";

private:
    ScribeKeyModel& model_;
    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    bool hadKey_ = false;
    bool showingDots_ = false;
};

// Opens the prompt, one at a time, raised and activated, without a nested event loop.
class ScribeKeyPrompt final : public QObject {
public:
    ScribeKeyPrompt(ScribeKeyModel::Switch setCloud, ScribeKeyModel::Say say, QObject* parent = nullptr);
    ~ScribeKeyPrompt() override;
    void open();
    ScribeKeyDialog* dialog() const;

private:
    ScribeKeyModel model_;
    QObject* dialog_ = nullptr;
};

} // namespace dictation
