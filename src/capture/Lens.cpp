/*
 * Turns kept files into text or a joined PDF without blocking the main thread. A request begins on
 * the main thread, where the hub, store and clock are used, and passes through the background hook
 * to a worker that decodes, recognises or writes. The answer returns through the toMain hook.
 * Worker code runs between enter and leave on a shared flight record, so the destructor can wait
 * for running work and turn late work away, while alive_ covers answers still queued. A PDF is
 * finished under a temporary name before it gets its real one.
 */
#include "capture/Lens.h"

#include "base/Text.h"
#include "island/Hub.h"
#include "shell/IsoDate.h"
#include "shell/Store.h"
#include "shell/style/Look.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The allocation limit has to be set before read(), since it stops a small file that declares huge
// dimensions. Auto-transform applies the orientation stored in the file, so a photo taken sideways
// reaches recognition and the PDF upright.
std::optional<QImage> loadImage(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAllocationLimit(Lens::imageLimitMB);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

// The picture's own resolution, or 0 when its file gives none: Qt then fills in the screen's
// default, which says nothing about the picture and differs from one machine to the next.
int dpiOf(const QImage& image) {
    // An image with no file behind it shows which value Qt fills in by default.
    static const int unknown = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    const int dpm = image.dotsPerMeterX();
    // Dots per metre become rounded dots per inch: 11811 * 0.0254 + 0.5 is about 300.499, cut to
    // 300.
    return dpm > 0 && dpm != unknown ? static_cast<int>(dpm * 0.0254 + 0.5) : 0;
}

// Testing alive and raising the count under one lock leaves no gap in which the destructor could
// see zero running while work is about to start. A true result must be paired with one leave(). It
// is a template because Lens::Flight is private and cannot be named here.
template <class Flight> bool enter(Flight& f) {
    std::lock_guard lock(f.mutex);
    if (!f.alive) return false;
    ++f.running;
    return true;
}

// After this call the lens may be destroyed at once, so the worker must not touch it again. The
// flight itself survives through the worker's own shared pointer.
template <class Flight> void leave(Flight& f) {
    std::lock_guard lock(f.mutex);
    --f.running;
    f.idle.notify_all();
}

// Gives "/x" for "/x/a.png", "/" for "/a.png" and "." for "a.png". The root needs its own case
// because cutting at position 0 would leave an empty string.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
                                      : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

// A new, private, empty file in `dir` for the PDF to be written into.
std::optional<std::string> tempIn(const std::string& dir) {
    // mkstemp overwrites the six X characters in this buffer with the name it chose. The
    // descriptor is closed at once because the PDF writer opens the file by path; removing the
    // file is then up to the caller.
    std::string temp = dir + "/.tulo-pdf-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return temp;
}

} // namespace

