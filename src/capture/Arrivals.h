#pragma once
// New files in Downloads and in the screenshot folder: each becomes an island alert with Keep
// and Open or Read text (and Explain for screenshots with smart mode on); the newest eight are
// listed for the tray; downloads in progress show as one live item with their size; three
// screenshots within ten minutes are offered as one PDF. Files already there when watching
// starts never count. Main thread only.
#include "base/Scheduler.h"
#include "island/IslandRecords.h"
#include "island/services/AiServices.h"
#include "island/services/CaptureServices.h"
#include "platform/Folders.h"
#include "platform/Geo.h"
#include "platform/IconSource.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Hub;
class Store;

class Arrivals final : public QObject, public services::Arrivals {
    Q_OBJECT
public:
    struct Arrival {
        std::string url; // the file's path
        base::WallTime at;
        bool isScreenshot = false;

        const std::string& id() const { return url; }
        bool isImage() const;
        bool operator==(const Arrival&) const = default;
    };

    static constexpr std::size_t recentLimit = 8;
    static constexpr double reportDelay = 0.6; // seconds after the event that revealed a name
    static constexpr double pollInterval = 1;  // while partial downloads exist
    static constexpr double pdfWindow = 600;   // seconds
    static constexpr std::size_t pdfShots = 3;

    struct Deps {
        Hub& hub; // not used before the first call
        base::Scheduler& scheduler;
        platform::Folders& folders;
        platform::IconSource& icons;
        services::Capture& capture;
        services::Lens& lens;
        services::Explainer& explainer;
        std::function<Store&()> store;
        std::function<std::optional<std::string>()> downloadsFolder;
        std::function<std::optional<std::string>()> screenshotFolder;
        std::function<geo::Point()> pointer;
        std::function<void(const std::string& path)> openFile;
        // A new private file for a type icon ("" when none can be made).
        std::function<std::string()> iconFile;
    };
    explicit Arrivals(Deps deps, QObject* parent = nullptr);
    ~Arrivals() override;

    void refresh() override;
    std::optional<LiveItem> live() const override;

    const std::vector<Arrival>& recent() const { return recent_; }
    std::vector<services::Arrival> recentArrivals() const override;
    const std::map<std::string, std::int64_t>& incoming() const { return incoming_; }
    const std::vector<std::string>& watching() const { return watching_; }

    // $XDG_PICTURES_DIR/Screenshots when it exists (GNOME and KDE save there), else the Desktop.
    static std::optional<std::string> screenshotFolder();
    static std::optional<std::string> downloadsFolder();
    static bool isPartial(const std::string& name);

signals:
    void recentChanged();
    void incomingChanged();

private:
    void scan(const std::string& dir);
    void recomputeIncoming();
    void arrived(const std::string& path, const std::string& dir);
    bool suggestPDF();
    void alert(const Arrival& arrival);

    Deps deps_;
    std::vector<Arrival> recent_;
    std::map<std::string, std::int64_t> incoming_;
    std::map<std::string, std::set<std::string>> seen_;
    // New names held back while a partial download of the same name sits beside them.
    std::map<std::string, std::set<std::string>> held_;
    std::vector<std::string> watching_;
    std::optional<std::string> shotsDir_;
    std::optional<std::string> downloads_;
    base::Timer poll_;
    std::optional<base::WallTime> lastPDFOffer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
