// The permissions window's content drawn offscreen over the model on a scripted desktop: each
// row's trailing element and border by state, the reopen note, the how-to line, the footer's
// main button and the header following the buddy; the buttons act through the model.
#include "island/HubFixture.h"
#include "platform/fake/FakePermissionProbe.h"
#include "setup/Setup.h"
#include "setup/SetupViewModel.h"
#include "setup/SetupWindow.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>
#include <memory>

// Loads the real SetupView.qml into an offscreen window over a Setup model and its SetupViewModel,
// then inspects the resulting items by object name. Tests script the fake probe, refresh the model
// and settle the layout before reading properties or positions, because items get their geometry
// at polish time. Clicks are sent to the buttons as signals, and their effect is read back from
// the probe, the defaults and the recorded starts. The last test builds the real SetupWindow
// instead. The plugin imports pull the statically linked QML modules into the test program so that
// the view's imports resolve.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_CompanionPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_SetupPlugin)

using platform::FakePermissionProbe;
using Status = platform::PermissionProbe::Status;
using namespace setup;

namespace {

// Depth-first search that starts with the item itself, which must not be null. It follows the
// visual children because delegates made by a repeater need not be QObject children of the item
// they appear in. The first match wins, so names that repeat in each row, such as allowButton,
// have to be searched from that row.
QQuickItem* byName(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* c : item->childItems())
        if (QQuickItem* found = byName(c, name)) return found;
    return nullptr;
}

// Whether the item and every parent up to `top` is visible.
bool shown(QQuickItem* item) {
    // Qt's isVisible() already takes the parents into account. A null item counts as not shown, so
    // a check for false passes for an absent element as well as for a hidden one.
    return item && item->isVisible();
}

class SetupView : public testing_support::HubFixture {
protected:
    FakePermissionProbe probe;
    // Read by the Buddy callback at the time of the call, so a test renames the buddy by assigning
    // here and refreshing the view.
    std::string name = "Miso";
    std::vector<std::vector<std::string>> started;
    int relaunches = 0;
    std::unique_ptr<setup::Setup> model;
    std::unique_ptr<SetupViewModel> view;
    QQmlEngine engine;
    QQuickWindow window;
    // Owned here; the window's content item is merely its visual parent. Being last, it is
    // destroyed before the window, the engine and the view model it is bound to.
    std::unique_ptr<QQuickItem> root;

    void SetUp() override {
        HubFixture::SetUp();
        // The QML types have to be registered before the component below is loaded, or its imports
        // would fail.
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The window factory is left empty: these tests refresh the model directly and do not call
        // show() on it.
        model = std::make_unique<setup::Setup>(
            setup::Setup::Deps{clock,
                               defaults,
                               probe,
                               hub(),
                               fakes.context,
                               {},
                               [](const std::string& n) -> std::optional<std::string> {
                                   // The one program found, so the microphone has a settings page
                                   // to open while speech falls back to the how-to line.
                                   if (n == "pavucontrol") return "/usr/bin/pavucontrol";
                                   return std::nullopt;
                               },
                               [this](const std::vector<std::string>& argv) {
                                   started.push_back(argv);
                                   return true;
                               },
                               [this] { ++relaunches; }});
        view = std::make_unique<SetupViewModel>(
            *model, SetupViewModel::Buddy{[this] { return name; }, [] { return std::string("miso"); }});
        QQmlComponent c(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Setup/SetupView.qml")));
        // The model is passed as an initial property so that it is in place when the bindings are
        // first evaluated.
        root.reset(qobject_cast<QQuickItem*>(c.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(view.get())}})));
        ASSERT_TRUE(root) << c.errorString().toStdString();
        root->setParentItem(window.contentItem());
        // The same size SetupWindow uses; the margin checks in the tests are computed from these
        // numbers.
        window.resize(520, 560);
        window.show();
        settle();
    }
    // Layouts place their items when the window polishes.
    void settle() { ASSERT_TRUE(QQuickTest::qWaitForPolish(&window)); }
    QQuickItem* row(Perm p) {
        return byName(root.get(), QStringLiteral("row_") + QString::fromUtf8(text(p).id.data()));
    }
    QQuickItem* in(QQuickItem* parent, const char* name) { return byName(parent, QString::fromLatin1(name)); }
    // Meant for names that exist: the item found is used without a null check.
    QString textOf(const char* name) { return in(root.get(), name)->property("text").toString(); }
    void click(QQuickItem* pill) {
        // Emits the signal by name and not through a mouse event, so the pill's position and
        // visibility play no part.
        QMetaObject::invokeMethod(pill, "clicked");
        settle();
    }
};

