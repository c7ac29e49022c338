#pragma once
// Moves a copy started from the download into the user's own programs folder, ~/.local/opt/tulo.
// A copy runs from an install folder (<root>/bin/tulo beside <root>/share/tulo/BUILD); one that
// lies in the Download folder or a temp folder offers, at the greeting, to move itself. The move
// copies the folder into a staging folder beside the destination on a worker, and only then sends
// an old copy there to the Trash and renames the staging folder in, so a failed copy leaves the
// old install as it was. The desktop then learns the moved copy (its visible entry, the tulo://
// handler, the login entry when there is one), the moved copy starts and this one quits.
// One copy runs per user, so no copy at the destination can be running while we move.
#include <QObject>
#include <functional>
#include <optional>
#include <string>

class Hub;

namespace update {

// The folders the move looks at.
struct MovePlaces {
    std::string home;      // the destination is <home>/.local/opt/tulo
    std::string downloads; // the XDG Download folder; empty when there is none
    std::string tmp;       // $TMPDIR; empty when unset (/tmp counts in any case)
};

// ---- rules (no file access) ----

// Whether `path` is `folder` itself or lies below it, by whole path components.
bool inside(const std::string& path, const std::string& folder);
// <home>/.local/opt/tulo.
std::string moveDestination(const std::string& home);
// Whether the install folder `root` runs from the download: inside the Download folder, $TMPDIR or
// /tmp, and not the destination itself (a home under /tmp must not ask again after the move). A
// Download folder that is the home folder itself (how an unset one is often written) counts as none.
// Paths are compared as given: resolve them first.
bool runsFromDownload(const std::string& root, const MovePlaces& places);

// ---- file work (blocking) ----

// The install folder of the program at `program`, resolved: <root>/bin/tulo with
// <root>/share/tulo/BUILD beside it. None for a build tree or anything else.
std::optional<std::string> installFolder(const std::string& program);

struct MoveOutcome {
    bool ok = false;
    std::string reason;  // why not, for the log
    std::string trashed; // where the old copy went, when there was one
};

// Copies the folder `from` into a fresh staging folder beside `to` (folders, files and symbolic
// links, with their modes), then moves an old `to` to the Trash and renames the staging folder
// to `to`. On failure `to` is as it was and nothing staged is left behind.
MoveOutcome transfer(const std::string& from, const std::string& to);

class Mover final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* offerTitle = "Move Tulo to Applications?";
    static constexpr const char* offerDetail =
        "It's running from the download. One tap and it lives in Applications.";
    static constexpr const char* failedTitle = "Couldn't move it";
    static constexpr const char* failedDetail = "Drag Tulo from the download window onto Applications.";

    struct Deps {
        Hub& hub;
        std::string program; // the running program's path
        MovePlaces places;
        // Tells the desktop about the moved program at `program`; `done` once nothing more is
        // under way.
        std::function<void(const std::string& program, std::function<void()> done)> settle;
        // Starts the moved program with --relaunched and quits this one.
        std::function<void(const std::string& program)> relaunch;
        // Runs blocking work off the main thread.
        std::function<void(std::function<void()>)> work;
    };

    explicit Mover(Deps deps, QObject* parent = nullptr);

    // Worked out on every read.
    bool needsMove() const;
    // Shows the offer when a move is needed.
    void offer();
    // Moves, starts the moved copy and quits; on failure says so and keeps running here.
    void move();
    bool moving() const { return moving_; }

private:
    void failed(const std::string& reason);

    Deps d_;
    bool moving_ = false;
};

} // namespace update
