#pragma once
// Halo palettes. Each ends with its first colour so an angular gradient over it has no seam.
#include "shell/style/Color.h"

#include <string_view>
#include <vector>

namespace Spectrum {

const std::vector<Color>& colors(); // "prism", the default
const std::vector<Color>& warm();
const std::vector<Color>& calm();
const std::vector<Color>& mono();

// "ice" -> calm, "ember" -> warm, "mono" -> mono, anything else -> colors (case-sensitive).
const std::vector<Color>& named(std::string_view name);

} // namespace Spectrum
