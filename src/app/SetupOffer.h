#pragma once
// The question a setup from outside asks before it replaces the settings: the copy watcher asks
// it for a copied code, the "setup" link for its payload. Only "Apply" runs `apply`.
#include "shell/TuloConfig.h"

#include <functional>

class Hub;

// How long an offer from outside waits for an answer.
inline constexpr double offerSeconds = 15.0;

void offerSetup(Hub& hub, const TuloConfig& record, std::function<void(const TuloConfig&)> apply);