TEST_F(SetupView, EachStateShowsItsOwnTrailingElementAndBorder) {
    // Screen, apps and folders are left at the fake's defaults: access granted, nothing running,
    // and not yet asked. Together the six rows cover all four trailing elements.
    probe.accessibilityValue = Status::authorized;
    probe.micValue = Status::denied;
    probe.speechValue = Status::unavailable;
    model->refresh();
    settle();
    struct Case {
        Perm perm;
        const char* element;
    };
    const Case cases[] = {{Perm::accessibility, "allowedLabel"},
                          {Perm::screen, "allowedLabel"},
                          {Perm::mic, "settingsButton"},
                          {Perm::speech, "laterLabel"},
                          {Perm::apps, "laterLabel"},
                          {Perm::folders, "allowButton"}};
    for (const Case& c : cases) {
        QQuickItem* r = row(c.perm);
        ASSERT_NE(r, nullptr) << text(c.perm).id;
        // All four names are checked in each row, so a second element showing beside the right one
        // fails as well.
        for (const char* e : {"allowedLabel", "allowButton", "settingsButton", "laterLabel"})
            EXPECT_EQ(shown(in(r, e)), std::string(e) == c.element) << text(c.perm).id << " " << e;
        // border is a grouped property, so its object is fetched first and the color read from
        // that.
        const QColor border = r->property("border").value<QObject*>()->property("color").value<QColor>();
        const bool allowed = std::string(c.element) == "allowedLabel";
        QColor green = LookQml().green();
        green.setAlphaF(0.35f);
        EXPECT_EQ(border, allowed ? green : LookQml().line()) << text(c.perm).id;
    }
    // Asking is the highlighted action in a row; the way to the settings is a plain one.
    EXPECT_EQ(in(row(Perm::folders), "allowButton")->property("primary").toBool(), true);
    EXPECT_EQ(in(row(Perm::mic), "settingsButton")->property("primary").toBool(), false);
    // The footer stays in the window above its bottom margin, however tall the rows are.
    QQuickItem* footer = in(root.get(), "footer");
    // The bottom edge may reach 560 - 22 = 538, with half a pixel allowed for rounding.
    EXPECT_LE(footer->mapToItem(root.get(), QPointF(0, footer->height())).y(), 560 - 22 + 0.5);
    // The rows stack in order inside the margins.
    double y = -1;
    for (Perm p : allPerms) {
        // Mapped to the root because the rows sit inside nested items; their own coordinates could
        // not be compared with the window's margins.
        const QRectF r = row(p)->mapRectToItem(root.get(), QRectF(0, 0, row(p)->width(), row(p)->height()));
        // y holds the bottom of the row before, so this rules out overlap as well as a wrong
        // order. Starting at -1 lets a first row at 0 pass.
        EXPECT_GT(r.top(), y);
        EXPECT_DOUBLE_EQ(r.left(), 26);
        EXPECT_DOUBLE_EQ(r.right(), 520 - 26);
        y = r.bottom();
    }
}

TEST_F(SetupView, APermissionWithoutAStateShowsAllowAndTheFooterAsksForEverything) {
    // Nothing refreshed yet: every row has no state.
    for (Perm p : allPerms)
        EXPECT_TRUE(shown(in(row(p), "allowButton"))) << text(p).id;
    EXPECT_EQ(textOf("mainButton"), QStringLiteral("Allow everything"));
    // Looks are held unanswered from here on; the request must still go out on the click.
    probe.holdLooks = true;
    click(in(root.get(), "mainButton"));
    EXPECT_FALSE(probe.requests.empty()); // asked through the model
}

TEST_F(SetupView, ARefusedRowOpensItsSettingsAndChangesNothingElse) {
    probe.micValue = Status::denied;
    model->refresh();
    settle();
    click(in(row(Perm::mic), "settingsButton"));
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"/usr/bin/pavucontrol", "--tab=4"}}));
    // A refused permission is not asked for again: the button goes straight to the settings.
    EXPECT_TRUE(probe.requests.empty());
    EXPECT_FALSE(shown(in(root.get(), "howTo")));
    // Without a page for it, the how-to line shows under the rows.
    probe.speechValue = Status::denied;
    model->refresh();
    settle();
    click(in(row(Perm::speech), "settingsButton"));
    QQuickItem* howTo = in(root.get(), "howTo");
    EXPECT_TRUE(shown(howTo));
    EXPECT_EQ(howTo->property("text").toString(),
              QStringLiteral("Install pocketsphinx-en-us for on-device speech."));
    // Folders is the last row, so being below its bottom edge means being below all the rows.
    EXPECT_GT(howTo->mapToItem(root.get(), QPointF()).y(),
              row(Perm::folders)->mapToItem(root.get(), QPointF(0, row(Perm::folders)->height())).y());
}

