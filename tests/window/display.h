// A fixture for tests that open real windows: one private Xvfb per test
// program, DISPLAY pointing at it for every test, and the test skipped (with
// the package to install) where Xvfb or one of the command-line tools it uses
// is missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "tests/window/xvfb.h"

class ondisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!xvfb::program().empty()) server_ = std::make_unique<xvfb>();
    }
    static void TearDownTestSuite() { server_.reset(); }

    /// Checks for Xvfb and `tools`, points DISPLAY at the server, clears what
    /// would steer SDL elsewhere, and moves the pointer away from where windows
    /// open. Call first in a derived SetUp(), then return if IsSkipped() or
    /// HasFatalFailure().
    void usedisplay(std::initializer_list<const char*> tools) {
        if (xvfb::program().empty()) {
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no window tests";
        }
        for (const char* tool : tools) {
            if (!installed(tool)) {
                GTEST_SKIP() << tool << " is not installed (Debian packages xdotool, "
                             << "imagemagick, x11-utils): no window tests";
            }
        }
        ASSERT_TRUE(server_->ok()) << server_->error();
        setenv("DISPLAY", server_->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        ASSERT_TRUE(xdo("mousemove 5 5"));
    }

    static inline std::unique_ptr<xvfb> server_;
};
