// Driftwell as a Wayland client under sway's headless back end: sharp at output
// scale 2, letterboxed in a tile, no OpenGL loaded, pouring under a (virtual)
// pointer, ended by Escape; and on X11 under a compositor that draws no frames.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "scaler/scaler.h"
#include "tests/window/xvfb.h"
#include "view/viewport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* appid = "org.driftwell.Driftwell";
constexpr int worldw = 1024, worldh = 768;

void pause(std::chrono::milliseconds ms) {
    std::this_thread::sleep_for(ms);
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool alive(pid_t pid) {
    return pid > 0 && kill(pid, 0) == 0 && fs::exists("/proc/" + std::to_string(pid) + "/status") &&
           slurp("/proc/" + std::to_string(pid) + "/status").find("State:\tZ") == std::string::npos;
}

/// Ends a process that is not our child (started through a shell), and waits
/// until it has gone.
void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 300 && alive(pid); ++i) pause(10ms);
    if (alive(pid)) kill(pid, SIGKILL);
}

/// A picture read from a binary PPM (grim -t ppm): 0xRRGGBB pixels.
struct shot {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

std::optional<shot> readppm(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, most = 0;
    if (!(in >> magic >> w >> h >> most) || magic != "P6" || most != 255 || w <= 0 || h <= 0) {
        return std::nullopt;
    }
    in.get();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) {
        return std::nullopt;
    }
    shot s{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
    for (std::size_t i = 0; i < s.px.size(); ++i) {
        s.px[i] = std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    }
    return s;
}

/// Keeps picture s as a PPM file in the tests' artifacts folder, to look at.
void keep(const shot& s, const std::string& name) {
    fs::create_directories(DRIFTWELL_ARTIFACTS);
    std::ofstream out(fs::path(DRIFTWELL_ARTIFACTS) / name, std::ios::binary);
    out << "P6\n" << s.w << ' ' << s.h << "\n255\n";
    for (const std::uint32_t p : s.px) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                             static_cast<char>(p)};
        out.write(rgb, 3);
    }
}

/// A rectangle from sway's tree: {"x": .., "y": .., "width": .., "height": ..}.
struct rect {
    int x = 0, y = 0, w = 0, h = 0;
};

/// The number after `"key": ` in text, from `from` on.
int number(const std::string& text, const std::string& key, std::size_t from) {
    const std::size_t at = text.find("\"" + key + "\": ", from);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 4);
}

/// What sway's tree says of Driftwell's window: where it is, its content, and
/// whether it floats. Nothing while it has no window.
struct seen {
    rect box;      ///< the container, frame included, compositor px
    rect content;  ///< the window's own pixels, within the container
    bool floating = false;
};

std::optional<seen> findwindow(const std::string& tree) {
    const std::size_t app = tree.find("\"app_id\": \"" + std::string(appid) + "\"");
    if (app == std::string::npos) return std::nullopt;
    // The view's keys come before its app_id, and its node list is empty.
    const auto last = [&](const std::string& key) { return tree.rfind("\"" + key + "\": ", app); };
    const auto box = [&](const std::string& key) {
        const std::size_t at = last(key);
        return rect{number(tree, "x", at), number(tree, "y", at), number(tree, "width", at),
                    number(tree, "height", at)};
    };
    seen s{box("rect"), box("window_rect"), false};
    const std::string floating = "\"type\": \"floating_con\"";
    s.floating = tree.compare(last("type"), floating.size(), floating) == 0;
    return s;
}

