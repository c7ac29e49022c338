/*
 * Watches the downloads and screenshot folders, turns new files into entries of recent_ and island
 * alerts, and adds up partial downloads for one live item. refresh() chooses the folders and
 * records their contents in seen_; a folder event then runs scan(), which compares a new listing
 * with that snapshot and schedules arrived() for what is new. arrived() updates recent_ and ends
 * in suggestPDF() or alert(). recomputeIncoming() rebuilds incoming_ on folder events and from a
 * timer. Callbacks given to the watcher, the scheduler and the timer hold a weak_ptr to alive_, so
 * they do nothing once this object is gone.
 */
#include "capture/Arrivals.h"

#include "base/Text.h"
#include "island/Hub.h"
#include "shell/Fmt.h"
#include "shell/Store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Used in two ways: isPartial() matches a file's own extension, and scan() appends each one to a
// finished name to look for a partial file beside it.
constexpr std::array<std::string_view, 5> partialExtensions{"download", "crdownload", "part", "partial",
                                                            "opdownload"};
constexpr std::array<std::string_view, 5> screenshotExtensions{"png", "jpg", "jpeg", "heic", "tiff"};
constexpr std::array<std::string_view, 7> imageExtensions{"png", "jpg",  "jpeg", "heic",
                                                          "gif", "webp", "tiff"};
// Lower case, because arrived() lower-cases the name before comparing.
constexpr std::array<std::string_view, 3> screenshotPrefixes{"screenshot", "screen shot", "cleanshot"};

template <std::size_t N> bool among(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The folder part is cut off first, so a dot in a folder name doesn't count: "/a.b/file" has no
// extension. Neither has a name whose only dot comes first, such as ".profile"; "x.tar.GZ" gives
// "gz".
std::string lowerExtension(const std::string& name) {
    const auto slash = name.find_last_of('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto dot = last.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return {};
    return base::text::lower(last.substr(dot + 1));
}

std::string lastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

double since(base::WallTime from, base::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

// Decides whether the alert can show the file itself. The list is wider than the one for
// screenshots: a GIF or WebP is an image but never a screenshot.
bool Arrivals::Arrival::isImage() const {
    return among(imageExtensions, lowerExtension(url));
}

std::vector<services::Arrival> Arrivals::recentArrivals() const {
    std::vector<services::Arrival> out;
    out.reserve(recent_.size());
    for (const Arrival& a : recent_)
        out.push_back({a.url, a.at, a.isScreenshot});
    return out;
}

bool Arrivals::isPartial(const std::string& name) {
    return !name.starts_with('.') && among(partialExtensions, lowerExtension(name));
}

Arrivals::Arrivals(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), poll_(deps_.scheduler) {}

Arrivals::~Arrivals() {
    *alive_ = false;
}

std::optional<std::string> Arrivals::screenshotFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty()) {
        const QFileInfo shots(pictures + QStringLiteral("/Screenshots"));
        if (shots.isDir()) return shots.absoluteFilePath().toStdString();
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) return std::nullopt;
    // cleanPath drops a trailing slash, so dir + "/" + name has a single separator and the folder
    // comparisons elsewhere see one spelling.
    return QDir::cleanPath(desktop).toStdString();
}

std::optional<std::string> Arrivals::downloadsFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty()) return std::nullopt;
    return QDir::cleanPath(downloads).toStdString();
}

// Can be called again at will: with an unchanged folder list it returns before touching seen_. A
// new snapshot at that point would swallow files that arrived but were not scanned yet. downloads_
// and shotsDir_ are renewed before that return because arrived() sorts files by them.
void Arrivals::refresh() {
    std::vector<std::string> folders;
    downloads_ = deps_.downloadsFolder ? deps_.downloadsFolder() : std::nullopt;
    shotsDir_ = deps_.screenshotFolder ? deps_.screenshotFolder() : std::nullopt;
    if (deps_.hub.config().arrivals) {
        if (downloads_) folders.push_back(*downloads_);
        // Both settings can name the same folder; it is then watched once.
        if (shotsDir_ && std::find(folders.begin(), folders.end(), *shotsDir_) == folders.end())
            folders.push_back(*shotsDir_);
    }
    if (folders == watching_) return;
    watching_ = folders;
    // A folder without an entry in seen_ makes scan() take its next listing as the starting point,
    // so old snapshots must not stay behind.
    seen_.clear();
    held_.clear();
    if (folders.empty()) {
        deps_.folders.watch({}, {});
        poll_.cancel();
        if (!recent_.empty()) {
            recent_.clear();
            emit recentChanged();
        }
        if (!incoming_.empty()) {
            incoming_.clear();
            emit incomingChanged();
        }
        return;
    }
    // What is there now never counts as new. A folder that cannot be listed yet takes its first
    // good listing as this snapshot.
    for (const auto& dir : folders)
        if (auto names = deps_.folders.names(dir))
            seen_[dir] = std::set<std::string>(names->begin(), names->end());
    // Watching starts after the snapshot. A file that lands in between is missing from seen_, so
    // the next scan still reports it.
    std::weak_ptr<bool> alive = alive_;
    deps_.folders.watch(folders, [this, alive](const std::string& dir) {
        if (!alive.expired()) scan(dir);
    });
}

