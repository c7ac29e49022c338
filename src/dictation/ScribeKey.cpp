/*
 * Asks for the transcription key, keeps it in the keychain and moves the cloud switch to match.
 * The prompt looks up whether a key is stored, then builds one dialog that starts with the dots or
 * an empty field. Save hands the field's text to the model, which keeps, clears, refuses or stores
 * the key and reports the outcome through its callbacks. The dialog refers to the prompt's model,
 * so it must be gone before the prompt's members are.
 */
#include "dictation/ScribeKey.h"

#include "base/Text.h"
#include "dictation/Scribe.h"
#include "shell/Secrets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dictation {

// Either callback may be empty; each call tests it first.
ScribeKeyModel::ScribeKeyModel(Switch setCloud, Say say, QObject* parent)
    : QObject(parent), setCloud_(std::move(setCloud)), say_(std::move(say)) {}

// A stored empty string counts as no key, so the field then starts empty instead of showing dots
// for nothing.
QFuture<bool> ScribeKeyModel::hasKey() {
    return Secrets::get(Secrets::elevenlabs).then([](const std::optional<std::string>& key) {
        return key.has_value() && !key->empty();
    });
}

void ScribeKeyModel::on() {
    if (setCloud_) setCloud_(true);
    if (say_) say_("Sharper dictation is on", "Hold Fn and try it.", "waveform");
}

// The cases run in order: untouched dots, blank after trimming, unusable, then a real key. The
// keychain work finishes later, and its continuations are bound to this object, so they do not run
// once the model is gone.
QFuture<bool> ScribeKeyModel::save(const std::string& field, bool hadKey) {
    // The dots must be tested before anything else, or the placeholder itself would go on to be
    // handled as a new key.
    if (hadKey && field == dots) {
        on();
        return QtFuture::makeReadyFuture(true);
    }
    const std::string key = base::text::trim(field, base::text::Space::whitespaceAndNewlines);
    if (key.empty()) {
        // A blank field removes the stored key. The switch goes off whatever the keychain answers,
        // and the future finishes with false.
        return Secrets::set(Secrets::elevenlabs, std::nullopt).then(this, [this](bool) {
            if (setCloud_) setCloud_(false);
            if (say_) say_("On-device dictation", "", "waveform");
            return false;
        });
    }
    // A control character would break the header the key travels in.
    if (!Scribe::usableKey(key)) {
        if (say_)
            say_("Couldn't save the key", "It has a line break or another hidden character in it.",
                 "exclamationmark.triangle.fill");
        // Returning before the keychain is touched leaves an earlier key and the switch as they
        // were.
        return QtFuture::makeReadyFuture(false);
    }
    return Secrets::set(Secrets::elevenlabs, key).then(this, [this](bool taken) {
        if (taken)
            on();
        else if (say_)
            say_("Couldn't save the key", "The keychain didn't take it.", "exclamationmark.triangle.fill");
        return taken;
    });
}

ScribeKeyDialog::ScribeKeyDialog(ScribeKeyModel& model, bool hasKey, QWidget* parent)
    : QDialog(parent), model_(model), hadKey_(hasKey), showingDots_(hasKey) {
    setWindowTitle(QStringLiteral("Tulo"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromUtf8(message), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* info = new QLabel(QString::fromUtf8(informative), this);
    info->setWordWrap(true);
    info->setTextFormat(Qt::PlainText);
    layout->addWidget(info);

    field_ = new QLineEdit(this);
    field_->setEchoMode(QLineEdit::Password); // also refuses copy and cut
    field_->setDragEnabled(false);
    field_->setContextMenuPolicy(Qt::NoContextMenu);
    field_->setFixedSize(300, 24);
    // Setting text from code emits textChanged but not textEdited, so filling in the dots does not
    // count as an edit. The setText in the handler below does not re-enter it for the same reason.
    if (hasKey) field_->setText(QString::fromUtf8(ScribeKeyModel::dots));
    // The first edit of the dots keeps only what was typed: they never become part of a key.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!showingDots_) return;
        showingDots_ = false;
        QString typed = text;
        // Typing "a" after the twelve dots leaves "a". Deleting one dot leaves an empty field, and
        // saving that removes the stored key.
        typed.remove(QChar(0x2022));
        field_->setText(typed);
    });
    layout->addWidget(field_);

    auto* buttons = new QDialogButtonBox(this);
    save_ = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    save_->setDefault(true);
    layout->addWidget(buttons);
    connect(save_, &QPushButton::clicked, this, [this] {
        // The result is not awaited: the dialog closes at once and the model's message tells how
        // it went. The text is copied out before the field is cleared.
        model_.save(base::text::fromQString(field_->text()), hadKey_ && showingDots_);
        field_->clear();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setAttribute(Qt::WA_DeleteOnClose);
}

ScribeKeyPrompt::ScribeKeyPrompt(ScribeKeyModel::Switch setCloud, ScribeKeyModel::Say say, QObject* parent)
    : QObject(parent), model_(std::move(setCloud), std::move(say), this) {}

ScribeKeyPrompt::~ScribeKeyPrompt() {
    // The dialog has no parent, so it is deleted here, while model_ still exists. Its destroyed
    // signal sets dialog_ to null, and deleting null does nothing.
    delete dialog_;
}

ScribeKeyDialog* ScribeKeyPrompt::dialog() const {
    // The cast holds because open() stores nothing but a ScribeKeyDialog in dialog_.
    return static_cast<ScribeKeyDialog*>(dialog_);
}

void ScribeKeyPrompt::open() {
    if (auto* d = dialog()) {
        d->raise();
        d->activateWindow();
        return;
    }
    ScribeKeyModel::hasKey().then(this, [this](bool hasKey) {
        // Two calls to open() can both start a lookup before either dialog exists; the later one
        // to finish stops here.
        if (dialog_) return;
        auto* d = new ScribeKeyDialog(model_, hasKey);
        dialog_ = d;
        // The dialog deletes itself on closing, so the pointer is reset here and the next open()
        // builds a new one.
        connect(d, &QObject::destroyed, this, [this] { dialog_ = nullptr; });
        d->open();
        d->raise();
        d->activateWindow();
        d->field()->setFocus(Qt::ActiveWindowFocusReason);
    });
}

} // namespace dictation