/// A private headless compositor, run as nobody where the tests run as root
/// (sway refuses root): sway, with one output of 3840 x 2160 px at scale 2, no
/// XWayland and `extra` lines of configuration; or weston, which draws no
/// window frames for its clients.
class compositor {
public:
    enum kind { sway, weston };
    explicit compositor(kind k = sway, const std::string& extra = "") {
        char name[] = "/tmp/driftwell-wayland-XXXXXX";
        if (!mkdtemp(name)) {
            error_ = "cannot make a runtime folder";
            return;
        }
        dir_ = name;
        std::ofstream(dir_ / "sway.conf") << "output HEADLESS-1 resolution 3840x2160 scale 2\n"
                                          << "xwayland disable\n"
                                          << extra;
        if (geteuid() == 0) {
            // The compositor's user owns its runtime folder, as logind makes it.
            sh("chown -R nobody:nogroup " + quote(dir_.string()));
            as_ = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
        }
        chmod(dir_.c_str(), 0700);
        const std::string env = "env XDG_RUNTIME_DIR=" + quote(dir_.string()) +
                                " WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 ";
        const std::string run =
            k == sway ? "sway -c " + quote((dir_ / "sway.conf").string())
                      : "weston --backend=headless-backend.so --socket=wayland-weston --idle-time=0";
        pid_ = std::atoi(
            sh(as_ + env + run + " >" + quote((dir_ / "log").string()) + " 2>&1 & echo $!").c_str());
        bool ready = false;
        for (int i = 0; i < 1000 && !ready && alive(pid_); ++i) {
            pause(10ms);
            for (const auto& e : fs::directory_iterator(dir_)) {
                const std::string n = e.path().filename().string();
                if (n.starts_with("wayland-") && !n.ends_with(".lock")) display_ = n;
                if (n.starts_with("sway-ipc.")) ipc_ = e.path().string();
            }
            ready = !display_.empty() &&
                    (k == weston || (!ipc_.empty() && !swaymsg("-t get_outputs").empty()));
        }
        if (!ready) error_ = "the compositor did not start: " + slurp(dir_ / "log");
    }
    ~compositor() {
        end(pid_);
        std::error_code e;
        fs::remove_all(dir_, e);
    }
    compositor(const compositor&) = delete;
    compositor& operator=(const compositor&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const fs::path& dir() const { return dir_; }

    /// A command line run as the compositor's user in its session.
    std::string session(const std::string& cmd) const {
        return as_ + "env XDG_RUNTIME_DIR=" + quote(dir_.string()) +
               " WAYLAND_DISPLAY=" + display_ + " SWAYSOCK=" + quote(ipc_) + " " + cmd;
    }
    /// The compositor's socket, for WAYLAND_DISPLAY.
    const std::string& display() const { return display_; }
    std::string swaymsg(const std::string& args) const {
        return sh(session("swaymsg " + args + " 2>/dev/null"));
    }
    /// The whole output, px.
    std::optional<shot> grab() const {
        const fs::path p = dir_ / "shot.ppm";
        fs::remove(p);
        sh(session("grim -t ppm " + quote(p.string())));
        return readppm(p);
    }

    /// Starts Driftwell in the session with `env` (NAME=value ...); its pid, its
    /// standard error in dir()/driftwell.err and, once it ends, its exit
    /// status in dir()/driftwell.status.
    pid_t start(const std::string& env = "") const {
        const fs::path pidfile = dir_ / "driftwell.pid";
        fs::remove(pidfile);
        fs::remove(dir_ / "driftwell.status");
        const std::string run = std::string(quote(DRIFTWELL_PROGRAM)) + " >/dev/null 2>" +
                                quote((dir_ / "driftwell.err").string()) + " & echo $! >" +
                                quote(pidfile.string()) + "; wait $!; echo $? >" +
                                quote((dir_ / "driftwell.status").string());
        sh(session(env + " sh -c " + quote(run)) + " >/dev/null 2>&1 &");
        for (int i = 0; i < 500; ++i) {
            const std::string text = slurp(pidfile);
            if (!text.empty() && text.back() == '\n') return std::atoi(text.c_str());
            pause(10ms);
        }
        return -1;
    }
    /// Driftwell's window once it is shown (at most ~10 s).
    std::optional<seen> window() const {
        for (int i = 0; i < 200; ++i) {
            if (auto s = findwindow(swaymsg("-t get_tree"))) return s;
            pause(50ms);
        }
        return std::nullopt;
    }
    /// Driftwell's exit status once it has ended (at most ~10 s); -1 if it has not.
    int status() const {
        for (int i = 0; i < 1000; ++i) {
            const std::string text = slurp(dir_ / "driftwell.status");
            if (!text.empty() && text.back() == '\n') return std::atoi(text.c_str());
            pause(10ms);
        }
        return -1;
    }

private:
    fs::path dir_;
    std::string as_;  ///< the prefix that runs a command as nobody, when root
    std::string display_, ipc_;
    pid_t pid_ = -1;
    std::string error_;
};

/// Driftwell, started by compositor::start(), ended when the test ends.
struct running {
    pid_t pid = -1;
    ~running() { end(pid); }
};

/// The window's pixels in shot s: content c of container b, at output scale 2.
shot crop(const shot& s, const seen& win) {
    const int x0 = 2 * (win.box.x + win.content.x), y0 = 2 * (win.box.y + win.content.y);
    shot out{2 * win.content.w, 2 * win.content.h, {}};
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            const int sx = x0 + x, sy = y0 + y;
            out.px.push_back(sx < s.w && sy < s.h ? s.at(sx, sy) : 0xff00ffu);
        }
    }
    return out;
}

/// The picture of the first frames: no particles, the count "0" at the top
/// left; the frame time below it differs from frame to frame and is left out
/// (rows from `timerow` on).
constexpr int timerow = 20;
std::vector<std::uint32_t> firstpicture() {
    canvas c(worldw, worldh);
    c.cls();
    c.drawtext("0", 1, 1);
    c.settle();
    std::vector<std::uint32_t> px(static_cast<std::size_t>(worldw) * worldh);
    for (int y = 0; y < worldh; ++y) {
        for (int x = 0; x < worldw; ++x) px[static_cast<std::size_t>(y) * worldw + x] = c.at(x, y);
    }
    return px;
}

