#pragma once
// Which of Qt Quick's renderers draws the island. Without a graphics card, OpenGL runs on the CPU
// (llvmpipe) and costs several times what Qt's own software renderer does for the same frames, so
// the software renderer is chosen unless the desktop has a GPU render node. A choice made in the
// environment (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left alone. Call before any Qt Quick window.
#include <string>
#include <vector>

namespace RenderBackend {

// True when the software renderer should draw: no choice in the environment and no render node
// among `renderNodes` (the entries of /dev/dri, by name).
bool wantsSoftware(const char* quickBackend, const char* rhiBackend,
                   const std::vector<std::string>& driEntries);

// Reads the environment and /dev/dri and sets the renderer for the windows to come, which draw a
// frame as soon as it is asked for.
void choose();

} // namespace RenderBackend
