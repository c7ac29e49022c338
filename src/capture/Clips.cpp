/*
 * Keeps a short, newest-first list of copied texts, file lists and pictures, and shows it to the
 * view through a list model. A clipboard snapshot becomes an entry in record(); add(), copy(),
 * remove() and clear() each build a whole new list and pass it to publish(), which swaps it in,
 * resets the model and signals. Pictures are files in one folder, deleted when their entry leaves
 * the list. Publishing ends every reference into the old list, so pickId(), pasteId() and keepId()
 * look the entry up and pass on a copy.
 */
#include "capture/Clips.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "capture/Capture.h"
#include "island/Hub.h"
#include "platform/Pasteboard.h"
#include "shell/Clipboard.h"

#include <QByteArray>
#include <QCursor>
#include <QDrag>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// Takes the error code form so that a file already gone, or one that can't be removed, raises
// nothing and the list change goes on.
void removeQuietly(const std::optional<std::string>& path) {
    if (!path) return;
    std::error_code ec;
    std::filesystem::remove(*path, ec);
}

// Writes the bytes as a new owner-only file; false on any failure (nothing left behind).
bool writeNew(const std::string& path, const std::string& bytes) {
    // O_EXCL makes the call fail if the name exists, even as a link, so nothing already there is
    // overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One write may take only part of the bytes, so the next one starts at `done`; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A write error may show up only at close, so its result counts too. The close stands first in
    // the condition so that it runs even after a short write.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok) ::unlink(path.c_str());
    return ok;
}

// "/a/b.txt" gives "b.txt"; a path without a slash is returned whole.
std::string fileName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* kindName(Clips::Clip::Kind kind) {
    switch (kind) {
    case Clips::Clip::Kind::text:
        return "text";
    case Clips::Clip::Kind::image:
        return "image";
    case Clips::Clip::Kind::files:
        return "files";
    }
    return "text";
}

// Only white space and line breaks: stops at the first other character, so a long copy costs
// nothing here.
bool blank(const std::string& text) {
    // An empty text never enters the loop and counts as blank.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (!base::text::isSpace(c, base::text::Space::whitespaceAndNewlines)) return false;
            continue;
        }
        // The lead byte tells how many bytes the character takes, so only that piece is decoded. A
        // no-break space is C2 A0 and gives 2.
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const std::u32string cp = base::text::toUtf32(std::string_view(text).substr(i, length));
        if (cp.size() != 1 || !base::text::isSpace(cp[0], base::text::Space::whitespaceAndNewlines))
            return false;
        // The loop's own step adds the last byte: a three-byte character at 0 moves i to 2, then
        // to 3.
        i += length - 1;
    }
    return true;
}

} // namespace

std::string Clips::cutText(const std::string& text) {
    // A text of at most the limit in bytes has at most that many characters: no counting needed.
    if (text.size() <= textLimit || !base::text::graphemesExceed(text, textLimit)) return text;
    return base::text::graphemePrefix(text, textLimit);
}

std::string Clips::Clip::title() const {
    switch (kind) {
    case Kind::text: {
        std::string t = base::text::trim(text, base::text::Space::whitespaceAndNewlines);
        std::replace(t.begin(), t.end(), '\n', ' ');
        return t;
    }
    case Kind::image:
        return "Image";
    case Kind::files:
        return files.size() == 1 ? fileName(files.front()) : std::to_string(files.size()) + " files";
    }
    return {};
}