/// Libraries that would mean OpenGL was loaded: libglvnd's, Mesa's drivers
/// and its software rasterisers.
std::string glmapped(pid_t pid) {
    std::istringstream maps(slurp("/proc/" + std::to_string(pid) + "/maps"));
    std::string found;
    for (std::string line; std::getline(maps, line);) {
        for (const char* lib : {"libGL", "libEGL", "libOpenGL", "llvmpipe", "swrast", "_dri.so",
                                "libgallium"}) {
            if (line.find(lib) != std::string::npos) found += line + "\n";
        }
    }
    return found;
}

class Wayland : public ::testing::Test {
protected:
    void SetUp() override {
        if (!installed("sway") || !installed("grim") || !installed("swaymsg")) {
            GTEST_SKIP() << "sway, swaymsg or grim is not installed (tools/deps test installs them)";
        }
    }
};

TEST_F(Wayland, AtOutputScaleTwoTheWindowIsSharpLoadsNoOpenGlAndEscapeEndsIt) {
    const compositor s;
    ASSERT_TRUE(s.ok()) << s.error();
    const running program{s.start("WAYLAND_DEBUG=client")};
    const pid_t pid = program.pid;
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(s.window()) << slurp(s.dir() / "driftwell.err");
    pause(500ms);  // placed, and some frames shown
    const std::optional<seen> win = s.window();
    ASSERT_TRUE(win);
    // A fixed-size window floats at the size asked, in the compositor's px.
    EXPECT_TRUE(win->floating);
    EXPECT_EQ(win->content.w, worldw);
    EXPECT_EQ(win->content.h, worldh);

    // Its buffers are the output's px: 2048 x 1536, at buffer scale 2.
    const std::string log = slurp(s.dir() / "driftwell.err");
    EXPECT_NE(log.find(".set_buffer_scale(2)"), std::string::npos);
    EXPECT_NE(log.find(".create_buffer(new id wl_buffer@"), std::string::npos);
    EXPECT_NE(log.find(", 0, 2048, 1536, 8192, 1)"), std::string::npos) << "no 2048 x 1536 buffer";
    EXPECT_EQ(glmapped(pid), "");

    // Each world px a 2 x 2 block of one colour, and the count drawn as the
    // canvas draws it.
    const std::optional<shot> full = s.grab();
    ASSERT_TRUE(full);
    const shot w = crop(*full, *win);
    keep(w, "scale2.ppm");
    ASSERT_EQ(w.w, 2 * worldw);
    const std::vector<std::uint32_t> want = firstpicture();
    int blocky = 0, wrong = 0;
    for (int y = 0; y < worldh; ++y) {
        for (int x = 0; x < worldw; ++x) {
            const std::uint32_t p = w.at(2 * x, 2 * y);
            blocky += p != w.at(2 * x + 1, 2 * y) || p != w.at(2 * x, 2 * y + 1) ||
                      p != w.at(2 * x + 1, 2 * y + 1);
            const bool time = y >= timerow && y < timerow + 18 && x < 40;
            wrong += !time && p != (want[static_cast<std::size_t>(y) * worldw + x] & 0xffffffu);
        }
    }
    EXPECT_EQ(blocky, 0) << "world px not drawn as 2 x 2 blocks";
    EXPECT_EQ(wrong, 0) << "world px unlike the canvas's picture";
    EXPECT_GT(std::count(want.begin(), want.begin() + timerow * worldw, 0xffffffffu), 10)
        << "the count drew nothing to compare";

    // Escape held, through a virtual keyboard: the run ends, with status 0.
    ASSERT_TRUE(installed("wtype"));
    sh(s.session("wtype -s 800 -P Escape -s 800 -p Escape"));
    EXPECT_EQ(s.status(), 0) << slurp(s.dir() / "driftwell.err").substr(0, 2000);
}

