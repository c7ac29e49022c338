#pragma once
// The identity table shipped with the app (assets/apps.json, built in as a resource).
#include "platform/AppIdentity.h"

#include <string>
#include <vector>

namespace automation {

const platform::IdentityTable& appTable();
// Starts a program by argument list, detached, with the environment the app started with.
bool launchDetached(const std::vector<std::string>& argv);

} // namespace automation
