#include "app/RenderBackend.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstdlib>
#include <filesystem>

namespace RenderBackend {

bool wantsSoftware(const char* quickBackend, const char* rhiBackend,
                   const std::vector<std::string>& driEntries) {
    const auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
    if (set(quickBackend) || set(rhiBackend)) return false;
    for (const auto& name : driEntries)
        if (name.starts_with("renderD")) return false;
    return true;
}

void choose() {
    std::vector<std::string> entries;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        entries.push_back(entry.path().filename().string());
    if (wantsSoftware(std::getenv("QT_QUICK_BACKEND"), std::getenv("QSG_RHI_BACKEND"), entries))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // An X window has no vertical sync to wait for, and Qt then draws a frame 5 ms after it was
    // asked for: a wake-up of its own for every frame of the eyes. Draw on the event loop's next
    // pass instead; the clocks that ask for frames (the eyes', the animations') still pace them.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

} // namespace RenderBackend
