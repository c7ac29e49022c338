// A desk frozen and brought back on a real X server under openbox: three stand-in apps whose
// desktop entries start the same client, frames read from the window manager, one window moved
// and one app closed, then the resume starts the closed one from its entry, puts every window
// back, and iconifies the app that is not on the desk; a recipe starts the app named Notes.
#include "automation/AppTable.h"
#include "automation/Desks.h"
#include "automation/RecipeRunner.h"
#include "island/HubFixture.h"
#include "platform/x11/QtScreens.h"
#include "platform/x11/XcbApps.h"
#include "shell/Store.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <xcb/xcb.h>

namespace {

using V = std::vector<std::string>;

// Runs the Qt event loop in slices of up to 20 ms until the predicate holds or ms have passed, so
// process output is served during the wait. The predicate is asked once more at the end, so it
// must bear being called again after it has succeeded.
template <typename Pred> bool waitFor(Pred done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A client process whose window id is read from a line of its output that starts with "window ".
// The id stays 0 when none comes within ten seconds, which start() takes as a failed attempt. The
// destructor kills the client, so dropping a Probe is how the tests close an app.
struct Probe {
    QProcess p;
    std::uint32_t window = 0;
    Probe(const QString& cls, const QString& title) {
        p.start(TULO_KEY_PROBE, {"probe", cls, title});
        waitFor([&] {
            if (p.canReadLine()) {
                const QString line = QString::fromUtf8(p.readLine()).trimmed();
                if (line.startsWith("window ")) window = line.mid(7).toUInt();
            }
            return window != 0;
        });
    }
    ~Probe() {
        p.kill();
        p.waitForFinished(3000);
    }
};

struct DeskDesktop : testing_support::HubFixture {
    testing_support::ScratchDir data;
    std::unique_ptr<testing_support::ScopedEnv> dataDirs, dataHome;
    QProcess wm;
    xcb_connection_t* x = nullptr;
    std::unique_ptr<platform::XcbApps> apps;
    platform::QtScreens screens;
    std::unique_ptr<Store> store;
    std::unique_ptr<automation::Desks> desks;
    std::set<std::uint32_t> ownProbes;

    void SetUp() override {
        HubFixture::SetUp();
        std::system(("mkdir -p " + data.file("apps/applications")).c_str());
        const std::string probe = TULO_KEY_PROBE;
        // The file name without .desktop is the id the app is later seen under, and StartupWMClass
        // ties a live window to it: class TuloMail is read as tulomail, named Mail Probe. Exec
        // carries the same class and title, so a start from the entry brings up the window the
        // desk remembers. The title is quoted because "Notes doc" has a space.
        auto entry = [&](const std::string& id, const std::string& name, const std::string& cls,
                         const std::string& title) {
            testing_support::writeAll(data.file("apps/applications/" + id + ".desktop"),
                                      "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + probe +
                                          " probe " + cls + " \"" + title + "\"\nStartupWMClass=" + cls +
                                          "\n");
        };
        entry("tulonotes", "Notes", "TuloNotes", "Notes doc");
        entry("tulomail", "Mail Probe", "TuloMail", "Inbox");
        entry("tulodraw", "Draw Probe", "TuloDraw", "Sketch");
        x = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
        wm.start("openbox", {"--sm-disable"});
        // Both properties are set by the window manager once it runs; without this wait the first
        // probes could map before anything manages them.
        ASSERT_TRUE(waitFor([&] {
            return hasProperty(root(), "_NET_SUPPORTING_WM_CHECK") && hasProperty(root(), "_NET_WORKAREA");
        })) << "openbox did not start";
        // The home folder is one this test does not create, so entries installed on the machine
        // stay out and the three above are what can be found. Both variables are set before
        // XcbApps is built.
        dataDirs = std::make_unique<testing_support::ScopedEnv>("XDG_DATA_DIRS", data.file("apps"));
        dataHome = std::make_unique<testing_support::ScopedEnv>("XDG_DATA_HOME", data.file("none"));
        apps = std::make_unique<platform::XcbApps>(automation::appTable(), nullptr, "com.dorvent.tulo");
        store = std::make_unique<Store>(data.file("store"), clock);
        // The tab reader answers at once with an empty list, which is where the "0 tabs" of the
        // resume report comes from. The access check says yes, so windows are read and placed.
        desks = std::make_unique<automation::Desks>(
            automation::Desks::Deps{*apps,
                                    screens,
                                    sounds,
                                    clock,
                                    hub(),
                                    [this]() -> Store& { return *store; },
                                    [](std::function<void(std::vector<TabRecord>)> done) { done({}); },
                                    {},
                                    [] { return true; },
                                    {},
                                    "com.dorvent.tulo",
                                    [](Prompt::Request, Prompt::Done done) {
                                        done(Prompt::Answer{0, "Probe desk"});
                                        return true;
                                    },
                                    {},
                                    {}});
    }
    // Runs even when an assert stopped SetUp, so apps may still be null. Windows of the Probes are
    // skipped, as their destructors end those clients. A window without _NET_WM_PID reads as 0 and
    // must be left out: kill(0) would signal the test's own process group.
    void TearDown() override {
        // The clients the resume and the recipe started, ended by their process ids.
        if (apps)
            for (const auto& a : apps->runningApps())
                for (const auto& w : a.windows)
                    if (!ownProbes.count(w.id))
                        if (const auto pid = cardinal(w.id, "_NET_WM_PID"); pid > 0)
                            ::kill(pid_t(pid), SIGTERM);
        // desks was built on *apps and has to go before it. The connection x is closed last
        // because cardinal() above still reads through it.
        desks.reset();
        apps.reset();
        wm.kill();
        wm.waitForFinished(3000);
        if (x) xcb_disconnect(x);
    }

    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }
    // Creates the atom if the server does not know it yet; 0 means the request failed. The reply
    // belongs to the caller, who frees it.
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    bool hasProperty(xcb_window_t w, const char* name) {
        auto* r = xcb_get_property_reply(
            x, xcb_get_property(x, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        const bool ok = r && r->type != XCB_NONE;
        std::free(r);
        return ok;
    }
    // Reads the first 32 bits of a property. A missing one, or one shorter than four bytes, gives
    // 0, so callers cannot tell it from a stored zero.
    std::uint32_t cardinal(xcb_window_t w, const char* name) {
        auto* r = xcb_get_property_reply(
            x, xcb_get_property(x, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        const std::uint32_t v = r && xcb_get_property_value_length(r) >= 4
                                    ? *static_cast<std::uint32_t*>(xcb_get_property_value(r))
                                    : 0;
        std::free(r);
        return v;
    }
    // 3 is IconicState in WM_STATE; a window that nothing manages has no such property, reads as 0
    // and counts as not iconic.
    bool iconic(xcb_window_t w) { return cardinal(w, "WM_STATE") == 3; }
    // WM_STATE is written by the window manager when it takes a window on, so its presence is the
    // sign of success. A failed attempt's Probe is destroyed before the next one starts, so its
    // client does not linger beside the new one. After three failures the test is marked failed
    // and null is returned; callers must assert on it.
    std::unique_ptr<Probe> start(const char* cls, const char* title) {
        // Right after its start, openbox now and then leaves a new window alone: such a probe is
        // started again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto p = std::make_unique<Probe>(cls, title);
            if (p->window != 0 && waitFor([&] { return hasProperty(p->window, "WM_STATE"); }, 3000)) {
                ownProbes.insert(p->window);
                return p;
            }
        }
        ADD_FAILURE() << cls << " was never managed";
        return nullptr;
    }
    std::optional<geo::Rect> frameOf(const std::string& bundleID) {
        const auto list = apps->windows(bundleID);
        if (list.empty()) return std::nullopt;
        return list.front().frame;
    }
    // Allows a difference of one per value: a saved x of 600 matches 601 but not 602.
    static bool near(const geo::Rect& a, const WindowRecord& b) {
        return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && std::abs(a.width - b.w) <= 1 &&
               std::abs(a.height - b.h) <= 1;
    }
};

TEST_F(DeskDesktop, FrozenDeskComesBackWithItsWindowsWhereTheyWere) {
    auto notes = start("TuloNotes", "Notes doc");
    auto mail = start("TuloMail", "Inbox");
    auto draw = start("TuloDraw", "Sketch");
    ASSERT_TRUE(notes && mail && draw);
    // Each somewhere of its own, as a user leaves them.
    ASSERT_TRUE(apps->place(notes->window, {40, 60, 420, 300}));
    ASSERT_TRUE(apps->place(mail->window, {600, 120, 500, 380}));
    ASSERT_TRUE(apps->place(draw->window, {300, 500, 640, 360}));
    // A window manager carries out a move in its own time; a freeze right after place() could
    // record the old frame.
    ASSERT_TRUE(waitFor([&] {
        const auto f = frameOf("tulomail");
        return f && std::abs(f->x - 600) <= 1 && std::abs(f->width - 500) <= 1;
    })) << "the window manager moved the window to the outer frame asked for";

    desks->freeze("Probe desk", std::nullopt);
    ASSERT_EQ(store->workspaces().size(), 1u);
    const Workspace desk = store->workspaces().front();
    V ids;
    for (const AppRecord& a : desk.apps)
        ids.push_back(a.bundleID);
    EXPECT_EQ(ids, (V{"tulonotes", "tulomail", "tulodraw"})) << "in the window manager's order";
    ASSERT_EQ(desk.apps[1].windows.size(), 1u);
    EXPECT_EQ(desk.apps[1].name, "Mail Probe");
    EXPECT_EQ(desk.apps[1].windows[0].title, "Inbox");
    EXPECT_TRUE(near({600, 120, 500, 380}, desk.apps[1].windows[0]));
    const std::string file = testing_support::readAll(store->filePath());
    EXPECT_NE(file.find("\"Inbox\""), std::string::npos);
    EXPECT_NE(file.find("\"tulodraw\""), std::string::npos);
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Froze Probe desk");
    EXPECT_EQ(hub().alert()->detail, "3 apps · 3 windows");
    hub().dismissAlert();

    // Moved, closed, and another app opened meanwhile.
    ASSERT_TRUE(apps->place(mail->window, {900, 400, 700, 500}));
    notes.reset();
    // The resume must find the app gone, or it would have no reason to start it from its entry.
    ASSERT_TRUE(waitFor([&] { return !apps->isRunning("tulonotes"); }));
    // This class has no desktop entry and is not in the desk, which makes it the one window to be
    // iconified.
    auto other = start("OtherProbe", "Elsewhere");
    ASSERT_TRUE(other);

    // nullopt leaves hiding to the setting; false asks for the report at the end.
    desks->restore(desk, std::nullopt, false);
    ASSERT_TRUE(waitFor([&] { return iconic(other->window); })) << "the app not on the desk is iconified";
    EXPECT_FALSE(iconic(mail->window));
    ASSERT_TRUE(waitFor([&] { return apps->isRunning("tulonotes"); }))
        << "the closed app starts from its entry";
    const auto relaunched = apps->windows("tulonotes");
    ASSERT_EQ(relaunched.size(), 1u);
    EXPECT_EQ(relaunched[0].title, "Notes doc");
    // Placing happens at the clock step below, so the new window has to be managed by then for its
    // move to be carried out.
    ASSERT_TRUE(waitFor([&] { return hasProperty(relaunched[0].id, "WM_STATE"); }));

    // The fixture's clock is virtual: real time spent in waitFor does not bring the placing on,
    // this step does.
    clock.advance(automation::Desks::placeDelay);
    for (const AppRecord& saved : desk.apps) {
        ASSERT_EQ(saved.windows.size(), 1u);
        EXPECT_TRUE(waitFor([&] {
            const auto f = frameOf(saved.bundleID);
            return f && near(*f, saved.windows[0]);
        })) << saved.bundleID
            << " is back at its frame";
    }
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Probe desk is back");
    EXPECT_EQ(hub().alert()->detail, "3 apps · 0 tabs · 3 windows in place");
}

TEST_F(DeskDesktop, ARecipeStartsTheAppNamedNotes) {
    base::ManualScheduler unused;
    automation::RecipeRunner runner{automation::RecipeRunner::Deps{hub(),
                                                                   *apps,
                                                                   [this]() -> Store& { return *store; },
                                                                   fakes.desks,
                                                                   fakes.keys,
                                                                   fakes.focus,
                                                                   fakes.onAir,
                                                                   fakes.awake,
                                                                   {},
                                                                   "com.dorvent.tulo"}};
    // The step's value matches the entry's Name, not its id tulonotes. The app list is the real
    // one here, while desks, keys and the other services are fakes. The client started is not
    // among ownProbes, so TearDown ends it.
    runner.run(Recipe{"r", "Notes", "note.text", {{"app", "Notes"}}});
    ASSERT_TRUE(waitFor([&] { return apps->isRunning("tulonotes"); }));
    EXPECT_EQ(apps->windows("tulonotes").front().title, "Notes doc");
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->detail, "Notes");
}

} // namespace
