// Arrivals on real folders: inotify through QFileSystemWatcher, the app's timers in virtual time.
#include "capture/Arrivals.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeIconSource.h"
#include "platform/x11/QtFolders.h"
#include "shell/Store.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <fstream>

namespace {

// One object stands in for all three services and does nothing, because these tests look at
// alerts, the live text and the recent list rather than at what a button does.
struct Quiet final : services::Capture, services::Lens, services::Explainer {
    void captureNow() override {}
    bool accept(const std::vector<std::string>&, const std::string&) override { return false; }
    void keep(const std::vector<std::string>&, const std::string&) override {}
    void open(const CaptureItem&) override {}
    void copy(const CaptureItem&) override {}
    QMimeData* provider(const CaptureItem&) const override { return nullptr; }
    void read(const CaptureItem&) override {}
    void makePDF(const std::vector<CaptureItem>&) override {}
    void makePDF(const std::vector<std::string>&) override {}
    void start() override {}
    void explain(const std::string&, geo::Point) override {}
};

class ArrivalsOnDiskTest : public testing_support::HubFixture {
protected:
    // Declared first: the folder names and the store below are built from its path, and members
    // are initialised in the order they are declared. By the same rule arrivals, declared last, is
    // destroyed before the things it refers to.
    testing_support::ScratchDir scratch;
    std::string downloads = scratch.file("Downloads");
    std::string shots = scratch.file("Screenshots");
    Store store{scratch.path() + "/data", clock};
    platform::QtFolders folders;
    platform::FakeIconSource icons;
    Quiet quiet;
    std::unique_ptr<Arrivals> arrivals;

    void SetUp() override {
        HubFixture::SetUp();
        QDir().mkpath(QString::fromStdString(downloads));
        QDir().mkpath(QString::fromStdString(shots));
        // Written before refresh, so it belongs to the first snapshot and must not be reported.
        write(downloads + "/already.txt");
        arrivals = std::make_unique<Arrivals>(
            Arrivals::Deps{hub(),
                           clock,
                           folders,
                           icons,
                           quiet,
                           quiet,
                           quiet,
                           [this]() -> Store& { return store; },
                           [this] { return std::optional<std::string>(downloads); },
                           [this] { return std::optional<std::string>(shots); },
                           {},
                           {},
                           {}});
        arrivals->refresh();
    }
    // Replaces the content of a file that already exists; the default leaves one byte, so the file
    // is not empty.
    static void write(const std::string& path, const std::string& bytes = "x") {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Lets the desktop's events in, with the app's delays run in virtual time, until `done`
    // holds (false after a generous bound: the events never came).
    bool until(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        // Each pass lets real events in first and then moves the virtual clock by a whole report
        // delay, so a report started by an event of this pass is already due when done is asked.
        // The bound of 10 s is real time.
        while (waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            clock.advance(Arrivals::reportDelay);
            if (done()) return true;
        }
        return false;
    }
    // Copies the title before dismissing, since the alert is gone afterwards, then steps past the
    // pause so that a waiting alert can come up. Gives "" when none is shown.
    std::string title() {
        const std::string t = hub().alert() ? hub().alert()->title : std::string();
        if (hub().alert()) {
            hub().dismissAlert();
            clock.advance(Hub::alertPause + 0.01);
        }
        return t;
    }
};

TEST_F(ArrivalsOnDiskTest, AChromeDownloadTakesItsNameAndArrives) {
    write(downloads + "/report.pdf.crdownload", std::string(3000, 'p'));
    ASSERT_TRUE(until([&] { return !arrivals->incoming().empty(); }));
    EXPECT_EQ(arrivals->live()->text, "3 KB");
    EXPECT_FALSE(hub().alert());
    // The rename happens within one folder: the partial name goes and the final one appears, with
    // no new data written.
    ASSERT_EQ(
        std::rename((downloads + "/report.pdf.crdownload").c_str(), (downloads + "/report.pdf").c_str()), 0);
    ASSERT_TRUE(until([&] { return hub().alert().has_value(); }));
    EXPECT_FALSE(arrivals->live());
    EXPECT_EQ(title(), "report.pdf");
}

TEST_F(ArrivalsOnDiskTest, FirefoxsPlaceholderArrivesWhenItsPartIsRenamedOntoIt) {
    // The empty file has the final name from the start. When the part is later renamed onto it no
    // new name appears, so the arrival has to hang on the part going away.
    write(downloads + "/paper.pdf", "");
    write(downloads + "/paper.pdf.part", std::string(500, 'p'));
    ASSERT_TRUE(until([&] { return !arrivals->incoming().empty(); }));
    // Far longer than the wait an ordinary new file needs, so the placeholder is really being held
    // and not just late.
    clock.advance(5);
    EXPECT_FALSE(hub().alert());
    ASSERT_EQ(std::rename((downloads + "/paper.pdf.part").c_str(), (downloads + "/paper.pdf").c_str()), 0);
    ASSERT_TRUE(until([&] { return hub().alert().has_value(); }));
    EXPECT_EQ(title(), "paper.pdf");
}

TEST_F(ArrivalsOnDiskTest, DotFilesNeverArriveAndOldFilesStayQuiet) {
    write(downloads + "/.hidden-download");
    write(shots + "/.Screenshot 1.png");
    // Its name is in the first snapshot, so new content does not make it new.
    write(downloads + "/already.txt", "changed");
    // Written last and expected to arrive, which gives the test something to wait for: a check for
    // silence alone would also pass if no event had come yet.
    write(downloads + "/marker.txt");
    ASSERT_TRUE(until([&] { return hub().alert().has_value(); }));
    EXPECT_EQ(title(), "marker.txt");
    clock.advance(5);
    EXPECT_EQ(title(), "");
    ASSERT_EQ(arrivals->recent().size(), 1u);
    EXPECT_EQ(arrivals->recent()[0].url, downloads + "/marker.txt");
}

} // namespace