void Arrivals::scan(const std::string& dir) {
    // A late event from a folder no longer watched must not bring its entry in seen_ back.
    if (std::find(watching_.begin(), watching_.end(), dir) == watching_.end()) return;
    const auto names = deps_.folders.names(dir);
    recomputeIncoming();
    // A failed listing keeps the last snapshot: otherwise everything would arrive again next time.
    if (!names) return;
    const auto previous = seen_.find(dir);
    const bool baseline = previous == seen_.end();
    const std::set<std::string> now(names->begin(), names->end());
    std::set<std::string>& held = held_[dir];
    // A held name that has left the folder is forgotten, so a later file of that name is judged
    // afresh.
    std::erase_if(held, [&](const std::string& n) { return now.count(n) == 0; });
    std::vector<std::string> report;
    if (!baseline) {
        for (const auto& name : *names) {
            const bool known = previous->second.count(name) > 0;
            // Held names are also in seen_, so being known isn't enough to skip them. Example:
            // "a.zip" appears beside "a.zip.part" and is held; when the .part file goes, "a.zip"
            // is known but still held, passes this test and is reported.
            if ((known && held.count(name) == 0) || name.starts_with('.') || isPartial(name)) continue;
            // Firefox keeps an empty file under the final name beside "<name>.part" until the end.
            const bool partialBeside =
                std::any_of(partialExtensions.begin(), partialExtensions.end(),
                            [&](auto ext) { return now.count(name + "." + std::string(ext)) > 0; });
            if (partialBeside) {
                held.insert(name);
                continue;
            }
            held.erase(name);
            report.push_back(name);
        }
    }
    // Replaced only now, because `previous` points at the old set during the comparison.
    seen_[dir] = now;
    std::weak_ptr<bool> alive = alive_;
    // The wait gives short-lived names time to vanish; arrived() checks that the file still
    // exists.
    for (const auto& name : report) {
        const std::string path = dir + "/" + name;
        deps_.scheduler.after(reportDelay, [this, alive, path, dir] {
            if (!alive.expired()) arrived(path, dir);
        });
    }
}

// Builds the whole map afresh and signals only if a path or a size differs. A folder that can't be
// listed contributes nothing this time.
void Arrivals::recomputeIncoming() {
    std::map<std::string, std::int64_t> map;
    for (const auto& dir : watching_) {
        const auto names = deps_.folders.names(dir);
        if (!names) continue;
        for (const auto& name : *names)
            if (isPartial(name)) {
                const std::string path = dir + "/" + name;
                map[path] = deps_.folders.size(path);
            }
    }
    if (map != incoming_) {
        incoming_ = std::move(map);
        emit incomingChanged();
    }
    // The timer follows the map: it starts with the first partial file and stops with the last. A
    // growing file need not cause a folder event, so its size has to be polled. Testing active()
    // keeps frequent scans from restarting the interval.
    if (incoming_.empty()) {
        poll_.cancel();
    } else if (!poll_.active()) {
        std::weak_ptr<bool> alive = alive_;
        poll_.startRepeating(pollInterval, [this, alive] {
            if (!alive.expired()) recomputeIncoming();
        });
    }
}

void Arrivals::arrived(const std::string& path, const std::string& dir) {
    if (!deps_.folders.exists(path)) return;
    const std::string ext = lowerExtension(path);
    const std::string name = base::text::lower(lastComponent(path));
    const bool prefixed = std::any_of(screenshotPrefixes.begin(), screenshotPrefixes.end(),
                                      [&](std::string_view p) { return name.starts_with(p); });
    // An image type is required, plus either the screenshot folder or a known prefix. So
    // "Screenshot 1.png" in Downloads counts as a screenshot, and "photo.png" there is an ordinary
    // download.
    const bool shot = among(screenshotExtensions, ext) && ((shotsDir_ && dir == *shotsDir_) || prefixed);
    // The screenshot folder reports screenshots only.
    if (!shot && !(downloads_ && dir == *downloads_)) return;
    const Arrival arrival{path, deps_.scheduler.now(), shot};
    // A path that arrives again moves to the front instead of being listed twice.
    std::erase_if(recent_, [&](const Arrival& a) { return a.url == path; });
    recent_.insert(recent_.begin(), arrival);
    // Newest come first, so resizing cuts off the oldest.
    if (recent_.size() > recentLimit) recent_.resize(recentLimit);
    emit recentChanged();
    // The PDF offer takes the place of this screenshot's own alert.
    if (shot && suggestPDF()) return;
    alert(arrival);
}

