#pragma once
// The one-tap actions for the app in front: the user's pinned shortcuts for it, else the set for
// its kind of app (browsers, meetings, editors, terminals, ...), else the general four. Pure over
// the identifier, the app's kind and the settings; what a tap does comes in as `Runs`. Any thread
// builds the list; the actions run on the main thread.
#include "island/services/AutomationServices.h"
#include "platform/AppIdentity.h"
#include "shell/TuloConfig.h"

#include <functional>
#include <string>
#include <vector>

namespace automation {

struct QuickRuns {
    std::function<void(const std::string&)> press; // the guarded chord press
    std::function<void(int)> media;                // a media key type
    Action captureNow;
    Action copyCleanLink;
    Action freezePrompt;
    Action copyThenCapture;
    Action keepFrontDocument;
    Action openTray;
    Action showRecipes;
};

inline constexpr std::size_t quickActionLimit = 6;
inline constexpr std::size_t pinLimit = 5;

// One to six actions, never none.
std::vector<services::ContextAction> quickActions(const std::string& bundleID, platform::AppKind kind,
                                                  const TuloConfig& config, const QuickRuns& runs);

} // namespace automation
