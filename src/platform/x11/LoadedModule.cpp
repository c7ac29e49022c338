/*
 * Opens the first shared object of a path list that loads and looks up symbols in it. symbol()
 * does the opening on its first call; loaded() only reports the result, under the same mutex.
 */
#include "platform/x11/LoadedModule.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <dlfcn.h>

namespace platform {

LoadedModule::LoadedModule(std::vector<std::string> paths, std::string what)
    : paths_(std::move(paths)), what_(std::move(what)) {}

std::vector<std::string> LoadedModule::defaultPaths(const std::string& fileName, const std::string& builtAt) {
    std::vector<std::string> paths;
    if (QCoreApplication::instance())
        paths.push_back(QCoreApplication::applicationDirPath().toStdString() + "/" + fileName);
    paths.push_back(builtAt);
    return paths;
}

bool LoadedModule::loaded() const {
    const std::lock_guard lock(mutex_);
    return handle_ != nullptr;
}

void* LoadedModule::symbol(const char* name) {
    const std::lock_guard lock(mutex_);
    if (!tried_) {
        // Set before trying, so a failed load is not repeated or logged again by later calls.
        tried_ = true;
        std::string errors;
        for (const auto& path : paths_) {
            handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle_) break;
            // dlerror() must be read now, as the next dlopen() can replace the message.
            errors += std::string(" ") + dlerror();
        }
        if (!handle_) base::log(what_ + " does not load:" + errors);
    }
    if (!handle_) return nullptr;
    void* found = dlsym(handle_, name);
    if (!found) base::log(what_ + " lacks " + name);
    return found;
}

} // namespace platform
