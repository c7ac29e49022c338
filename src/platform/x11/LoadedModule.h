#pragma once
// A module of the app's own (a shared object built beside the program), opened with dlopen the
// first time something in it is needed, so that the libraries it links stay out of an app that
// has not used them yet. Thread-safe. Opened once and never closed: some engines' runtimes do not
// survive an unload. A module that does not load is logged once, and its symbols are then null.
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class LoadedModule {
public:
    // `paths`: where to look, in order (the first that loads wins); `what` names it in the log
    // ("the reading module").
    LoadedModule(std::vector<std::string> paths, std::string what);
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Beside the program, then where the build put it.
    static std::vector<std::string> defaultPaths(const std::string& fileName, const std::string& builtAt);

    bool loaded() const; // opened (successfully) yet?

    // Opens the module on the first call; null when it does not load or lacks the symbol.
    void* symbol(const char* name);

private:
    std::vector<std::string> paths_;
    std::string what_;
    mutable std::mutex mutex_;
    bool tried_ = false;
    void* handle_ = nullptr;
};

} // namespace platform