// The history as the clipboard row reads it: one row per entry, numbered from 1.
class Clips::Model final : public QAbstractListModel {
public:
    enum Role { clipId = Qt::UserRole + 1, kind, title, tooltip, imageUrl, firstFile, number };
    explicit Model(const Clips& clips) : QAbstractListModel(nullptr), clips_(clips) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat, so a row has no children of its own.
        return parent.isValid() ? 0 : static_cast<int>(clips_.clips().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
        const Clip& c = clips_.clips()[static_cast<std::size_t>(index.row())];
        switch (role) {
        case clipId:
            return QString::fromStdString(c.id);
        case kind:
            return QString::fromLatin1(kindName(c.kind));
        case title:
            return QString::fromStdString(c.title());
        case tooltip:
            return QString::fromStdString(base::text::graphemePrefix(c.title(), 200) + " from " + c.app);
        case imageUrl:
            return c.image ? QUrl::fromLocalFile(QString::fromStdString(*c.image)) : QUrl();
        case firstFile:
            return c.files.empty() ? QString() : QString::fromStdString(c.files.front());
        case number:
            // Comes from the row and not from the entry, so an entry's number changes as others
            // move ahead of it.
            return index.row() + 1;
        default:
            return {};
        }
    }
    QHash<int, QByteArray> roleNames() const override {
        return {{clipId, "clipId"},     {kind, "kind"},           {title, "title"},  {tooltip, "tooltip"},
                {imageUrl, "imageUrl"}, {firstFile, "firstFile"}, {number, "number"}};
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const Clips& clips_;
};

// The model gets a reference to this object while it is still being built, which works because its
// constructor only stores the reference.
Clips::Clips(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), dir_(deps_.dir), pasteTimer_(deps_.scheduler),
      model_(new Model(*this)) {
    model_->setParent(this);
    badgeTimer_.bind(deps_.scheduler);
    // Pictures of the last run go now, before this run writes any. remove_all never follows links.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    // The new folder's mode depends on the umask, so the chmod that follows narrows it to the
    // owner.
    std::filesystem::create_directories(dir_, ec);
    ::chmod(dir_.c_str(), 0700);
}

Clips::~Clips() = default;

std::string Clips::defaultDir() {
    return base::paths::privateTempDir() + "/TuloClips";
}

// The order of the checks decides the kind: a copy with files and text becomes one files entry,
// and blank text is passed over in favour of a picture.
void Clips::record(const platform::ClipboardSnapshot& copy, const std::string& app) {
    if (copy.marked) return; // the watcher never gets here with one; never keep a secret anyway
    Clip clip;
    clip.id = newId();
    clip.app = app;
    clip.at = deps_.scheduler.now();
    if (!copy.files.empty()) {
        clip.kind = Clip::Kind::files;
        clip.files = copy.files;
        add(std::move(clip));
        return;
    }
    if (copy.text && !blank(*copy.text)) {
        clip.kind = Clip::Kind::text;
        clip.text = cutText(*copy.text);
        add(std::move(clip));
        return;
    }
    if (copy.image.empty()) return;
    const std::string path = dir_ + "/" + newId() + (copy.imageType == "image/png" ? ".png" : ".tiff");
    // Without its file a picture entry would have nothing to show, so a failed write records
    // nothing.
    if (!writeNew(path, copy.image)) return;
    clip.kind = Clip::Kind::image;
    clip.image = path;
    add(std::move(clip));
    deps_.intuition.copiedImage(path);
}

void Clips::add(Clip clip) {
    std::vector<Clip> next;
    next.reserve(clips_.size() + 1);
    next.push_back(std::move(clip));
    // This reference stays valid through the loop only because the reserve above leaves room for
    // every old entry; a reallocation would end it.
    const Clip& fresh = next.front();
    for (auto& old : clips_) {
        // A repeated text or file list drops the older entry, and the new one stands first with
        // its own id, app and time. Pictures are not compared, so the same picture copied twice
        // gives two entries.
        const bool repeat =
            (fresh.kind == Clip::Kind::text && old.kind == Clip::Kind::text && old.text == fresh.text) ||
            (fresh.kind == Clip::Kind::files && old.kind == Clip::Kind::files && old.files == fresh.files);
        if (!repeat) next.push_back(old);
    }
    if (next.size() > static_cast<std::size_t>(limit)) {
        // Entries past the limit take their picture files with them. With ten entries and a new
        // one, the entry at index 10 goes.
        for (std::size_t i = limit; i < next.size(); ++i)
            removeQuietly(next[i].image);
        next.resize(limit);
    }
    publish(std::move(next));
}

// The list is swapped before the reset and the signal, so whoever reads in answer to them sees the
// new entries. Pointers from find() end here.
void Clips::publish(std::vector<Clip> clips) {
    clips_ = std::move(clips);
    model_->reset();
    emit clipsChanged();
}

void Clips::copy(const Clip& clip) {
    auto& board = Clipboard::pasteboard();
    switch (clip.kind) {
    case Clip::Kind::text:
        board.writeText(clip.text);
        break;
    case Clip::Kind::image: {
        QImage image;
        if (clip.image) {
            QImageReader reader(QString::fromStdString(*clip.image));
            image = reader.read();
        }
        // A picture that is gone leaves the clipboard empty.
        if (image.isNull()) {
            board.clear();
        } else {
            board.writeImage(image);
        }
        break;
    }
    case Clip::Kind::files:
        board.writeFiles(clip.files);
        break;
    }
    // Follows the write in every case, the emptied clipboard included, so that the change is
    // marked as the app's own.
    Clipboard::markOwnWrite();
    // Compares all fields, so an entry that has left the list is still written to the clipboard
    // but moves nothing.
    const auto it = std::find(clips_.begin(), clips_.end(), clip);
    if (it != clips_.end() && it != clips_.begin()) {
        std::vector<Clip> next;
        next.reserve(clips_.size());
        // The copied entry moves to the front and the others keep their order: A, B, C becomes C,
        // A, B when C is copied. It keeps its id and time.
        next.push_back(*it);
        for (auto other = clips_.begin(); other != clips_.end(); ++other)
            if (other != it) next.push_back(*other);
        publish(std::move(next));
    }
}

void Clips::pick(const Clip& clip) {
    // Taken before copy(), which may publish a new list and so end a `clip` that refers into the
    // old one.
    const std::string id = clip.id;
    copy(clip);
    justCopied_ = id;
    emit justCopiedChanged();
    deps_.haptics.perform(platform::Haptic::alignment);
    badgeTimer_.start(1.4, [this, id] {
        // A later pick may have put its own id here, and that badge must stay.
        if (justCopied_ == id) {
            justCopied_.reset();
            emit justCopiedChanged();
        }
    });
}

void Clips::paste(const Clip& clip) {
    copy(clip);
    deps_.hub.collapse();
    // Without the permission no key press is sent; the entry is on the clipboard already, so the
    // user is told to paste it by hand.
    if (!deps_.context.trusted()) {
        deps_.hub.say("Copied. Press ⌘V", "Allow Tulo in Accessibility so a tap pastes it for you.",
                      "doc.on.clipboard");
        return;
    }
    // The key press comes last and after a delay, once the clipboard holds the entry and the
    // island has been told to collapse.
    pasteTimer_.start(0.15, [this] { deps_.keys.send("cmd+v"); });
}

void Clips::remove(const std::string& id) {
    const auto first = std::find_if(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.id == id; });
    // An unknown id ends here, with no reset and no signal.
    if (first == clips_.end()) return;
    removeQuietly(first->image);
    std::vector<Clip> next;
    for (const auto& c : clips_)
        if (c.id != id) next.push_back(c);
    publish(std::move(next));
}

