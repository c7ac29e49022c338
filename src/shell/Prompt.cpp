/*
 * Shows one question window at a time and passes its outcome to a callback. Prompt::ask either
 * raises the window recorded in open() or builds a PromptWindow, records it and brings it forward.
 * A button stores its answer and accepts the dialog, while Escape or closing rejects it with
 * nothing stored; both end in QDialog::finished, whose handler clears open() and then calls
 * finish(). Focus is requested with an X11 client message, held back until the window is exposed.
 */
#include "shell/Prompt.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdlib>
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace {

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Qt asks for the focus as an application, which a window manager with focus-stealing rules may
// refuse while another app is in front; the user asked for this window, so ask as a pager does.
void askForFocus(QWidget& w) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* c = x11->connection();
    const char name[] = "_NET_ACTIVE_WINDOW";
    // The length is 18, without the closing NUL, and the 0 before it creates the atom if it does
    // not exist yet. The reply is allocated by xcb and belongs to the caller, hence the free()
    // below.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr) return;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(w.winId());
    ev.type = atom->atom;
    ev.data.data32[0] = 2; // source: a pager, acting for the user
    ev.data.data32[1] = XCB_CURRENT_TIME;
    std::free(atom);
    for (; screens.rem; xcb_screen_next(&screens))
        xcb_send_event(c, 0, screens.data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    // xcb only queues requests; without the flush the message could wait until something else is
    // sent.
    xcb_flush(c);
}

class PromptWindow final : public QDialog {
public:
    PromptWindow(Prompt::Request request, Prompt::Done done) : done_(std::move(done)) {
        setWindowTitle(QStringLiteral("Tulo"));
        setWindowFlag(Qt::WindowStaysOnTopHint);
        auto* layout = new QVBoxLayout(this);

        auto* title = new QLabel(qs(request.title), this);
        title->setTextFormat(Qt::PlainText);
        title->setObjectName(QStringLiteral("title"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        layout->addWidget(title);

        if (!request.info.empty()) {
            auto* info = new QLabel(qs(request.info), this);
            info->setTextFormat(Qt::PlainText);
            info->setWordWrap(true);
            info->setObjectName(QStringLiteral("info"));
            layout->addWidget(info);
        }

        field_ = new QLineEdit(qs(request.value), this);
        field_->setFixedSize(request.fieldWidth, Prompt::fieldHeight);
        field_->setPlaceholderText(qs(request.placeholder));
        field_->selectAll();
        // The field is already filled and selected here, so the accessory may change it at once; a
        // null result adds nothing to the layout.
        if (request.accessory)
            if (QWidget* above = request.accessory(this, *field_)) layout->addWidget(above);
        layout->addWidget(field_);

        auto* row = new QHBoxLayout;
        row->addStretch();
        for (std::size_t i = 0; i < request.buttons.size(); ++i) {
            auto* b = new QPushButton(qs(request.buttons[i]), this);
            // Buttons in a dialog are auto-default at first and would take over as the default
            // when focused; with that off, button 0 stays the default.
            b->setAutoDefault(false);
            if (i == 0) b->setDefault(true);
            connect(b, &QPushButton::clicked, this, [this, i] { answer(int(i)); });
            row->addWidget(b);
        }
        layout->addLayout(row);
    }

    QLineEdit* field() const { return field_; }

    // The window manager ignores a request for a window it has not taken on yet, so an early one
    // waits until the window is first shown on screen.
    void takeFocus() {
        QWindow* handle = windowHandle();
        if (handle != nullptr && handle->isExposed()) {
            askForFocus(*this);
            return;
        }
        focusPending_ = true;
        if (handle != nullptr && !filtering_) {
            handle->installEventFilter(this);
            filtering_ = true;
        }
    }

    // An Expose event can also mean the window is no longer visible, hence the isExposed() test.
    // The flag is cleared so that later exposures do not ask for the focus again.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Expose && focusPending_ && windowHandle() != nullptr &&
            windowHandle()->isExposed()) {
            focusPending_ = false;
            askForFocus(*this);
        }
        return QDialog::eventFilter(watched, e);
    }

    // Once, after the window stopped being the open one, so `done` may ask again at once.
    void finish() {
        if (!done_) return;
        Prompt::Done done = std::move(done_);
        // A moved-from std::function is in an unspecified state; the explicit null makes a second
        // finish() return at its first line.
        done_ = nullptr;
        std::optional<Prompt::Answer> chosen = std::move(chosen_);
        deleteLater();
        done(std::move(chosen));
    }

private:
    // The answer must be stored before accept(), which emits finished at once and so runs finish()
    // before it returns.
    void answer(int button) {
        chosen_ = Prompt::Answer{button, field_->text().toStdString()};
        accept();
    }

    Prompt::Done done_;
    std::optional<Prompt::Answer> chosen_;
    QLineEdit* field_ = nullptr;
    bool focusPending_ = false;
    bool filtering_ = false;
};

// A QPointer turns null by itself when the window is destroyed, so ask() and current() are not
// left with a dangling one.
QPointer<PromptWindow>& open() {
    static QPointer<PromptWindow> w;
    return w;
}

// show() has to come first: it creates the window handle that takeFocus() needs to send its
// request or install the filter.
void bringForward(PromptWindow& w) {
    w.show();
    w.raise();
    w.activateWindow();
    w.takeFocus();
    w.field()->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace

bool Prompt::ask(Request request, Done done) {
    if (PromptWindow* w = open()) {
        bringForward(*w);
        return false;
    }
    auto* w = new PromptWindow(std::move(request), std::move(done));
    open() = w;
    // Escape and the window's close button reject; a button accepts after noting its answer.
    QObject::connect(w, &QDialog::finished, w, [w] {
        if (open() == w) open() = nullptr;
        w->finish();
    });
    bringForward(*w);
    return true;
}

QWidget* Prompt::current() {
    return open().data();
}
