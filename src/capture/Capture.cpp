/*
 * Makes CaptureItems from the front browser tab, the clipboard, a drop or a list of paths, and
 * opens or copies kept ones. captureNow(), accept() and keep() reduce their input to Payloads and
 * meet in store(), which has makeItem() build each item, adds those that fit to the Store and
 * tells the hub. A browser tab skips this path and is added directly. Answers from the browser,
 * the clipboard reader and the drop come through callbacks, which check a weak_ptr to alive_
 * before using this object. Pictures that come as bytes are first saved by writePicture(), so
 * their items hold a path.
 */
#include "capture/Capture.h"

#include "base/Text.h"
#include "capture/DecodeWatch.h"
#include "island/Hub.h"
#include "island/ItemDrag.h"
#include "island/Opener.h"
#include "platform/Pasteboard.h"
#include "shell/Clipboard.h"
#include "shell/IsoDate.h"
#include "shell/Store.h"
#include "shell/style/Look.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The platform's strict parse of an address: RFC 3986, no spaces, a scheme.
std::optional<QUrl> parseURL(const std::string& text) {
    if (text.empty()) return std::nullopt;
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    // QUrl also accepts relative references such as "notes/today", so a missing scheme has to be
    // tested separately.
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

// Trailing slashes are removed first; otherwise "/home/docs/" would give an empty title instead of
// "docs".
std::string lastComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

} // namespace

Capture::Capture(Deps deps) : deps_(std::move(deps)) {}

Capture::~Capture() {
    *alive_ = false;
}