void Clips::clear() {
    // The files go first, while the list still holds their paths.
    for (const auto& c : clips_)
        removeQuietly(c.image);
    publish({});
}

// The result has no parent, so it belongs to the caller until it is handed on, as drag() does with
// setMimeData.
QMimeData* Clips::provider(const Clip& clip) const {
    auto* data = new QMimeData;
    switch (clip.kind) {
    case Clip::Kind::text:
        data->setText(QString::fromStdString(clip.text));
        break;
    case Clip::Kind::image:
        if (clip.image) {
            QFile file(QString::fromStdString(*clip.image));
            // A picture that can't be opened or is over 64 MiB leaves the data empty; the caller
            // still gets an object, not null.
            if (file.open(QIODevice::ReadOnly) && file.size() <= qint64{64} * 1024 * 1024)
                data->setData(clip.image->ends_with(".png") ? "image/png" : "image/tiff", file.readAll());
        }
        break;
    case Clip::Kind::files:
        if (!clip.files.empty())
            data->setUrls({QUrl::fromLocalFile(QString::fromStdString(clip.files.front()))});
        break;
    }
    return data;
}

void Clips::keepInTray(const Clip& clip) {
    // Does nothing until setCapture() has given it a capture object.
    if (capture_ == nullptr) return;
    switch (clip.kind) {
    case Clip::Kind::text:
        capture_->store({Capture::Payload::text(clip.text)}, clip.app);
        break;
    case Clip::Kind::files:
        capture_->keep(clip.files, clip.app);
        break;
    case Clip::Kind::image: {
        if (!clip.image) return;
        QFile file(QString::fromStdString(*clip.image));
        // The same 64 MiB bound as in provider(), checked before the whole file is read into
        // memory.
        if (!file.open(QIODevice::ReadOnly) || file.size() > qint64{64} * 1024 * 1024) return;
        capture_->store({Capture::Payload::image(file.readAll().toStdString())}, clip.app);
        break;
    }
    }
}

