#pragma once
// Smart mode: it watches app switches, copies, the camera and the user coming back, and offers a
// likely next step as a short island alert, each kind behind a cool-down of its own and all only
// while the `intelligent` setting is on. The resume habits count also while it is off, and the
// one-time question whether to turn it on is asked once per user, ever. Nothing leaves the
// machine. Main thread only; the delayed offers run on the scheduler.
#include "ai/IntuitionRules.h"
#include "base/Defaults.h"
#include "base/Scheduler.h"
#include "island/services/AiServices.h"
#include "island/services/AutomationServices.h"
#include "island/services/CompanionServices.h"
#include "island/services/MusicServices.h"
#include "platform/Geo.h"
#include "platform/Presence.h"

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Hub;
struct Workspace;

namespace ai {

class Intuition final : public QObject, public services::Intuition {
    Q_OBJECT
public:
    // Reports each app that comes to the front (its bundle-style id and name), once the front-app
    // tracker has taken it in.
    using Activation = std::function<void(const std::string& bundle, const std::string& name)>;

    struct Deps {
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        Hub& hub;
        services::Context& context;
        services::Focus& focus;
        services::Agents& agents;
        services::Explainer& explainer;
        services::Desks& desks;
        services::RecipeRunner& recipes;
        services::OnAir& onAir;
        // The stored desks, in their order.
        std::function<std::vector<Workspace>()> workspaces;
        // Starts reporting app activations to the handler.
        std::function<void(Activation)> watchActivations;
        // Sleep and wake, blanked screens, the session losing the seat.
        std::vector<platform::Presence*> presence;
        std::string ownBundleID;
        // The user's zone for the hour of habits (an IANA id; empty: the system's).
        std::function<std::string()> zone;
        // The pointer, in points, where an explanation card opens.
        std::function<geo::Point()> pointer;
    };
    explicit Intuition(Deps deps, QObject* parent = nullptr);

    void start() override;
    bool copied(const std::string& text) override;
    void copiedImage(const std::string& path) override;
    bool cameraOn() override;
    void noteResume(const Workspace& desk) override;
    void askOnce() override;

    // The desk the user most likely wants now.
    std::optional<Workspace> guessDesk() const;
    // The cool-down gate: false while smart mode is off; a true answer uses the cool-down up.
    bool may(const std::string& key, int minutes);

    // What the observers report.
    void activated(const std::string& bundle, const std::string& name);
    void wentAway();
    void back();

    std::optional<base::WallTime> awaySince() const { return awaySince_; }
    std::size_t switchCount() const { return switches_.size(); }

private:
    void peek(const std::string& bundle, const std::string& name);
    bool on() const;
    intuition::Habits habits() const;

    Deps d_;
    intuition::Switches switches_;
    intuition::Cooldowns cooldowns_;
    std::optional<base::WallTime> awaySince_;
    bool started_ = false;
    // The app last reported in front: this desktop reports every window that becomes active,
    // and a switch between windows of one app is no app switch.
    std::optional<std::pair<std::string, std::string>> front_;
};

} // namespace ai