TEST_F(SetupView, AllDoneOffersToStartAndFinishesForGood) {
    probe.accessibilityValue = probe.micValue = probe.speechValue = Status::authorized;
    // Without this flag folders would be missing and the button would still read "Allow
    // everything". Screen is granted by default and apps waits as later, which counts as done.
    defaults.setBoolean(setup::Setup::askedFoldersKey, true);
    model->refresh();
    settle();
    EXPECT_EQ(textOf("mainButton"), QStringLiteral("Start using Miso"));
    EXPECT_EQ(textOf("title"), QStringLiteral("Let Miso help"));
    // A rename shows while the window is open.
    name = "Pip";
    // Nothing in the model changed; the view model has to fetch the name again for the texts to
    // follow.
    view->refresh();
    settle();
    EXPECT_EQ(textOf("mainButton"), QStringLiteral("Start using Pip"));
    EXPECT_EQ(textOf("title"), QStringLiteral("Let Pip help"));
    click(in(root.get(), "mainButton"));
    EXPECT_TRUE(defaults.boolean(setup::Setup::doneKey).value_or(false));
    // The same button now finishes instead of asking, so no request may reach the probe.
    EXPECT_TRUE(probe.requests.empty());
}

TEST_F(SetupView, TheReopenNoteShowsOnlyWhileAReopenIsNeeded) {
    probe.screenValue = false;
    model->refresh();
    settle();
    // The item exists while hidden, so the pointer taken here is still good once the note appears.
    QQuickItem* note = in(root.get(), "reopenNote");
    EXPECT_FALSE(shown(note));
    // The first screen request leaves access absent but marked as asked, and that is what makes a
    // reopen necessary.
    click(in(row(Perm::screen), "allowButton"));
    ASSERT_TRUE(shown(note));
    // Showing the note changes the layout, so positions are read after one more polish.
    settle();
    // Under the rows, in view above the footer.
    const double noteTop = note->mapToItem(root.get(), QPointF()).y();
    EXPECT_GT(noteTop,
              row(Perm::folders)->mapToItem(root.get(), QPointF(0, row(Perm::folders)->height())).y());
    // The lower edge must not run under the footer. With the scroller check below, the whole note
    // is inside the visible area without scrolling by hand.
    EXPECT_LE(noteTop + note->height(), in(root.get(), "footer")->mapToItem(root.get(), QPointF()).y());
    QQuickItem* scroller = in(root.get(), "scroller");
    EXPECT_GE(noteTop, scroller->mapToItem(root.get(), QPointF()).y());
    click(in(note, "reopenButton"));
    EXPECT_EQ(relaunches, 1);
}

TEST_F(SetupView, ALongReasonStopsAtTwoLinesAndTheHeaderWrapsWhole) {
    QQuickItem* why = in(row(Perm::accessibility), "rowWhy");
    EXPECT_EQ(why->property("maximumLineCount").toInt(), 2);
    // Each of the 400 letters becomes "why ", which gives 1600 characters with spaces to wrap at,
    // far more than two lines can hold.
    why->setProperty("text",
                     QString(400, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("why ")));
    settle();
    EXPECT_EQ(why->property("lineCount").toInt(), 2);
    EXPECT_TRUE(why->property("truncated").toBool());
    QQuickItem* subtitle = in(root.get(), "subtitle");
    EXPECT_GE(subtitle->property("lineCount").toInt(), 1);
    EXPECT_FALSE(subtitle->property("truncated").toBool());
    // The item must be as tall as its wrapped text, or the header would spill into what follows
    // even though it is not truncated.
    EXPECT_GE(subtitle->height(), subtitle->property("contentHeight").toDouble());
}

TEST_F(SetupView, TheWindowIsFixedAtItsSizeAndClosingOnlyHidesIt) {
    SetupWindow w(*model, SetupViewModel::Buddy{[] { return std::string("Miso"); },
                                                [] { return std::string("miso"); }});
    // Loading from resources is finished once the constructor returns; a QML error would show here
    // and make the checks below meaningless.
    ASSERT_EQ(w.view().status(), QQuickView::Ready);
    w.present();
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(w.view().size(), QSize(520, 560));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(w.view().minimumSize(), w.view().maximumSize());
    EXPECT_EQ(w.view().color(), QColor(Qt::black));
    w.close();
    EXPECT_FALSE(w.visible());
    // Presenting the same object again proves that closing hid the view and did not destroy it.
    w.present();
    EXPECT_TRUE(w.visible());
}

} // namespace