void Arrivals::alert(const Arrival& arrival) {
    const std::string path = arrival.url;
    const bool shot = arrival.isScreenshot;
    // The preview is the file itself if it is an image, else its type icon saved as a PNG, else
    // nothing.
    std::optional<std::string> image;
    if (arrival.isImage()) {
        image = path;
    } else if (auto icon = deps_.icons.fileIcon(path, 64)) {
        const std::string file = deps_.iconFile ? deps_.iconFile() : std::string();
        if (!file.empty() && icon->save(QString::fromStdString(file), "PNG")) image = file;
    }
    const std::string source = shot ? "Screenshot" : "Downloads";
    // The path and source are copied into the action, since the button may be pressed long after
    // this method has returned.
    auto keep = [this, path, source] { deps_.capture.keep({path}, source); };
    std::vector<AlertAction> actions;
    actions.emplace_back("Keep", false, [this, keep] {
        keep();
        deps_.hub.dismissAlert();
    });
    if (shot && deps_.hub.config().intelligent)
        actions.emplace_back("Explain", false, [this, path] {
            deps_.hub.dismissAlert();
            deps_.explainer.explain(path, deps_.pointer ? deps_.pointer() : geo::Point{});
        });
    if (shot || lowerExtension(path) == "pdf") {
        // Reading needs a store item, so the file is kept first and then looked up by path. If it
        // could not be kept, no item matches and nothing is read.
        actions.emplace_back("Read text", true, [this, keep, path] {
            deps_.hub.dismissAlert();
            keep();
            for (const auto& item : deps_.store().items())
                if (item.path == path) {
                    deps_.lens.read(item);
                    return;
                }
        });
    } else {
        actions.emplace_back("Open", true, [this, path] {
            if (deps_.openFile) deps_.openFile(path);
            deps_.hub.dismissAlert();
        });
    }
    deps_.hub.feel(Mood::surprised, 1);
    const std::string detail = shot ? std::string("Screenshot") : Fmt::bytes(deps_.folders.size(path));
    deps_.hub.show(IslandAlert(shot ? "camera.viewfinder" : "arrow.down.circle.fill", deps_.hub.accent(),
                               lastComponent(path), detail + " · drag it into any app", std::move(actions), 6,
                               std::nullopt, image, path, std::nullopt));
}

// Returns true only when an offer was shown. With screenshots at 0, 200 and 500 seconds the third
// triggers it; one at 700 falls within pdfWindow of that offer and gets a normal alert.
bool Arrivals::suggestPDF() {
    if (!deps_.hub.config().suggestions) return false;
    const base::WallTime now = deps_.scheduler.now();
    if (lastPDFOffer_ && since(*lastPDFOffer_, now) <= pdfWindow) return false;
    std::vector<std::string> urls;
    // arrived() has already put the current screenshot in recent_, so it is counted here.
    for (const auto& a : recent_)
        if (a.isScreenshot && since(a.at, now) < pdfWindow) urls.push_back(a.url);
    if (urls.size() < pdfShots) return false;
    lastPDFOffer_ = now;
    // After this the newest is last, which is why urls.back() serves as the preview below.
    std::reverse(urls.begin(), urls.end()); // oldest first
    deps_.hub.feel(Mood::happy);
    std::vector<AlertAction> actions;
    actions.emplace_back("Not now", false, [this] { deps_.hub.dismissAlert(); });
    // Holds its own copy of the paths: recent_ may have changed by the time the button is pressed.
    actions.emplace_back("Make PDF", true, [this, urls] {
        deps_.hub.dismissAlert();
        deps_.lens.makePDF(urls);
    });
    deps_.hub.show(IslandAlert("doc.richtext", deps_.hub.accent(),
                               std::to_string(urls.size()) + " screenshots in a row",
                               "Make them one PDF you can drop into a chat?", std::move(actions), 9,
                               std::nullopt, urls.back(), std::nullopt, std::nullopt));
    return true;
}

// Adds up the sizes from the last recomputeIncoming() without reading the disk.
std::optional<LiveItem> Arrivals::live() const {
    if (incoming_.empty()) return std::nullopt;
    std::int64_t total = 0;
    for (const auto& [path, size] : incoming_)
        total += size;
    return LiveItem("incoming", "arrow.down.circle", deps_.hub.accent(), Fmt::bytes(total), "", std::nullopt,
                    true, LivePriority::incoming);
}