std::string Capture::freshId() const {
    if (deps_.newId) return deps_.newId();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::string Capture::linkTitle(const std::string& url) {
    const QUrl u(QString::fromStdString(url));
    QString host = u.host();
    if (host.isEmpty()) host = QStringLiteral("link");
    host.remove(QStringLiteral("www."));
    const QString path = u.path(QUrl::FullyDecoded);
    return (path == QStringLiteral("/") ? host : host + path).toStdString();
}

// Local time, exact to the second, so two pictures within one second get the same name;
// writePicture() resolves that.
std::string Capture::imageName(base::WallTime when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    return "Image " + local.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")).toStdString() + ".png";
}

// With a browser in front only its page is captured; the clipboard is not a fallback if the page
// can't be read. With other apps in front the clipboard is read.
void Capture::captureNow() {
    const std::string bundle = deps_.context.bundleID();
    std::weak_ptr<bool> alive = alive_;
    if (deps_.browsers.isBrowser(bundle)) {
        // Read before the request, because another app may be in front when the answer comes.
        const std::string app = deps_.context.appName();
        deps_.browsers.frontTab(bundle, [this, alive, app](std::optional<services::BrowserTab> tab) {
            if (alive.expired()) return;
            // A tab whose address doesn't parse is treated like no tab and leads to the message
            // below.
            if (tab && parseURL(tab->url)) {
                const QUrl url = *parseURL(tab->url);
                CaptureItem item;
                item.id = freshId();
                item.kind = CaptureItem::Kind::link;
                item.link = url.toString(QUrl::FullyEncoded).toStdString();
                item.title = tab->title.empty() ? linkTitle(*item.link) : tab->title;
                item.createdAt = isodate::from(deps_.clock.now());
                item.source = app;
                deps_.store().add({item});
                deps_.sounds.play("Pop");
                deps_.hub.captured({item.id});
                return;
            }
            deps_.hub.say("Couldn't read the page",
                          "Allow Tulo to control " + app + " in System Settings > Privacy > Automation.",
                          "exclamationmark.triangle.fill", Look::red(), 6);
        });
        return;
    }
    std::vector<std::string> skip(DecodeWatch::skipTypes.begin(), DecodeWatch::skipTypes.end());
    deps_.reader.read(-1, std::move(skip), [this, alive](platform::ClipboardSnapshot copy) {
        if (alive.expired()) return;
        std::vector<Payload> payloads;
        // A password manager's copy is never kept: it counts as an empty clipboard.
        if (copy.ok && !copy.marked) {
            // One copy can offer several forms of the same thing. Only the first kind present is
            // taken, in the order files, image, text, so it is not kept twice.
            if (!copy.files.empty()) {
                for (const auto& path : copy.files)
                    payloads.push_back(Payload::file(
                        QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString()));
            } else if (!copy.image.empty()) {
                payloads.push_back(Payload::image(std::move(copy.image)));
            } else if (copy.text && !copy.text->empty()) {
                payloads.push_back(Payload::text(std::move(*copy.text)));
            }
        }
        if (payloads.empty()) {
            deps_.hub.say("Nothing to capture",
                          "Copy something, or open a page in your browser, then press ⌃⌥C.", "tray");
            return;
        }
        store(payloads, deps_.context.appName());
    });
}

bool Capture::accept(const std::vector<std::string>& urls, const std::string& text) {
    std::vector<Load> loads;
    // Each address becomes a load that decides by scheme between file and link. A bad address
    // still answers, with nothing, because the overload that takes loads waits for every answer.
    for (const auto& url : urls)
        loads.push_back([url](auto done) {
            const auto parsed = parseURL(url);
            if (!parsed) return done(std::nullopt);
            done(parsed->isLocalFile() ? Payload::file(url) : Payload::link(url));
        });
    // Text counts only when no addresses came, so a dropped link with its text form is kept once.
    if (loads.empty() && !text.empty()) loads.push_back([text](auto done) { done(Payload::text(text)); });
    return accept(std::move(loads));
}

// The image is used only when there are no addresses, and then the text is ignored.
bool Capture::accept(const std::vector<std::string>& urls, const std::string& text, std::string image) {
    if (!urls.empty() || image.empty()) return accept(urls, text);
    std::vector<Load> loads;
    // The load moves the bytes out when it runs, so it can deliver them only once.
    loads.push_back(
        [image = std::move(image)](auto done) mutable { done(Payload::image(std::move(image))); });
    return accept(std::move(loads));
}

// True means that loading has begun, not that something was kept; store() reports a failure later.
// Each load must answer exactly once: a missing answer means store() never runs, and an extra one
// would wrap the unsigned counter.
bool Capture::accept(std::vector<Load> loads) {
    if (loads.empty()) return false;
    // What the drop's loads give, in the order they finish; stored when the last one answers.
    struct Box {
        std::vector<Payload> found;
        std::size_t waiting = 0;
        std::string source;
    };
    // Shared with the callbacks, because loads may answer after this method has returned.
    auto box = std::make_shared<Box>();
    // Set to the full number before the first load starts. Loads made from addresses answer at
    // once, so counting up along the way would reach zero after the first and store too early.
    box->waiting = loads.size();
    box->source = deps_.context.appName();
    std::weak_ptr<bool> alive = alive_;
    for (auto& load : loads) {
        load([this, alive, box](std::optional<Payload> payload) {
            if (payload) box->found.push_back(std::move(*payload));
            if (--box->waiting == 0 && !alive.expired()) store(box->found, box->source);
        });
    }
    return true;
}

// A payload that gives no item, or one that doesn't fit, is dropped alone; the others are kept.
// The message appears only when none is left.
void Capture::store(const std::vector<Payload>& payloads, const std::string& source) {
    std::vector<CaptureItem> items;
    for (const auto& payload : payloads)
        if (auto item = makeItem(payload, source); item && deps_.store().fits(*item))
            items.push_back(std::move(*item));
    if (items.empty()) {
        // Collapse first: an alert posted while the drop zone shows would be dropped.
        deps_.hub.collapse();
        deps_.hub.say("Couldn't keep that", "Try a file, a link, an image or some text.",
                      "exclamationmark.triangle.fill", Look::red());
        return;
    }
    std::vector<std::string> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    // The hub is told only ids, so the items have to be in the store before captured() is called.
    deps_.store().add(items);
    deps_.sounds.play("Pop");
    deps_.hub.captured(ids);
}

std::optional<CaptureItem> Capture::makeItem(const Payload& payload, const std::string& source) {
    CaptureItem item;
    item.id = freshId();
    // One reading of the clock serves both createdAt and a picture's file name, so the two agree.
    const base::WallTime now = deps_.clock.now();
    item.createdAt = isodate::from(now);
    item.source = source;
    switch (payload.kind) {
    // The parsed address decides, not the payload's kind: a link payload with a file: address
    // becomes a file item.
    case Payload::Kind::file:
    case Payload::Kind::link: {
        const auto url = parseURL(payload.value);
        if (!url) return std::nullopt;
        if (url->isLocalFile()) {
            const std::string path = url->toLocalFile().toStdString();
            item.kind = CaptureItem::Kind::file;
            item.title = lastComponent(path);
            item.path = path;
        } else {
            item.kind = CaptureItem::Kind::link;
            item.link = url->toString(QUrl::FullyEncoded).toStdString();
            item.title = linkTitle(*item.link);
        }
        return item;
    }
    case Payload::Kind::text: {
        const std::string trimmed = base::text::trim(payload.value, base::text::Space::whitespaceAndNewlines);
        if (trimmed.empty()) return std::nullopt;
        // A single word starting with "http" becomes a link if it parses. "httpd" has no scheme,
        // fails in parseURL() and is kept as text.
        if (trimmed.find(' ') == std::string::npos && trimmed.find('\n') == std::string::npos &&
            trimmed.starts_with("http")) {
            if (const auto url = parseURL(trimmed)) {
                item.kind = CaptureItem::Kind::link;
                item.link = url->toString(QUrl::FullyEncoded).toStdString();
                item.title = linkTitle(*item.link);
                return item;
            }
        }
        item.kind = CaptureItem::Kind::text;
        std::string first;
        std::size_t at = 0;
        // Looks for the first line that isn't empty and makes it the title: "Buy milk\nand eggs"
        // is titled "Buy milk".
        while (at <= trimmed.size()) {
            std::size_t end = trimmed.find('\n', at);
            if (end == std::string::npos) end = trimmed.size();
            if (end > at) {
                first = trimmed.substr(at, end - at);
                break;
            }
            at = end + 1;
        }
        // Cutting by grapheme cluster keeps an emoji or an accented letter whole at the limit. The
        // item's text itself is not shortened.
        item.title = base::text::graphemePrefix(first, 60);
        item.text = trimmed;
        return item;
    }
    case Payload::Kind::image: {
        const auto path = writePicture(payload.value, now);
        if (!path) return std::nullopt;
        item.kind = CaptureItem::Kind::image;
        item.title = lastComponent(*path);
        item.path = *path;
        return item;
    }
    }
    return std::nullopt;
}

// Decodes the bytes and encodes them again, so the saved file is a PNG whatever format came in,
// and bytes that are no picture are refused. Returns the new path, or nothing on failure, with the
// temporary file removed.
std::optional<std::string> Capture::writePicture(const std::string& bytes, base::WallTime when) {
    // fromRawData makes no copy, so `bytes` has to outlive the reader; as the caller's argument it
    // does.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(256); // MB; a picture claiming more is refused before decoding
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG")) return std::nullopt;

    const std::string dir = deps_.store().capturesDir();
    ::mkdir(dir.c_str(), 0700);
    // Written whole under a private name, then linked in under a name nobody holds: a second
    // picture in the same second gets " 2", never replaces the first.
    std::string temp = dir + "/.tulo-image-XXXXXX";
    // mkstemp writes the real name over the X's in `temp`, so `temp` is the name to link and
    // unlink from here on.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::nullopt;
    ::fchmod(fd, 0600);
    std::size_t done = 0;
    bool ok = true;
    // write() may take only part of the data, so each round goes on from `done`; a call
    // interrupted by a signal is repeated.
    while (done < static_cast<std::size_t>(png.size())) {
        const ssize_t n = ::write(fd, png.constData() + done, static_cast<std::size_t>(png.size()) - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the final name exists, so that name does not appear for a
    // half-written picture. In both lines the call stands left of &&, so it runs even after an
    // earlier error and the descriptor is closed either way.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    const std::string name = imageName(when);
    // Cuts the four characters of ".png" so that the number goes before the extension.
    const std::string stem = name.substr(0, name.size() - 4);
    // Tries the plain name, then " 2" up to " 999".
    for (int n = 1; n < 1000; ++n) {
        const std::string path = dir + "/" + (n == 1 ? name : stem + " " + std::to_string(n) + ".png");
        // link() never replaces an existing name, on every file system that has links.
        if (::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            return path;
        }
        // Only a taken name is worth another try; other errors, such as a file system without
        // links, would most likely return for the next name too.
        if (errno != EEXIST) break;
    }
    ::unlink(temp.c_str());
    return std::nullopt;
}

// makeItem() parses a file payload as an address, so each path is turned into a file: URL; a bare
// path has no scheme and would be refused.
void Capture::keep(const std::vector<std::string>& paths, const std::string& source) {
    std::vector<Payload> payloads;
    for (const auto& path : paths)
        payloads.push_back(
            Payload::file(QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString()));
    store(payloads, source);
}

void Capture::open(const CaptureItem& item) {
    switch (item.kind) {
    case CaptureItem::Kind::link: {
        // Only http, https and mailto reach the desktop's handlers; any other address is copied.
        const auto url = item.link ? parseURL(*item.link) : std::nullopt;
        if (!url) return;
        if (Opener::forLink(*item.link) == Opener::Way::copy) return copy(item);
        if (deps_.openURL) deps_.openURL(url->toString(QUrl::FullyEncoded).toStdString());
        return;
    }
    // Text has no program to open it in, so opening it means copying it.
    case CaptureItem::Kind::text:
        copy(item);
        return;
    case CaptureItem::Kind::file:
    case CaptureItem::Kind::image: {
        // The path is judged now, at opening, since the file may have gone since it was kept. An
        // item without a path ends in the same message.
        const Opener::Way way = item.path ? Opener::forFile(*item.path) : Opener::Way::nothing;
        if (way == Opener::Way::nothing) {
            deps_.hub.say("That file moved", "It's no longer where it was when you kept it.",
                          "questionmark.folder", Look::red());
            return;
        }
        // Shows the file in its folder instead of opening it. Without a reveal function, the
        // containing folder is opened.
        if (way == Opener::Way::reveal) {
            if (deps_.reveal) {
                deps_.reveal(*item.path);
            } else if (deps_.openFile) {
                deps_.openFile(QFileInfo(QString::fromStdString(*item.path)).absolutePath().toStdString());
            }
            return;
        }
        if (deps_.openFile) deps_.openFile(*item.path);
        return;
    }
    }
}

void Capture::copy(const CaptureItem& item) {
    switch (item.kind) {
    case CaptureItem::Kind::link:
        Clipboard::copy(item.link.value_or(""));
        break;
    case CaptureItem::Kind::text:
        Clipboard::copy(item.text.value_or(""));
        break;
    case CaptureItem::Kind::file:
    case CaptureItem::Kind::image:
        // Returns before the message, so "Copied" isn't shown when nothing was written.
        if (!item.path) return;
        Clipboard::pasteboard().writeFiles({*item.path});
        // Files go to the pasteboard directly rather than through Clipboard::copy(), so the write
        // is marked as the program's own in a separate step.
        Clipboard::markOwnWrite();
        break;
    }
    deps_.hub.say("Copied", item.title);
}

QMimeData* Capture::provider(const CaptureItem& item) const {
    return itemdrag::mime(item);
}
