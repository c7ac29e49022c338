/*
 * Serves the shared colours and spring as references to function-local statics, which stay valid
 * while the program runs and do not depend on initialisation order between source files.
 */
#include "shell/style/Look.h"

namespace Look {

const Color& card() {
    static const Color c = Color::white(0.065);
    return c;
}
const Color& line() {
    static const Color c = Color::white(0.09);
    return c;
}
const Color& dim() {
    static const Color c = Color::white(0.58);
    return c;
}
const Color& faint() {
    static const Color c = Color::white(0.38);
    return c;
}
const Color& red() {
    static const Color c = Color::hex("#FF5A5F");
    return c;
}
const Color& green() {
    static const Color c = Color::hex("#5BE3A0");
    return c;
}
const Color& pink() {
    static const Color c = Color::hex("#FF8FB8");
    return c;
}
const Spring& spring() {
    // In member order: response, damping fraction, blend duration.
    static const Spring s{0.42, 0.84, 0};
    return s;
}

} // namespace Look
