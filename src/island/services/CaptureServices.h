#pragma once
// What the island and the shell use of clipboard and capture: the copy watcher, clipboard
// history, capture into the tray, text reading and PDFs, the command-line channel and arrivals.
#include "base/Scheduler.h"
#include "island/IslandRecords.h"

#include <optional>
#include <string>
#include <vector>

struct CaptureItem;
class QMimeData;

namespace services {

// One thing a drop carries, copied out of the drag while the source still answers (on X11 the
// data is fetched from the source during the drag's events and gone after them).
struct DropItem {
    enum class Kind { file, url, image, text };
    Kind kind = Kind::text;
    std::string value; // file: the local file URL; url: the address; text: the text; image: its type
    std::string bytes; // image: the encoded picture (PNG or JPEG)
    bool operator==(const DropItem&) const = default;
};

// The copy decoder's answer about a text, as the island shows it; `kind` is the case's name.
struct Answer {
    std::string kind;
    std::string title;
    std::string detail;
    std::optional<std::string> copy;
    bool operator==(const Answer&) const = default;
};

class DecodeWatch {
public:
    virtual ~DecodeWatch() = default;
    virtual void start() = 0;
    // The decoder on a text at `now` in the IANA `zone`; none when it finds nothing. Pure.
    virtual std::optional<Answer> decode(const std::string& text, base::WallTime now,
                                         const std::string& zone) const = 0;
};

class Clips {
public:
    virtual ~Clips() = default;
    virtual bool empty() const = 0;
};

class Capture {
public:
    virtual ~Capture() = default;
    virtual void captureNow() = 0;
    // What a drop on the island carries: its links (file URLs first) and its text. Answers at
    // once whether capture takes it (false for an empty drop); keeping it happens later.
    virtual bool accept(const std::vector<std::string>& urls, const std::string& text) = 0;
    // File paths kept with their source (the app they came from, "Downloads", ...).
    virtual void keep(const std::vector<std::string>& paths, const std::string& source) = 0;
    virtual void open(const CaptureItem& item) = 0;
    virtual void copy(const CaptureItem& item) = 0;
    // What dragging the item out carries (the caller owns it): a file's or a picture's URL, a
    // link as a URL and as text, a text as UTF-8 text; empty when there is nothing to carry.
    virtual QMimeData* provider(const CaptureItem& item) const = 0;
};

class Lens {
public:
    virtual ~Lens() = default;
    virtual void read(const CaptureItem& item) = 0;
    virtual void makePDF(const std::vector<CaptureItem>& items) = 0;
    // Picture files, in page order.
    virtual void makePDF(const std::vector<std::string>& paths) = 0;
};

class Watch {
public:
    virtual ~Watch() = default;
    // A "tulo://" address of one of the job routes; other routes are ignored.
    virtual void handle(const std::string& url) = 0;
    virtual std::optional<LiveItem> live() const = 0;
};

// One new download or screenshot; its path is its identity.
struct Arrival {
    std::string path;
    base::WallTime at;
    bool isScreenshot = false;
    bool operator==(const Arrival&) const = default;
};

class Arrivals {
public:
    virtual ~Arrivals() = default;
    // The newest first, at most eight.
    virtual std::vector<Arrival> recentArrivals() const = 0;
    // Re-arms the folder watchers from the current settings.
    virtual void refresh() = 0;
    virtual std::optional<LiveItem> live() const = 0;
};

} // namespace services
