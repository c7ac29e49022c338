#pragma once
// The user's accent colour, set by the hub from the settings whenever they change and read by
// every view that tints with it. Main thread only.
#include "shell/style/Color.h"

namespace Accent {

const Color& color(); // initially #F2F2F7
void setColor(const Color& c);

} // namespace Accent
