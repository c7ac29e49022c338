// The question window on an X server of its own under openbox: what it shows, how it answers,
// one at a time, and that it takes the keyboard from the app in front.
#include "shell/Prompt.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Drives the real prompt window under a running openbox and reads the window manager's state over
// a separate xcb connection. SetUp waits until openbox has announced itself; the tests then open a
// prompt, act on its widgets and look at the answers its callback collected. waitFor() keeps the
// Qt event loop running while it polls, because focus and closing arrive as events that a plain
// sleep would leave unhandled.
template <typename Pred> bool waitFor(Pred done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition that came true in the last round of events
    // still counts.
    return done();
}

// Owns the X connection and the openbox process. Callbacks made by ask() append to answers through
// this object, so a prompt must not outlive the fixture.
struct PromptFixture : ::testing::Test {
    xcb_connection_t* x = nullptr;
    QProcess wm;
    std::vector<std::optional<Prompt::Answer>> answers;

    void SetUp() override {
        x = xcb_connect(nullptr, nullptr);
        // xcb_connect returns a connection object even when it fails, so the error state has to be
        // queried.
        ASSERT_FALSE(xcb_connection_has_error(x));
        wm.start("openbox", {"--sm-disable"});
        // Both root properties must be there before a prompt opens; without a window manager
        // nobody would hand it the focus.
        ASSERT_TRUE(waitFor([&] { return window(root(), "_NET_SUPPORTING_WM_CHECK") != 0 && workArea(); }))
            << "openbox did not start";
    }
    void TearDown() override {
        // A failed assertion can leave a prompt open. Closing it calls back into this fixture, so
        // that has to happen while the fixture still exists.
        if (QWidget* w = Prompt::current()) w->close();
        QCoreApplication::processEvents();
        wm.kill();
        wm.waitForFinished(3000);
        xcb_disconnect(x);
    }

    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }
    // Reads one window id from a property of w, or 0 when the property is absent, is not of type
    // WINDOW or the request fails. The length argument 1 counts 32-bit units, hence the check for
    // 4 bytes. The replies are allocated by xcb and freed by the caller; free accepts null.
    xcb_window_t window(xcb_window_t w, const char* name) {
        auto* a = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
        auto* r = xcb_get_property_reply(x, xcb_get_property(x, 0, w, a ? a->atom : 0, XCB_ATOM_WINDOW, 0, 1),
                                         nullptr);
        const xcb_window_t v = r && xcb_get_property_value_length(r) >= 4
                                   ? *static_cast<xcb_window_t*>(xcb_get_property_value(r))
                                   : 0;
        std::free(a);
        std::free(r);
        return v;
    }

    // Asks whether the property exists, whatever it holds: for an absent property the X server
    // replies with type None.
    bool workArea() {
        const char name[] = "_NET_WORKAREA";
        auto* a = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr);
        auto* r = xcb_get_property_reply(
            x, xcb_get_property(x, 0, root(), a ? a->atom : 0, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        const bool ok = r && r->type != XCB_NONE;
        std::free(a);
        std::free(r);
        return ok;
    }

    bool ask(Prompt::Request r) {
        // The return value says whether the prompt was opened; the answer itself arrives later, as
        // an empty optional when the prompt is dismissed.
        return Prompt::ask(std::move(r), [this](std::optional<Prompt::Answer> a) { answers.push_back(a); });
    }
    static Prompt::Request request(std::string title, std::string info, std::string value,
                                   std::vector<std::string> buttons) {
        Prompt::Request r;
        r.title = std::move(title);
        r.info = std::move(info);
        r.value = std::move(value);
        r.buttons = std::move(buttons);
        return r;
    }
    static Prompt::Request freeze() {
        return request("Freeze this desk", "3 apps · 5 windows", "University", {"Freeze", "Cancel"});
    }
    // Like buttons(), this dereferences the current prompt, so one must be open when it is called.
    QLineEdit* field() { return Prompt::current()->findChild<QLineEdit*>(); }
    QList<QPushButton*> buttons() { return Prompt::current()->findChildren<QPushButton*>(); }
};

