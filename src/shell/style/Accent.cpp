/*
 * Holds the one shared accent colour and tells QML when it really changes.
 */
#include "shell/style/Accent.h"

#include "shell/style/LookQml.h"

namespace Accent {
namespace {
Color& current() {
    static Color c = Color::hex("#F2F2F7");
    return c;
}
} // namespace

const Color& color() {
    return current();
}

void setColor(const Color& c) {
    if (current() == c) return;
    // Stored before the notice, so that handlers reading color() get the new value.
    current() = c;
    LookQml::notifyAccentChanged();
}

} // namespace Accent
