#pragma once
// Desks: the apps, window frames and browser pages of the moment, frozen under a name into the
// store and brought back later. A freeze reads the apps before it asks for a name; a resume
// shows or starts the desk's apps, reopens its pages, hides the others when asked, and 1.6 s
// later moves the saved windows back and reports. Nothing here waits: launches are never waited
// for, the tab read answers within 3 s. Main thread only.
#include "automation/DeskRules.h"
#include "base/Scheduler.h"
#include "island/services/AutomationServices.h"
#include "platform/Apps.h"
#include "platform/Screens.h"
#include "platform/Sounds.h"
#include "shell/Prompt.h"

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Hub;
class Store;

namespace automation {

class Desks final : public QObject, public services::Desks {
    Q_OBJECT
public:
    static constexpr double placeDelay = 1.6;
    static constexpr const char* finder = "com.apple.finder";

    struct Deps {
        platform::Apps& apps;
        platform::Screens& screens;
        platform::Sounds& sounds;
        base::Scheduler& scheduler;
        Hub& hub;
        std::function<Store&()> store;
        // Every running browser's tabs; answers on the main thread, with none after 3 s.
        std::function<void(std::function<void(std::vector<TabRecord>)>)> allTabs;
        // Reopens pages in a browser (those not open there yet).
        std::function<void(const std::vector<std::string>&, const std::string&)> reopen;
        // Whether windows can be read and moved (keys can be sent).
        std::function<bool()> trust;
        std::function<void()> askForAccess;
        std::string ownBundleID;
        // The question window; Prompt::ask unless a test answers.
        std::function<bool(Prompt::Request, Prompt::Done)> ask = &Prompt::ask;
        // The file shown in the front window; this desktop has no general way to know it.
        std::function<std::optional<std::string>()> frontDocument = [] { return std::nullopt; };
        std::function<void(const std::vector<std::string>&, const std::string&)> keep;
        // Told of every resume, quiet or not (smart mode counts the hour).
        std::function<void(const Workspace&)> resumed = {};
    };
    explicit Desks(Deps deps, QObject* parent = nullptr);

    void freezePrompt() override;
    void freeze(const std::string& name, const Workspace& into) override;
    void freeze(const std::string& name, const std::optional<Workspace>& into);
    void renamePrompt(const Workspace& desk) override;
    void restore(const Workspace& desk, std::optional<bool> hideOthers, bool quiet) override;
    void keepFrontDocument();

    std::vector<AppRecord> snapshotApps();
    std::vector<WindowRecord> readWindows(const platform::ListedApp& app);
    // The app's windows as a resume finds them again: the ones the task bar lists.
    std::vector<platform::AppWindow> axWindows(const std::string& bundleID);
    int placeWindows(const std::vector<AppRecord>& apps);

private:
    void ask(const std::string& title, const std::string& info, const std::string& value,
             const std::string& button, std::function<void(std::optional<std::string>)> done);
    void save(const std::string& name, const std::vector<AppRecord>& apps, const std::vector<TabRecord>& tabs,
              const std::optional<Workspace>& into);
    void reactivate(const std::string& bundleID);

    Deps d_;
};

} // namespace automation
