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
}

} // namespace RenderBackend
