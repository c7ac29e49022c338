/*
 * Keeps four fixed palettes and picks one by name. Each is built on first use and returned by
 * reference, so callers share the same vector and copy only if they need to change it.
 */
#include "shell/style/Spectrum.h"

namespace Spectrum {

const std::vector<Color>& colors() {
    static const std::vector<Color> c{Color::hex("#7CF5FF"), Color::hex("#8E9BFF"), Color::hex("#D48CFF"),
                                      Color::hex("#FF8FB8"), Color::hex("#FFC58A"), Color::hex("#B8FFB0"),
                                      Color::hex("#7CF5FF")};
    return c;
}

const std::vector<Color>& warm() {
    static const std::vector<Color> c{Color::hex("#FF6B5E"), Color::hex("#FFB86B"), Color::hex("#FF6B9A"),
                                      Color::hex("#FF6B5E")};
    return c;
}

const std::vector<Color>& calm() {
    static const std::vector<Color> c{Color::hex("#9FE8FF"), Color::hex("#C9D4FF"), Color::hex("#FFFFFF"),
                                      Color::hex("#9FE8FF")};
    return c;
}

const std::vector<Color>& mono() {
    // Full and quarter opacity alternate; an odd number of stops lets the pattern end on its first
    // colour.
    static const std::vector<Color> c{Color::white(), Color::white(0.25), Color::white(), Color::white(0.25),
                                      Color::white()};
    return c;
}

const std::vector<Color>& named(std::string_view name) {
    if (name == "ice") return calm();
    if (name == "ember") return warm();
    if (name == "mono") return mono();
    // Empty or unknown names land here, so callers need no error handling.
    return colors();
}

} // namespace Spectrum
