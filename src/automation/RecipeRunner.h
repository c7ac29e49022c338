#pragma once
// Runs a recipe's steps in order without waiting for their effects (a resumed desk places its
// windows later, launches finish on their own), then reports: the first failure in red, else
// the recipe's description unless a resumed desk reports itself. Main thread only.
#include "automation/DeskRules.h"
#include "island/services/AutomationServices.h"
#include "island/services/CompanionServices.h"
#include "island/services/MusicServices.h"
#include "platform/Apps.h"

#include <QObject>
#include <functional>
#include <optional>
#include <set>
#include <string>

class Hub;
class Store;

namespace automation {

class RecipeRunner final : public QObject, public services::RecipeRunner {
    Q_OBJECT
public:
    struct Deps {
        Hub& hub;
        platform::Apps& apps;
        std::function<Store&()> store;
        services::Desks& desks;
        services::Keys& keys;
        services::Focus& focus;
        services::OnAir& onAir;
        services::Awake& awake;
        // Hands an address to the desktop's default handler.
        std::function<void(const std::string&)> openUrl;
        std::string ownBundleID;
    };
    explicit RecipeRunner(Deps deps, QObject* parent = nullptr);

    void run(const Recipe& recipe) override;
    std::string describe(const Recipe& recipe) const override;
    // Starts the app named by an identifier (it has a "." and does not end in ".app") or by its
    // name; gives its identifier, or nothing when no installed app answers to it. Names are only
    // looked up among the installed entries, never as a path.
    std::optional<std::string> openApp(const std::string& nameOrID);

private:
    void hideOthers(std::set<std::string> keeping);
    // An address a "url" step may open: a valid scheme other than the app's own.
    static std::optional<std::string> stepUrl(const std::string& value);

    Deps d_;
};

} // namespace automation
