#pragma once
// Turns what the user wants to keep into tray items and hands them to the store: the capture
// command (the front browser page, else the clipboard), drops on the island, files handed over
// by other parts and ready payloads. Also the tray's per-item open, copy and drag-out.
// Main thread only; the clipboard is read through the ClipboardReader.
#include "island/services/AutomationServices.h"
#include "island/services/CaptureServices.h"
#include "platform/ClipboardReader.h"
#include "platform/Sounds.h"
#include "shell/CaptureItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Hub;
class QMimeData;
class Store;

class Capture final : public services::Capture {
public:
    // One thing to keep before it becomes an item. For `file` and `link` the address decides:
    // a file URL makes a file item, any other a link item.
    struct Payload {
        enum class Kind { file, link, text, image };
        Kind kind = Kind::text;
        std::string value; // the address, the text or the image's bytes
        static Payload file(std::string url) { return {Kind::file, std::move(url)}; }
        static Payload link(std::string url) { return {Kind::link, std::move(url)}; }
        static Payload text(std::string text) { return {Kind::text, std::move(text)}; }
        static Payload image(std::string bytes) { return {Kind::image, std::move(bytes)}; }
    };

    struct Deps {
        Hub& hub;                      // not used before the first call
        std::function<Store&()> store; // asked at each use: the store is made when start-up starts it
        services::Context& context;
        services::Browsers& browsers;
        platform::ClipboardReader& reader;
        platform::Sounds& sounds;
        const base::Clock& clock;
        // Hands an address (http, https, mailto) or a file to the desktop to open.
        std::function<void(const std::string& url)> openURL;
        std::function<void(const std::string& path)> openFile;
        std::function<std::string()> newId; // empty: a new upper-case UUID
        // Selects a file that would run if opened in the file manager; empty: opens its folder.
        std::function<void(const std::string& path)> reveal;
    };
    explicit Capture(Deps deps);
    ~Capture() override;

    void captureNow() override;
    // What a drop carries: its addresses (file URLs or links) and its text, in that order.
    bool accept(const std::vector<std::string>& urls, const std::string& text) override;
    // The same with a picture's bytes: addresses first, then the picture, then the text.
    bool accept(const std::vector<std::string>& urls, const std::string& text, std::string image);
    // Drops whose items finish loading one by one: each `load` answers once, in any order.
    using Load = std::function<void(std::function<void(std::optional<Payload>)> done)>;
    bool accept(std::vector<Load> loads);
    void store(const std::vector<Payload>& payloads, const std::string& source);
    std::optional<CaptureItem> makeItem(const Payload& payload, const std::string& source);
    void keep(const std::vector<std::string>& paths, const std::string& source) override;
    void open(const CaptureItem& item) override;
    void copy(const CaptureItem& item) override;
    QMimeData* provider(const CaptureItem& item) const override;

    // The host without "www." and the path unless it is "/"; "link" without a host.
    static std::string linkTitle(const std::string& url);
    // The name of a captured picture made at `when` (local time); taken names get " 2", " 3"...
    static std::string imageName(base::WallTime when);

private:
    std::string freshId() const;
    std::optional<std::string> writePicture(const std::string& bytes, base::WallTime when);

    Deps deps_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
