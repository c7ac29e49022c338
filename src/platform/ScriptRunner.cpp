/*
 * Turns every script down without looking at it; one atomic flag, shared by all instances, keeps
 * the log to a single line per process.
 */
#include "platform/ScriptRunner.h"

#include "base/Log.h"

#include <atomic>

namespace platform {

std::optional<std::string> NoScriptRunner::run(const std::string&) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        base::log("app scripts cannot run on this desktop; browsers are read another way");
    return std::nullopt;
}

} // namespace platform
