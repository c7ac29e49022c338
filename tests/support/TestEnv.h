#pragma once
// Test helpers: a scratch folder that is removed afterwards, an environment variable restored
// when the scope ends (even when an assertion fails), and running the event loop until a state.
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

std::string readAll(const std::string& path);
void writeAll(const std::string& path, const std::string& bytes);

// Runs the event loop until `done` holds; false when `ms` pass first (a safety net, not a timing).
bool waitFor(const std::function<bool()>& done, int ms = 4000);

} // namespace testing_support
