#pragma once
// The small window where the user pastes or removes the Claude API key. Opened without a nested
// event loop; unlike the island it takes the focus. The field is masked, starts empty and never
// shows a stored key.
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;
class KeyPromptModel;

class KeyDialog final : public QDialog {
public:
    KeyDialog(KeyPromptModel& model, bool hasKey, const std::string& console, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    // Null when no key is stored.
    QPushButton* removeButton() const { return remove_; }

    static constexpr const char* title = "Use a Claude API key";

private:
    KeyPromptModel& model_;
    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* remove_ = nullptr;
};
