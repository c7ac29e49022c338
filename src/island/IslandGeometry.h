#pragma once
// Where the island sits and how large its fixed parts are: the screen, the cut-out it hugs (a
// notch, or one it draws itself), a sideways shift, the "below" handle, and the pill it covers in
// island mode. A plain value; the computation is pure: screens, the window list, the stored fit
// values and the operating-system version come in as arguments. Lengths are points in the
// logic's global coordinates (origin at the bottom left of the primary screen, y up).
#include "platform/Geo.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace base {
class Defaults;
}

// The fit over a pill as calibration stored it. Width and height count only when above 0;
// a stored top counts even when 0; the shift is 0 when absent.
struct IslandFit {
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> top;
    std::optional<double> x;

    static constexpr const char* widthKey = "tulo.island.w";
    static constexpr const char* heightKey = "tulo.island.h";
    static constexpr const char* topKey = "tulo.island.top";
    static constexpr const char* xKey = "tulo.island.x";
    static IslandFit read(const base::Defaults& defaults);
};

// Everything the geometry is computed from, read at the moment of the computation.
struct GeometryInputs {
    std::vector<platform::ScreenDescription> screens; // the primary screen first
    std::optional<std::size_t> mainIndex;             // the "main" screen, when known
    const platform::WindowList* windows = nullptr;    // read only in island mode; null: no list
    IslandFit fit;
    int osMajor = platform::osMajorVersion;
};

struct IslandGeometry {
    geo::Rect screenFrame;
    geo::Size cut;
    bool hasNotch = false;
    double xOffset = 0;
    bool below = false;
    double mask = 0;
    bool onIsland = false;
    geo::Size pillSize;
    double pillTop = 0;

    bool operator==(const IslandGeometry&) const = default;

    static constexpr double handleHeight = 30; // the compact handle hanging below the notch
    static constexpr double lyricHeight = 22;  // the lyric strip under the compact island

    // Horizontal centre of the island in global coordinates.
    double centerX() const { return screenFrame.midX() + xOffset; }

    // "auto" becomes "center" up to major version 26 and "island" from 27 on.
    static std::string resolve(const std::string& placement, int osMajor);
    // The geometry for a placement string; the one entry point the hub uses.
    static IslandGeometry current(const std::string& placement, const GeometryInputs& in);
    // Island mode on a screen, given the cut-out measured or drawn for it.
    static IslandGeometry island(const platform::ScreenDescription& screen, geo::Size cut,
                                 const GeometryInputs& in);
    // Another process's pill-shaped window at the top centre of the screen, in screen-local
    // top-down coordinates (x from the screen's left edge, y down from its top edge).
    static std::optional<geo::Rect> systemIsland(const platform::ScreenDescription& screen,
                                                 const GeometryInputs& in);
};
