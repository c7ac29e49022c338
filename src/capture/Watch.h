#pragma once
// Command-line jobs: the `tulo` companion reports a command's start and end, or a plain
// notification, through the job routes; the island shows a live timer while commands run and an
// alert when one ends, with a "Jump back" button to the terminal. Reports come from any local
// program, so every text is bounded plain text, a sound is only ever a name of the sound table,
// an app is only activated when it already runs, and nothing is ever run. Main thread only.
#include "base/Scheduler.h"
#include "island/IslandRecords.h"
#include "island/services/CaptureServices.h"

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Hub;

class Watch final : public QObject, public services::Watch {
    Q_OBJECT
public:
    struct Job {
        std::string id;
        std::string name;
        base::WallTime started;
        std::optional<std::string> app;
        std::optional<base::WallTime> ended;
        std::optional<int> code;

        bool operator==(const Job&) const = default;
    };

    static constexpr std::size_t doneLimit = 6;
    static constexpr std::size_t runningLimit = 100; // the oldest start is dropped past this
    static constexpr std::size_t nameLimit = 200;    // user-perceived characters: names, titles, apps, ids
    static constexpr std::size_t bodyLimit = 1000;

    struct Deps {
        Hub& hub; // not used before the first report
        const base::Clock& clock;
        // Brings the first running app with that identifier forward; does nothing when none runs.
        std::function<void(const std::string& bundleID)> activate;
        std::function<std::string()> newId; // empty: a new upper-case UUID
    };
    explicit Watch(Deps deps, QObject* parent = nullptr);

    void handle(const std::string& url) override;
    std::optional<LiveItem> live() const override;

    const std::vector<Job>& running() const { return running_; }
    const std::vector<Job>& done() const { return done_; }

    // The app identifier of a terminal program's name (TERM_PROGRAM, or a dotted id as sent).
    static std::optional<std::string> bundle(const std::optional<std::string>& termProgram);
    // The shell line that links the companion into ~/.local/bin and puts that folder on PATH in
    // the start-up file (a path under the home, "~/.bashrc" say) of the user's login shell.
    static std::string installLine(const std::string& companionPath, const std::string& startupFile);
    // The same for this user: the companion beside the app, the login shell's start-up file.
    static std::string installLine();
    // "~/.bashrc" for bash, "~/.zshrc" for zsh, "~/.profile" for any other shell path.
    static std::string startupFile(const std::string& loginShell);

signals:
    void runningChanged();
    void doneChanged();

private:
    void finished(const Job& job);
    std::vector<AlertAction> jumpAction(const std::optional<std::string>& app);
    void pushDone(Job job);
    std::string freshId() const;

    Deps deps_;
    std::vector<Job> running_;
    std::vector<Job> done_;
};