TEST_F(Wayland, PoursUnderThePointerAtOutputScaleTwo) {
    const compositor s;
    ASSERT_TRUE(s.ok()) << s.error();
    const running program{s.start()};
    ASSERT_TRUE(s.window()) << slurp(s.dir() / "driftwell.err");
    pause(500ms);
    const std::optional<seen> win = s.window();
    ASSERT_TRUE(win);

    // The headless seat has no pointer: the tests' virtual one, put over world
    // px (300, 200), the left button held while the picture is taken.
    const int wx = 300, wy = 200;
    FILE* pointer = popen(s.session(quote(DRIFTWELL_VPOINTER) + " >/dev/null").c_str(), "w");
    ASSERT_TRUE(pointer);
    const int lx = win->box.x + win->content.x + wx, ly = win->box.y + win->content.y + wy;
    std::fprintf(pointer, "at %d %d 1920 1080\n", lx, ly);
    std::fflush(pointer);
    pause(300ms);
    std::fputs("down\n", pointer);
    std::fflush(pointer);
    pause(1500ms);
    const std::optional<shot> full = s.grab();
    std::fputs("up\n", pointer);
    pclose(pointer);
    ASSERT_TRUE(full);
    const shot w = crop(*full, *win);
    keep(w, "pour.ppm");

    // The particles, below the counters: blue, in a column under the pointer
    // (each falls from where it was poured; a second's worth has not spread).
    long blue = 0, sumx = 0;
    int blocky = 0;
    for (int y = 40; y < worldh; ++y) {
        for (int x = 0; x < worldw; ++x) {
            const std::uint32_t p = w.at(2 * x, 2 * y);
            // The compositor draws its cursor over the window, at the output's px.
            const bool cursor = x >= wx - 2 && x < wx + 32 && y >= wy - 2 && y < wy + 32;
            blocky += !cursor && (p != w.at(2 * x + 1, 2 * y) || p != w.at(2 * x, 2 * y + 1) ||
                                  p != w.at(2 * x + 1, 2 * y + 1));
            if ((p & 0xff) > 64) {
                ++blue;
                sumx += x;
            }
        }
    }
    ASSERT_GT(blue, 500) << "nothing poured";
    EXPECT_NEAR(static_cast<double>(sumx) / static_cast<double>(blue), wx, 30);
    // Blended sprites too are drawn as 2 x 2 blocks, not stretched.
    EXPECT_EQ(blocky, 0);
}

TEST_F(Wayland, InATileThePictureIsLetterboxedNotCropped) {
    // Sway tiles every window that does not ask to float; this one is told to.
    const compositor s(compositor::sway,
                       std::string("for_window [app_id=\"") + appid + "\"] floating disable\n");
    ASSERT_TRUE(s.ok()) << s.error();
    const running program{s.start()};
    ASSERT_TRUE(s.window()) << slurp(s.dir() / "driftwell.err");
    pause(700ms);
    const std::optional<seen> win = s.window();
    ASSERT_TRUE(win);
    EXPECT_FALSE(win->floating);
    // The tile: the output's 1920 x 1080 less the title bar and borders, wider
    // than 4:3.
    ASSERT_GT(win->content.w * worldh, win->content.h * worldw);
    const std::optional<shot> full = s.grab();
    ASSERT_TRUE(full);
    const shot w = crop(*full, *win);
    keep(w, "tiled.ppm");

    // What the tile must show: the first picture scaled into it whole,
    // centred, black bars at the sides.
    const viewport v(w.w, w.h);
    EXPECT_GT(v.x, 0);
    EXPECT_EQ(v.h, w.h);
    std::vector<std::uint32_t> want(static_cast<std::size_t>(w.w) * w.h);
    const std::vector<std::uint32_t> first = firstpicture();
    scaler(v).drawall(first.data(), worldw, want.data(), w.w);
    // All of it above the frame time's row, and the bars everywhere.
    const int top = v.y + timerow * v.h / worldh;
    int wrong = 0;
    for (int y = 0; y < w.h; ++y) {
        for (int x = 0; x < w.w; ++x) {
            const bool bar = x < v.x || x >= v.x + v.w || y < v.y || y >= v.y + v.h;
            if (y >= top && !bar) continue;
            wrong += w.at(x, y) != (want[static_cast<std::size_t>(y) * w.w + x] & 0xffffffu);
        }
    }
    EXPECT_EQ(wrong, 0) << "the tile is not the picture letterboxed";
}

TEST(WaylandChoice, UnderACompositorThatDrawsNoFramesItOpensOnX11) {
    if (!installed("weston") || xvfb::program().empty() || !installed("xdotool")) {
        GTEST_SKIP() << "weston, Xvfb or xdotool is not installed (tools/deps test installs them)";
    }
    const xvfb x;
    ASSERT_TRUE(x.ok()) << x.error();
    const compositor w(compositor::weston);
    ASSERT_TRUE(w.ok()) << w.error();
    const running program{w.start("DISPLAY=" + x.display())};
    ASSERT_GT(program.pid, 0);
    std::string found;
    for (int i = 0; i < 100 && found.empty(); ++i) {
        found = sh("DISPLAY=" + x.display() + " xdotool search --class " + quote(appid) +
                   " 2>/dev/null");
        if (found.empty()) pause(100ms);
    }
    EXPECT_FALSE(found.empty()) << "no X11 window; the program said: "
                                << slurp(w.dir() / "driftwell.err");
    EXPECT_TRUE(alive(program.pid));
}

}  // namespace