Lens::Lens(Deps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {}

// Clearing alive under the lock refuses work that has not entered yet. The wait releases the mutex
// while it sleeps, so running workers can get into leave(). Answers already queued for the main
// thread find their weak pointer expired once the members are gone.
Lens::~Lens() {
    std::unique_lock lock(flight_->mutex);
    flight_->alive = false;
    flight_->idle.wait(lock, [this] { return flight_->running == 0; });
    *alive_ = false;
}

std::string Lens::freshId() const {
    if (deps_.newId) return deps_.newId();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

void Lens::read(const CaptureItem& item) {
    if (!item.fileURL() || !item.path) return;
    if (deps_.hub.sheet().empty()) deps_.hub.setSheet({item.id});
    deps_.hub.setLensText(std::nullopt);
    deps_.hub.setLensBusy(true);
    deps_.hub.open(true, Tab::tray);

    // Reading A gets 1 and reading B gets 2; when A's answer arrives, 1 no longer equals reading_
    // and it is dropped. The counter needs no lock because it is raised and compared on the main
    // thread only.
    const std::uint64_t mine = ++reading_;
    const bool pdf = item.isPDF();
    // The worker gets copies, since the item is a reference that may not outlive this call.
    const std::string path = *item.path;
    std::weak_ptr<bool> alive = alive_;
    deps_.background([this, alive, flight = flight_, mine, pdf, path] {
        if (!enter(*flight)) return;
        auto text = pdf ? pdfText(path) : ocr(path);
        deps_.toMain([this, alive, mine, text = std::move(text)] {
            // Only the newest reading speaks; an older one ending first leaves it busy.
            if (alive.expired() || mine != reading_) return;
            deps_.hub.setLensBusy(false);
            // A failed reading and one that gives only white space both end as the noText message.
            const std::string trimmed =
                base::text::trim(text.value_or(""), base::text::Space::whitespaceAndNewlines);
            deps_.hub.setLensText(trimmed.empty() ? std::string(noText) : trimmed);
        });
        // Leaving comes last because toMain is reached through deps_, which belongs to the lens.
        leave(*flight);
    });
}

std::optional<std::string> Lens::pdfText(const std::string& path) const {
    // No result at all ends the reading here; only a blank result goes on to recognition. The
    // trimmed copy serves just for that test, and the text returned is repaired to valid UTF-8
    // before it is cut by graphemes.
    const auto text = deps_.pdf.text(path, pdfTextLimit);
    if (!text) return std::nullopt;
    if (!base::text::trim(*text, base::text::Space::whitespaceAndNewlines).empty())
        return base::text::graphemePrefix(base::text::sanitizeUtf8(*text), pdfTextLimit);
    // No text layer: a scan. Its first page alone is recognised, in memory.
    const auto page = deps_.pdf.firstPage(path, QSizeF(1600, 2000));
    if (!page) return std::nullopt;
    return deps_.recognizer.recognize(*page, dpiOf(*page));
}

std::optional<std::string> Lens::ocr(const std::string& path) const {
    const auto image = loadImage(path);
    if (!image) return std::nullopt;
    return deps_.recognizer.recognize(*image, dpiOf(*image));
}

// Keeps the order of the items and silently skips those without an existing file; if none remain,
// the overload below returns at once.
void Lens::makePDF(const std::vector<CaptureItem>& items) {
    std::vector<std::string> paths;
    for (const auto& item : items)
        if (item.fileURL() && item.path && item.exists()) paths.push_back(*item.path);
    makePDF(paths);
}

void Lens::makePDF(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    // The name and the fallback folder are fetched before the work is handed over, because the
    // store may be used only on the main thread.
    const std::string name = pdfName(deps_.clock.now());
    const std::string fallback = deps_.store().capturesDir();
    std::weak_ptr<bool> alive = alive_;
    deps_.background([this, alive, flight = flight_, paths, name, fallback] {
        if (!enter(*flight)) return;
        std::vector<QImage> pages;
        for (const auto& p : paths)
            if (auto image = loadImage(p)) pages.push_back(std::move(*image));
        // The early exit still has to call leave(), or the destructor would wait forever.
        if (pages.empty()) return leave(*flight); // no readable picture: no PDF and no word
        std::optional<std::string> made;
        // The first picture's folder is tried first, then the captures folder if any step there
        // fails.
        for (const std::string& dir : {folderOf(paths.front()), fallback}) {
            // The result is not checked: an existing folder is fine, and any other failure shows
            // when the temporary file cannot be created.
            if (dir == fallback) ::mkdir(dir.c_str(), 0700);
            // The temporary file sits in the destination folder because a rename cannot cross file
            // systems.
            const auto temp = tempIn(dir);
            if (!temp) continue;
            if (!writePDF(pages, *temp)) {
                ::unlink(temp->c_str());
                continue;
            }
            if ((made = place(*temp, dir, name))) break;
        }
        // An empty result is passed on too, so that pdfMade can report the failure.
        deps_.toMain([this, alive, made] {
            if (!alive.expired()) pdfMade(made);
        });
        leave(*flight);
    });
}

void Lens::pdfMade(const std::optional<std::string>& path) {
    if (!path) {
        deps_.hub.say("Couldn't save the PDF", "", "exclamationmark.triangle.fill", Look::red());
        return;
    }
    // The new PDF takes over the sheet, and the text of an earlier reading is cleared so that it
    // does not appear under it.
    CaptureItem item;
    item.id = freshId();
    item.kind = CaptureItem::Kind::file;
    item.title = QFileInfo(QString::fromStdString(*path)).fileName().toStdString();
    item.path = *path;
    item.createdAt = isodate::from(deps_.clock.now());
    item.source = "Tulo";
    deps_.store().add({item});
    deps_.hub.setSheet({item.id});
    deps_.hub.setLensText(std::nullopt);
    deps_.hub.open(true, Tab::tray);
    deps_.hub.feel(Mood::happy, 2);
    deps_.sounds.play("Glass");
}

// The quoted 'at' is literal text in the format. Names are exact to the minute, so a second PDF in
// the same minute gets its number from place().
std::string Lens::pdfName(base::WallTime when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    return "Tulo PDF " + local.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm")).toStdString() + ".pdf";
}

bool Lens::writePDF(const std::vector<QImage>& pages, const std::string& target) {
    QPdfWriter writer(QString::fromStdString(target));
    writer.setCreator(QStringLiteral("Tulo"));
    writer.setResolution(72); // device units are points
    QPainter painter;
    bool first = true;
    for (const QImage& page : pages) {
        const QImage* image = &page;
        const int dpi = dpiOf(*image);
        // A picture 3000 pixels wide at 300 dpi becomes 3000 * 72 / 300 = 720 points, or ten
        // inches. With no known dpi, one pixel is one point.
        const double scale = dpi > 0 ? 72.0 / dpi : 1.0;
        const QSizeF points(image->width() * scale, image->height() * scale);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The size must be set before the page begins, by begin() for the first page and newPage()
        // for later ones. ExactMatch keeps Qt from swapping in a standard paper size that is
        // merely close.
        if (!writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch)))
            return false;
        if (first) {
            if (!painter.begin(&writer)) return false;
            first = false;
        } else if (!writer.newPage()) {
            return false;
        }
        painter.drawImage(QRectF(QPointF(0, 0), points), *image);
    }
    // With no pages the painter was never started. Otherwise end() completes the document, which
    // must happen before the caller moves the file.
    if (first) return false;
    return painter.end();
}

std::optional<std::string> Lens::place(const std::string& temp, const std::string& dir,
                                       const std::string& name) {
    // The last dot splits the name, so the dot in a time such as 14.05 stays in the stem.
    const auto dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (int n = 1; n < 1000; ++n) {
        const std::string path = dir + "/" + (n == 1 ? name : stem + " " + std::to_string(n) + ext);
        // The kernel checks and renames in one step, so a file created meanwhile by another
        // program is not overwritten. A taken name leads to the next number, up to 999; an error
        // unrelated to the name or to missing support ends the search.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return path;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) break;
        // A file system without the no-replace rename: a link never replaces a name either.
        if (::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            return path;
        }
        if (errno != EEXIST) break;
    }
    ::unlink(temp.c_str());
    return std::nullopt;
}