QMenu* Clips::menuFor(const std::string& id) {
    if (find(id) == nullptr) return nullptr;
    auto* menu = new QMenu;
    // The menu deletes itself when it closes, so a caller shows it and must not hold on to the
    // pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString qid = QString::fromStdString(id);
    // Each action looks the entry up again: the list may have changed while the menu was open.
    menu->addAction(QStringLiteral("Copy"), this, [this, qid] { pickId(qid); });
    menu->addAction(QStringLiteral("Paste here"), this, [this, qid] { pasteId(qid); });
    menu->addAction(QStringLiteral("Keep in tray"), this, [this, qid] { keepId(qid); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Forget"), this, [this, qid] { removeId(qid); });
    return menu;
}

void Clips::keepId(const QString& id) {
    if (const Clip* c = find(id.toStdString())) keepInTray(Clip(*c));
}

void Clips::showMenu(const QString& id) {
    // popup() returns at once, unlike exec(), so the choice arrives later through the actions.
    if (QMenu* menu = menuFor(id.toStdString())) menu->popup(QCursor::pos());
}

void Clips::drag(const QString& id) {
    const Clip* c = find(id.toStdString());
    if (c == nullptr) return;
    auto* drag = new QDrag(this);
    // The data is built before the nested loop starts, and the entry isn't touched after it, so
    // the list may change during the drag.
    drag->setMimeData(provider(*c));
    drag->exec(Qt::CopyAction);
}

// The pointer leads into the current list and holds only until the next publish().
const Clips::Clip* Clips::find(const std::string& id) const {
    const auto it = std::find_if(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.id == id; });
    return it == clips_.end() ? nullptr : &*it;
}

void Clips::pickId(const QString& id) {
    // Works on a copy because pick() may reorder the list, which would leave `c` dangling.
    if (const Clip* c = find(id.toStdString())) pick(Clip(*c));
}

void Clips::pasteId(const QString& id) {
    if (const Clip* c = find(id.toStdString())) paste(Clip(*c));
}

void Clips::removeId(const QString& id) {
    remove(id.toStdString());
}

QAbstractListModel* Clips::model() const {
    return model_;
}

QString Clips::justCopiedText() const {
    // An empty string tells the view that no entry carries the badge.
    return justCopied_ ? QString::fromStdString(*justCopied_) : QString();
}
