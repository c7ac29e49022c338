// A real link: the running app on the test's own display and bus, made the tulo:// handler in
// folders of the test's own; `xdg-open tulo://open` starts a second copy, which hands the link
// over, and the island opens.
#include "app/AppDelegate.h"
#include "app/LinkHandler.h"
#include "app/SingleInstance.h"
#include "app/TuloApp.h"
#include "island/Hub.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using testing_support::ScopedEnv;
using testing_support::ScratchDir;

namespace {

// Runs the loop until `done` holds; the limit is a safety net, not a timing check.
bool until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(LinkApp, XdgOpenOfATuloLinkOpensTheIsland) {
    ScratchDir home;
    ScopedEnv config("XDG_CONFIG_HOME", home.file("config"));
    ScopedEnv data("XDG_DATA_HOME", home.file("data"));
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "");

    SingleInstance instance;
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::first);
    TuloApp tulo;
    QObject::connect(&instance, &SingleInstance::urlReceived, &tulo.delegate(), &AppDelegate::openLink);
    tulo.launch(false);

    LinkHandler handler = LinkHandler::forThisProgram(qApp, TULO_BINARY);
    bool ready = false;
    handler.ensure([&] { ready = true; });
    ASSERT_TRUE(until([&] { return ready; }));
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/tulo")});
    ASSERT_TRUE(query.waitForFinished(10000));
    EXPECT_EQ(query.readAllStandardOutput().trimmed(), QByteArray("com.dorvent.tulo.desktop"));

    ASSERT_EQ(tulo.hub().phase(), Phase::compact);
    QProcess open;
    open.start(QStringLiteral("xdg-open"), {QStringLiteral("tulo://open")});
    EXPECT_TRUE(until([&] { return tulo.hub().phase() == Phase::open; }));
    open.waitForFinished(10000);
    EXPECT_EQ(open.exitCode(), 0) << open.readAllStandardError().toStdString();
}

} // namespace
