// Telling a software OpenGL from a GPU: by its GL_RENDERER name, and beforehand
// by what the X server offers.
#include "sdl/software.h"

#include <gtest/gtest.h>

namespace {

// The match has to ignore case, as LLVMPIPE counts like llvmpipe, and it can't rest on "LLVM"
// alone: the Radeon's name carries "LLVM 15.0.6" too, yet it is a GPU. An empty name counts as no
// rasteriser.
TEST(SoftwareGl, KnowsTheRasterisersThatRunOnTheCpu) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"GDI Generic", true},
        {"Microsoft Basic Render Driver", true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl", false},
        {"", false},
    };
    for (const auto& k : cases) EXPECT_EQ(softwaregl(k.name), k.software) << k.name;
}

// Only the signs that leave no other OpenGL than Mesa's rasteriser say so;
// anything else leaves the question to OpenGL.
TEST(SoftwareGl, TheXServerTellsARasteriserOnlyWhenItOffersNoDirectRendering) {
    // Going by the rows, the signs stand in this order: a local connection, DRI3, DRI2, the GLX
    // vendor names, and whether the environment steers OpenGL. DRI3 counts against a rasteriser
    // only on a local connection, DRI2 on either kind; of several vendors the first decides.
    const struct {
        const char* what;
        glsigns s;
        bool software;
    } cases[] = {
        {"Xvfb, Xvnc: Mesa's GLX, no DRI", {true, false, false, "mesa", false}, true},
        {"no vendor named: libglvnd takes Mesa", {true, false, false, "", false}, true},
        {"Mesa named first", {true, false, false, " mesa nvidia", false}, true},
        {"a GPU through DRI3", {true, true, false, "mesa", false}, false},
        {"a GPU through DRI3 and DRI2", {true, true, true, "mesa", false}, false},
        {"a GPU through DRI2 only", {true, false, true, "mesa", false}, false},
        {"NVIDIA's driver, no DRI", {true, false, false, "nvidia", false}, false},
        {"another vendor first", {true, false, false, "nvidia mesa", false}, false},
        {"DRI3 over TCP: no device can be handed over", {false, true, false, "mesa", false}, true},
        {"DRI2 over TCP", {false, false, true, "mesa", false}, false},
        {"the environment steers OpenGL", {true, false, false, "mesa", true}, false},
    };
    for (const auto& k : cases) EXPECT_EQ(softwareonly(k.s), k.software) << k.what;
}

TEST(SoftwareGl, KnowsTheVariablesThatSteerOpenGl) {
    EXPECT_FALSE(steers({}));
    // Near misses: LIBGL lacks the underscore and GALLIUM_DRIVERS has one letter too many, so a
    // loose prefix test on LIBGL or GALLIUM_DRIVER would fail here.
    EXPECT_FALSE(steers({"DISPLAY", "HOME", "SDL_RENDER_DRIVER", "LIBGL", "GALLIUM_DRIVERS"}));
    // libglvnd ends __GLX_FORCE_VENDOR_LIBRARY_ with a screen number, here 1.
    for (const char* v : {"LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE",
                          "__GLX_VENDOR_LIBRARY_NAME", "__GLX_FORCE_VENDOR_LIBRARY_1",
                          "__EGL_VENDOR_LIBRARY_FILENAMES", "DRI_PRIME", "SDL_OPENGL_LIBRARY"}) {
        // HOME comes first, so the search must go on past a name that steers nothing.
        EXPECT_TRUE(steers({"HOME", v})) << v;
    }
}

}  // namespace
