#include "ai/KeyDialog.h"

#include "ai/KeyPromptModel.h"
#include "base/Text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KeyDialog::KeyDialog(KeyPromptModel& model, bool hasKey, const std::string& console, QWidget* parent)
    : QDialog(parent), model_(model) {
    setWindowTitle(QStringLiteral("Tulo"));
    auto* layout = new QVBoxLayout(this);

    auto* message = new QLabel(QString::fromUtf8(title), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);

    auto* info = new QLabel(
        base::text::toQString("Only if you don't have Claude Code. Paste a key from " + console +
                              ". It's kept in your keychain, and each explain costs about a cent."),
        this);
    info->setWordWrap(true);
    info->setTextFormat(Qt::PlainText);
    layout->addWidget(info);

    field_ = new QLineEdit(this);
    field_->setEchoMode(QLineEdit::Password); // also refuses copy and cut
    field_->setDragEnabled(false);
    field_->setContextMenuPolicy(Qt::NoContextMenu);
    field_->setFixedSize(300, 24);
    field_->setPlaceholderText(QString::fromUtf8(KeyPromptModel::placeholder));
    layout->addWidget(field_);

    auto* buttons = new QDialogButtonBox(this);
    save_ = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    if (hasKey) remove_ = buttons->addButton(QStringLiteral("Remove key"), QDialogButtonBox::DestructiveRole);
    save_->setDefault(true);
    layout->addWidget(buttons);

    connect(save_, &QPushButton::clicked, this, [this] {
        model_.save(base::text::fromQString(field_->text()));
        field_->clear();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (remove_ != nullptr) {
        connect(remove_, &QPushButton::clicked, this, [this] {
            model_.remove();
            accept();
        });
    }
    setAttribute(Qt::WA_DeleteOnClose);
}
