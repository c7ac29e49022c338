#pragma once
// Runs a script in the desktop's app-scripting language and gives what it printed. Linux has no
// such language: its runner answers nothing, at once, and says so once in the log.
#include <optional>
#include <string>

namespace platform {

class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    // Blocking; nothing when the script fails or no runner exists.
    virtual std::optional<std::string> run(const std::string& script) = 0;
};

class NoScriptRunner final : public ScriptRunner {
public:
    std::optional<std::string> run(const std::string& script) override;
};

} // namespace platform