TEST_F(PromptFixture, ShowsTheCallersTextsAndTakesTheKeyboard) {
    ASSERT_TRUE(ask(freeze()));
    QWidget* w = Prompt::current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->findChild<QLabel*>("title")->text(), "Freeze this desk");
    EXPECT_EQ(w->findChild<QLabel*>("info")->text(), "3 apps · 5 windows");
    // The title is the caller's text, so anything in it that looks like markup has to appear
    // literally.
    EXPECT_EQ(w->findChild<QLabel*>("title")->textFormat(), Qt::PlainText);
    EXPECT_EQ(field()->text(), "University");
    EXPECT_EQ(field()->size(), QSize(260, 24));
    ASSERT_EQ(buttons().size(), 2);
    EXPECT_EQ(buttons()[0]->text(), "Freeze");
    EXPECT_EQ(buttons()[1]->text(), "Cancel");
    EXPECT_TRUE(buttons()[0]->isDefault());
    EXPECT_LT(buttons()[0]->x(), buttons()[1]->x()) << "buttons left to right in the caller's order";

    // The window manager grants the focus some time after the window is shown, so the test polls
    // for it instead of checking once.
    ASSERT_TRUE(waitFor([&] { return window(root(), "_NET_ACTIVE_WINDOW") == xcb_window_t(w->winId()); }))
        << "the window manager gave the prompt the focus: " << window(root(), "_NET_ACTIVE_WINDOW") << " vs "
        << w->winId();
    ASSERT_TRUE(waitFor([&] { return field()->hasFocus(); }));
    EXPECT_EQ(field()->selectedText(), "University") << "typing replaces the suggestion";
    EXPECT_TRUE(answers.empty());
}

TEST_F(PromptFixture, AnswersOnceWithTheButtonAndTheTextAsTyped) {
    struct Case {
        const char* name;
        std::function<void(PromptFixture&)> act;
        // Index of the button expected in the answer; empty when the prompt must end without one.
        std::optional<int> button;
    };
    const std::vector<Case> cases{
        {"first button", [](PromptFixture& f) { f.buttons()[0]->click(); }, 0},
        {"second button", [](PromptFixture& f) { f.buttons()[1]->click(); }, 1},
        {"return presses the default",
         [](PromptFixture& f) {
             // The key goes to the text field, where the focus is in real use, so the case also
             // covers its way from the field to the prompt.
             QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(f.field(), &e);
         },
         0},
        {"escape",
         [](PromptFixture& f) {
             QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(f.field(), &e);
         },
         std::nullopt},
        {"closed by the window manager", [](PromptFixture&) { Prompt::current()->close(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        ASSERT_TRUE(ask(freeze()));
        // The spaces at both ends prove that the text is returned untrimmed.
        field()->setText("  work ");
        c.act(*this);
        ASSERT_TRUE(waitFor([&] { return Prompt::current() == nullptr; }));
        // One more round of events gives a surplus second answer the chance to arrive before they
        // are counted.
        QCoreApplication::processEvents();
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_EQ(answers[0].has_value(), c.button.has_value());
        if (c.button) {
            EXPECT_EQ(answers[0]->button, *c.button);
            EXPECT_EQ(answers[0]->text, "  work ");
        }
    }
}

TEST_F(PromptFixture, OneAtATimeAndTheAnswerMayAskAgain) {
    std::optional<Prompt::Answer> renamed;
    bool reopened = false;
    // This callback opens a prompt while the first is still delivering its answer, so the first
    // must already have given up its place as the current one.
    ASSERT_TRUE(Prompt::ask(freeze(), [&](std::optional<Prompt::Answer>) {
        // The next question opens from the answer of the first.
        reopened = Prompt::ask(request("Rename desk", "", "Work", {"Rename", "Cancel"}),
                               [&](std::optional<Prompt::Answer> a) { renamed = a; });
    }));
    QWidget* first = Prompt::current();
    field()->setText("kept");
    bool raisedAnswered = false;
    // While a prompt is open, a further request returns false and is dropped: its texts do not
    // replace those on screen, and its callback is never run.
    EXPECT_FALSE(Prompt::ask(request("Freeze this desk", "", "Build", {"Freeze", "Cancel"}),
                             [&](std::optional<Prompt::Answer>) { raisedAnswered = true; }));
    EXPECT_EQ(Prompt::current(), first) << "the open one stays";
    EXPECT_EQ(field()->text(), "kept");

    buttons()[0]->click();
    // There is no wait before this check: the answer must be delivered, and the next prompt
    // opened, before click() returns.
    ASSERT_TRUE(reopened);
    ASSERT_NE(Prompt::current(), nullptr);
    EXPECT_EQ(Prompt::current()->findChild<QLabel*>("info"), nullptr)
        << "no informative line when none is given";
    EXPECT_EQ(field()->text(), "Work");
    // buttons() looks up the current prompt afresh, so this presses Rename in the second one.
    buttons()[0]->click();
    ASSERT_TRUE(waitFor([&] { return Prompt::current() == nullptr; }));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->text, "Work");
    EXPECT_FALSE(raisedAnswered) << "a request that only raised the open window never answers";
}

} // namespace
