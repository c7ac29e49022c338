#include "app/RenderBackend.h"

#include <gtest/gtest.h>

TEST(RenderBackend, SoftwareUnlessTheEnvironmentChoseOrAGpuIsThere) {
    const struct {
        const char* quick;
        const char* rhi;
        std::vector<std::string> dri;
        bool software;
    } cases[] = {
        {nullptr, nullptr, {}, true},                       // no /dev/dri at all (Xvfb, a server)
        {nullptr, nullptr, {"by-path", "card0"}, true},     // a display controller without rendering
        {nullptr, nullptr, {"card0", "renderD128"}, false}, // a GPU
        {"", "", {}, true},                                 // set but empty counts as not set
        {"software", nullptr, {"renderD128"}, false},       // the user's choice is left alone
        {nullptr, "opengl", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderBackend::wantsSoftware(c.quick, c.rhi, c.dri), c.software)
            << (c.quick ? c.quick : "-") << " " << (c.rhi ? c.rhi : "-") << " " << c.dri.size();
}
