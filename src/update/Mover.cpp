/*
 * Decides whether the running copy sits in a download or temp folder, offers to move it and
 * carries the move out. offer() asks needsMove() and shows an alert whose button calls move();
 * move() hands transfer() to the work function in Deps, and the outcome returns to the main thread
 * through a queued call. From there control passes to settle and then relaunch, or to failed(),
 * which logs the reason and shows a fixed text. The worker touches no member of Mover, so moving_
 * needs no lock.
 */
#include "update/Mover.h"

#include "base/Log.h"
#include "island/Hub.h"
#include "shell/style/Look.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace update {

namespace {

// Trailing slashes have to go because fs::path yields an empty last component for them: "/a/b/"
// would end in "" and then fail to match "/a/b/c" in inside(). A lone "/" is kept.
std::string normal(const std::string& path) {
    std::string s = fs::path(path).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// The path with links and "..", resolved as far as it exists; empty stays empty.
std::string resolved(const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    // weakly_canonical resolves the part that exists and keeps the rest by name, so a folder not
    // made yet still gives a usable path. On an error the path is only tidied as text.
    const fs::path p = fs::weakly_canonical(path, ec);
    return normal(ec ? path : p.string());
}

} // namespace

// Walks both paths together and fails at the first component of the folder that the path lacks or
// has differently. "/a/bc" is therefore not inside "/a/b", which a plain prefix test would accept.
// An empty folder contains nothing, so an unset place never matches.
bool inside(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return false;
    const fs::path p(normal(path)), f(normal(folder));
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi)
        if (pi == p.end() || *pi != *fi) return false;
    return true;
}

std::string moveDestination(const std::string& home) {
    return normal(home + "/.local/opt/tulo");
}

bool runsFromDownload(const std::string& root, const MovePlaces& places) {
    if (root.empty()) return false;
    // This comes before the folder tests: with the home /tmp/h, the moved copy at
    // /tmp/h/.local/opt/tulo lies inside /tmp and would otherwise be offered the move again.
    if (!places.home.empty() && normal(root) == moveDestination(places.home)) return false;
    const bool downloads =
        !places.downloads.empty() && (places.home.empty() || normal(places.downloads) != normal(places.home));
    return (downloads && inside(root, places.downloads)) || inside(root, places.tmp) || inside(root, "/tmp");
}

std::optional<std::string> installFolder(const std::string& program) {
    std::error_code ec;
    // Links are followed first, so a program started through a link elsewhere is still traced to
    // its real folder.
    const fs::path exe = fs::canonical(program, ec);
    if (ec || exe.filename() != "tulo" || exe.parent_path().filename() != "bin") return std::nullopt;
    const fs::path root = exe.parent_path().parent_path();
    if (!fs::is_regular_file(root / "share/tulo/BUILD", ec)) return std::nullopt;
    return root.string();
}

MoveOutcome transfer(const std::string& from, const std::string& to) {
    MoveOutcome out;
    std::error_code ec;
    const fs::path dest(to);
    fs::create_directories(dest.parent_path(), ec);
    if (ec) return {false, "cannot make " + dest.parent_path().string() + ": " + ec.message(), {}};
    // The staging folder sits beside the destination, so the final rename stays on one file system.
    std::string staging = dest.parent_path().string();
    staging += "/.";
    staging += dest.filename().string();
    staging += ".staging-XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so from here on staging holds the
    // real folder name.
    if (::mkdtemp(staging.data()) == nullptr) return {false, "cannot make a staging folder", {}};
    const auto drop = [&staging] {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
    };
    // Links are copied as links; without that option their targets would be copied in their place.
    fs::copy(from, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        drop();
        return {false, "the copy failed: " + ec.message(), {}};
    }
    // mkdtemp makes the folder with mode 0700 and copying into an existing folder leaves that as
    // it is, so the mode of the source folder is set here.
    fs::permissions(staging, fs::status(from, ec).permissions(), ec);
    // The link itself is looked at, not its target, so a dangling link at the destination also
    // counts as an old copy and is cleared away.
    if (fs::symlink_status(dest, ec).type() != fs::file_type::not_found) {
        QString trashed;
        if (!QFile::moveToTrash(QString::fromStdString(to), &trashed)) {
            drop();
            return {false, "the old copy could not go to the Trash", {}};
        }
        out.trashed = trashed.toStdString();
    }
    if (std::rename(staging.c_str(), to.c_str()) != 0) {
        // Put the old copy back where it was.
        if (!out.trashed.empty()) std::rename(out.trashed.c_str(), to.c_str());
        drop();
        return {false, "the copy could not be renamed into place", {}};
    }
    out.ok = true;
    return out;
}

Mover::Mover(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {}

bool Mover::needsMove() const {
    const std::optional<std::string> root = installFolder(d_.program);
    if (!root) return false;
    // installFolder() answers a path with links resolved, so the places must be resolved too;
    // otherwise a Download folder reached through a link would not compare equal.
    const MovePlaces places{resolved(d_.places.home), resolved(d_.places.downloads), resolved(d_.places.tmp)};
    return runsFromDownload(*root, places);
}

void Mover::offer() {
    if (!needsMove()) return;
    d_.hub.show(IslandAlert(
        "arrow.down.app", d_.hub.accent(), offerTitle, offerDetail,
        {AlertAction("Not now", [this] { d_.hub.dismissAlert(); }), AlertAction("Move", true,
                                                                                [this] {
                                                                                    d_.hub.dismissAlert();
                                                                                    move();
                                                                                })},
        30));
}

void Mover::failed(const std::string& reason) {
    base::log("move: " + reason);
    d_.hub.say(failedTitle, failedDetail, "exclamationmark.triangle", Look::red(), 6);
}

void Mover::move() {
    if (moving_) return; // one move at a time
    const std::optional<std::string> root = installFolder(d_.program);
    if (!root) {
        failed("this copy has no install folder");
        return;
    }
    // Set before the work is handed over and cleared only when the move fails. After a success it
    // stays set while the desktop is being told, so a second press cannot start another copy.
    moving_ = true;
    const std::string to = moveDestination(d_.places.home);
    QPointer<Mover> self(this);
    const auto arrived = [self, to](MoveOutcome outcome) {
        if (!self) return;
        if (!outcome.ok) {
            self->moving_ = false;
            self->failed(outcome.reason);
            return;
        }
        base::log(outcome.trashed.empty()
                      ? "move: moved to " + to
                      : "move: moved to " + to + "; the old copy is in " + outcome.trashed);
        const std::string program = to + "/bin/tulo";
        // Telling the desktop is optional. When settle is given, the relaunch waits for its done
        // callback, because relaunching quits this program and would cut short work still under
        // way.
        if (!self->d_.settle) {
            if (self->d_.relaunch) self->d_.relaunch(program);
            return;
        }
        // The callback may come late, so it checks the mover again rather than rely on the check
        // above.
        self->d_.settle(program, [self, program] {
            if (self && self->d_.relaunch) self->d_.relaunch(program);
        });
    };
    // The paths are captured by value, so the copy does not depend on the mover staying alive.
    d_.work([self, from = *root, to, arrived] {
        MoveOutcome outcome = transfer(from, to);
        // Posted to the application, not to the mover, which may go while this runs: `arrived`
        // checks it on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [arrived, outcome] { arrived(outcome); }, Qt::QueuedConnection);
    });
}

} // namespace update
