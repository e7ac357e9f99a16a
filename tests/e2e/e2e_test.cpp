// Driftwell end to end: the real program in a private Xvfb, driven with real
// input (XTEST, through xdotool) and watched through screenshots of the screen
// (ImageMagick's import, as PPM). Every wait polls for a condition with a
// deadline. A failing test keeps its screenshots (as PNG) and the program's
// output in e2e-artifacts/<test>/ in the build folder; a passing one leaves
// nothing behind.
//
// The same tests drive another build of the program when the environment names
// it (the Windows one under Wine):
//   DRIFTWELL_PROGRAM    the program to start instead of the one built here
//   DRIFTWELL_WRAPPER    a shell script that runs it: `open` once the test's X
//                        server is up, `run PROGRAM` in the program's place (it
//                        must exec, so its exit status is the program's), `close`
//                        when the test ends
//   DRIFTWELL_ARTIFACTS  where screenshots, logs and scratch folders go
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "images/bmp.h"
#include "images/disc.h"
#include "images/font.h"
#include "images/icon.h"
#include "tests/window/rasteriser.h"
#include "tests/window/xvfb.h"
#include "view/viewport.h"

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

constexpr int areaw = 1024;  ///< drawing area, px
constexpr int areah = 768;
constexpr int boxw = 64;  ///< the counters' corner, left out when looking at particles, px
constexpr int boxh = 40;

/// The environment variable `name`, or `otherwise` when it is unset or empty.
std::string setting(const char* name, const char* otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? v : otherwise;
}

const fs::path program = setting("DRIFTWELL_PROGRAM", DRIFTWELL_PROGRAM);
const fs::path artifacts = setting("DRIFTWELL_ARTIFACTS", DRIFTWELL_ARTIFACTS);
const std::string wrapper = setting("DRIFTWELL_WRAPPER", "");  ///< empty: run the program itself

/// A screenshot of the whole screen.
struct shot {
    int w = 0, h = 0;              ///< px
    std::vector<std::uint8_t> px;  ///< RGB, rows top to bottom
    int left = 0, top = 0;         ///< the window's corner on the screen
    viewport view{areaw, areah};   ///< where the drawing area is in the window

    rgb screen(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 3;
        return {px[i], px[i + 1], px[i + 2]};
    }
    /// Pixel (x, y) of the drawing area: the window px under its centre (at
    /// scale 1 the window px (x, y); at a whole scale the middle of its block).
    rgb at(int x, int y) const {
        return screen(left + view.x + static_cast<int>(std::floor((x + 0.5) * view.w / areaw)),
                      top + view.y + static_cast<int>(std::floor((y + 0.5) * view.h / areah)));
    }
    /// Whether the area is drawn at a whole scale, where at() reads each of
    /// its pixels unmixed.
    bool whole() const { return view.w % areaw == 0 && view.h % areah == 0; }
};

/// Reads a binary PPM (P6, 8 bits a channel); nothing if the file is not one.
std::optional<shot> readppm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    std::size_t at = 0;
    // The header: "P6", width, height, maxval, separated by whitespace and
    // comments, then one whitespace byte before the pixels.
    auto token = [&]() -> std::string {
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
                continue;
            }
            break;
        }
        const std::size_t from = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        return bytes.substr(from, at - from);
    };
    if (token() != "P6") return std::nullopt;
    shot s;
    const std::string w = token(), h = token(), max = token();
    if (w.empty() || h.empty() || max != "255" || at >= bytes.size()) return std::nullopt;
    s.w = std::atoi(w.c_str());
    s.h = std::atoi(h.c_str());
    ++at;
    const std::size_t size = static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h) * 3;
    if (s.w <= 0 || s.h <= 0 || bytes.size() - at != size) return std::nullopt;
    s.px.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return s;
}

/// The text printed with its top-left corner at (x, y) of the drawing area in
/// colour `ink`, read by matching each 8 x 16 cell against the font's glyphs of
/// '-' and the digits; it ends at the first empty cell. Nothing when a cell
/// holds anything else (another glyph, another colour, a particle behind it).
std::optional<std::string> printed(const shot& s, int x, int y, rgb ink) {
    std::string text;
    for (int cx = x; cx + font::cellw <= areaw; cx += font::cellw) {
        std::array<std::uint8_t, font::cellh> rows{};
        bool any = false;
        for (int gy = 0; gy < font::cellh; ++gy) {
            for (int gx = 0; gx < font::cellw; ++gx) {
                const rgb c = s.at(cx + gx, y + gy);
                if (near(c, ink)) {
                    rows[static_cast<std::size_t>(gy)] |= static_cast<std::uint8_t>(0x80 >> gx);
                    any = true;
                } else if (!near(c, black)) {
                    return std::nullopt;
                }
            }
        }
        if (!any) break;
        char found = 0;
        for (const char c : std::string_view("-0123456789")) {
            if (std::memcmp(font::glyph(c), rows.data(), rows.size()) == 0) found = c;
        }
        if (!found) return std::nullopt;
        text += found;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

/// A plain decimal number: optional '-', no leading zeros.
std::optional<long> decimal(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string digits = (*text)[0] == '-' ? text->substr(1) : *text;
    if (digits.empty() || digits.find('-') != std::string::npos) return std::nullopt;
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    return std::stol(*text);
}

/// The particle count printed at (1, 1) in `ink`.
std::optional<long> count(const shot& s, rgb ink = blue) {
    return decimal(printed(s, 1, 1, ink));
}
/// The frame time printed at (1, 20) in `ink`, ms.
std::optional<long> frametime(const shot& s, rgb ink = blue) {
    return decimal(printed(s, 1, 20, ink));
}

/// What the particles make of the drawing area, the counters' corner left out.
struct scene {
    long lit = 0;    ///< pixels that are not black
    long blue = 0;   ///< lit pixels clearly blue: b at least r + 50
    long odd = 0;    ///< lit pixels not of the particles' hue: r != g, or b < r
    long whole = 0;  ///< lit pixels of whole particle colours: 1, 2, 3+ times (100, 100, 255)
    double red = 0;  ///< the red channel summed, 0..255 a pixel
    double cx = 0, cy = 0;  ///< the centroid of the lit pixels, px
    int top = areah;        ///< the highest lit row; areah when none
};

scene look(const shot& s) {
    scene v;
    for (int y = 0; y < areah; ++y) {
        for (int x = 0; x < areaw; ++x) {
            if (x < boxw && y < boxh) continue;
            const rgb c = s.at(x, y);
            if (near(c, black)) continue;
            ++v.lit;
            v.red += c.r;
            v.cx += x;
            v.cy += y;
            if (y < v.top) v.top = y;
            if (c.b >= c.r + 50) ++v.blue;
            if (std::abs(c.r - c.g) > 2 || c.b + 2 < c.r) ++v.odd;
            if (near(c, blue) || near(c, {200, 200, 255}) || near(c, white)) ++v.whole;
        }
    }
    if (v.lit > 0) {
        v.cx /= static_cast<double>(v.lit);
        v.cy /= static_cast<double>(v.lit);
    }
    return v;
}

std::ostream& operator<<(std::ostream& o, const scene& v) {
    return o << "{lit " << v.lit << ", blue " << v.blue << ", odd " << v.odd << ", whole "
             << v.whole << ", red " << v.red << ", centroid (" << v.cx << ", " << v.cy << "), top "
             << v.top << "}";
}

/// One Xvfb and the Driftwell processes a test starts in it.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (xvfb::program().empty()) {
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no end-to-end tests";
        }
        for (const char* tool : {"xdotool", "import", "convert", "xwininfo", "xprop"}) {
            if (!installed(tool)) {
                GTEST_SKIP() << tool << " is not installed (Debian packages xdotool, "
                             << "imagemagick, x11-utils): no end-to-end tests";
            }
        }
        ASSERT_TRUE(fs::exists(program)) << program;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = artifacts / (std::string(info->test_suite_name()) + "." + info->name());
        // Runs of one test against different programs (the install tests) keep
        // apart: DRIFTWELL_RUN names the run.
        if (const char* run = std::getenv("DRIFTWELL_RUN")) dir_ += std::string("-") + run;
        fs::remove_all(dir_);
        fs::create_directories(dir_);

        server_ = std::make_unique<xvfb>(10000, screenw_, screenh_);
        ASSERT_TRUE(server_->ok()) << server_->error();
        setenv("DISPLAY", server_->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        ASSERT_TRUE(xdo("mousemove 5 5"));  // the pointer off the window to start with
        if (!wrapper.empty()) {
            wrapped_ = true;  // closed at the end even if it opens only in part
            int status = 0;
            const std::string said = sh("sh '" + wrapper + "' open 2>&1", &status);
            ASSERT_EQ(status, 0) << wrapper << " open: " << said;
        }
    }

    void TearDown() override {
        kill9();
        if (wrapped_) {
            int status = 0;
            const std::string said = sh("sh '" + wrapper + "' close 2>&1", &status);
            EXPECT_EQ(status, 0) << wrapper << " close: " << said;
        }
        server_.reset();
        if (tmp_) fs::remove_all(*tmp_);
        if (dir_.empty()) return;
        if (!HasFailure()) {
            fs::remove_all(dir_);
            return;
        }
        // Keep the screenshots, small: PNG instead of PPM.
        for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().extension() != ".ppm") continue;
            fs::path png = e.path();
            png.replace_extension(".png");
            if (sh("convert '" + e.path().string() + "' '" + png.string() + "' && echo ok") ==
                "ok\n") {
                fs::remove(e.path());
            }
        }
        std::printf("screenshots and the program's output: %s\n", dir_.c_str());
    }

    /// Starts `exe` with `cwd` as working directory and waits for its window and
    /// its first frame (the count 0, white).
    void start(const fs::path& exe, const fs::path& cwd) {
        ASSERT_LT(pid_, 0) << "a program is running already";
        log_ = dir_ / ("driftwell-" + std::to_string(++runs_) + ".log");
        const pid_t parent = getpid();
        pid_ = fork();
        ASSERT_GE(pid_, 0) << std::strerror(errno);
        if (pid_ == 0) {
            // The program goes when the test does, even if the test is killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(126);
            const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int null = open("/dev/null", O_RDONLY);
            if (out < 0 || null < 0 || chdir(cwd.c_str()) != 0) _exit(126);
            dup2(null, 0);
            dup2(out, 1);
            dup2(out, 2);
            if (wrapper.empty()) {
                execl(exe.c_str(), "driftwell", static_cast<char*>(nullptr));
            } else {
                execl("/bin/sh", "sh", wrapper.c_str(), "run", exe.c_str(),
                      static_cast<char*>(nullptr));
            }
            _exit(127);
        }

        // Its window, by its exact title.
        const auto until = steady::now() + 20s;
        std::string ids;
        while (steady::now() < until) {
            ASSERT_TRUE(running()) << "driftwell ended at start-up: " << output();
            ids = sh("xdotool search --name '^Driftwell$' 2>/dev/null");
            if (!ids.empty()) break;
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_FALSE(ids.empty()) << "no window titled Driftwell within 20 s";
        ASSERT_EQ(ids.find('\n'), ids.size() - 1) << "more than one window: " << ids;
        win_ = std::strtoul(ids.c_str(), nullptr, 10);
        // Where it is shown, once it is: a window may be named before it is
        // mapped, and only a mapped one can take the focus.
        std::string info;
        for (;;) {
            info = sh("xwininfo -id " + std::to_string(win_));
            if (field(info, "Map State: ") == "IsViewable" || steady::now() >= until) break;
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(field(info, "Map State: "), "IsViewable") << info;
        left_ = std::atoi(field(info, "Absolute upper-left X:").c_str());
        top_ = std::atoi(field(info, "Absolute upper-left Y:").c_str());
        view_ = viewport(std::atoi(field(info, "Width: ").c_str()),
                         std::atoi(field(info, "Height: ").c_str()));
        // With no window manager, nothing gives a Wine window the keyboard: it
        // gets keys only once given the focus, as a click on it would.
        if (wrapped_) {
            ASSERT_TRUE(xfocus(server_->display(), win_));
        }
        shot s;
        if (s.view = view_; s.whole()) {
            ASSERT_TRUE(waitfor("first-frame", s, [](const shot& t) {
                return count(t, white) == 0;
            })) << "no first frame showing the count 0 in white";
        } else {
            // At a fractional scale the counters' edges are mixed with black:
            // grey text in the corner, and the area black.
            ASSERT_TRUE(waitfor("first-frame", s, [](const shot& t) {
                int grey = 0;
                for (int y = 0; y < 16; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        const rgb c = t.at(x, y + 1);
                        grey += c.r > 100 && c.r == c.g && c.g == c.b;
                    }
                }
                return grey > 4 && near(t.at(areaw / 2, areah / 2), black);
            })) << "no first frame with white counters";
        }
    }

    bool running() {
        if (pid_ < 0) return false;
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == 0) return true;
        if (r == pid_) status_ = status;
        pid_ = -1;
        return false;
    }

    /// Waits at most `limit` for the program to end; its wait status.
    std::optional<int> ended(std::chrono::milliseconds limit = 20s) {
        const auto until = steady::now() + limit;
        while (steady::now() < until) {
            if (!running()) return status_;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    void kill9() {
        if (!running()) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    /// Presses Escape and waits for the program to end, which it must within
    /// 20 s, with status 0. Escape stays down: a program started after this
    /// one would end at once unless it is let go.
    void quit() {
        ASSERT_TRUE(xdo("keydown Escape"));
        const std::optional<int> status = ended();
        ASSERT_TRUE(status) << "still running 20 s after Escape";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "wait status " << *status << output();
    }

    /// What the program printed, on stdout and stderr.
    std::string printed() const {
        std::ifstream in(log_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// The same, for failure messages.
    std::string output() const {
        const std::string text = printed();
        return text.empty() ? "(no output)" : "\n" + text;
    }

    /// A screenshot, kept as <step>-<label>.ppm; fails the test if none can be taken.
    shot snap(const std::string& label) {
        char step[16];
        std::snprintf(step, sizeof step, "%02d-", ++steps_);
        const fs::path path = dir_ / (step + label + ".ppm");
        sh("import -window root -depth 8 'ppm:" + path.string() + "' 2>/dev/null");
        std::optional<shot> s = readppm(path);
        if (!s || s->w != server_->screenw() || s->h != server_->screenh()) {
            ADD_FAILURE() << "no screenshot " << path;
            s = shot{};  // all black
            s->w = server_->screenw();
            s->h = server_->screenh();
            s->px.assign(std::size_t(s->w) * std::size_t(s->h) * 3, 0);
        }
        s->left = left_;
        s->top = top_;
        s->view = view_;
        return *s;
    }

    /// Takes screenshots until `ok` holds on one, for at most `limit`; `s` is
    /// the last one taken (the only one kept, under `label`).
    template <class F>
    bool waitfor(const std::string& label, shot& s, F ok, std::chrono::milliseconds limit = 20s) {
        const int step = steps_;
        const auto until = steady::now() + limit;
        do {
            steps_ = step;
            s = snap(label);
            if (ok(s)) return true;
        } while (steady::now() < until && running());
        return false;
    }

    /// Moves the pointer to (x, y) of the drawing area (the middle of the
    /// window px that shows it).
    bool move(int x, int y) {
        return xdo("mousemove " +
                   std::to_string(left_ + view_.x +
                                  static_cast<int>(std::floor((x + 0.5) * view_.w / areaw))) +
                   " " +
                   std::to_string(top_ + view_.y +
                                  static_cast<int>(std::floor((y + 0.5) * view_.h / areah))));
    }

    /// Pours with the left button at row y, moving the pointer 64 px right
    /// from x0 after each screenshot (so that the heap spreads), until the
    /// count shown reaches n; then lets go and waits until every particle has
    /// come down to the heap on the floor (nothing lit above row 560). The
    /// counts read on the way are kept in `counts_`, the last screenshot in
    /// `heap_`.
    void pour(int x0, int y, long n) {
        counts_.clear();
        ASSERT_TRUE(move(x0, y));
        ASSERT_TRUE(xdo("mousedown 1"));
        shot& s = heap_;
        int x = x0;
        const bool poured = waitfor("pouring", s, [&](const shot& t) {
            const std::optional<long> c = count(t);
            if (c) counts_.push_back(*c);
            if (c && *c >= n) return true;
            x = std::min(x + 64, areaw - 1);
            move(x, y);
            return false;
        });
        ASSERT_TRUE(xdo("mouseup 1"));
        ASSERT_TRUE(poured) << "the count did not reach " << n << "; last read "
                            << (counts_.empty() ? -1 : counts_.back());
        ASSERT_TRUE(waitfor("gathered", s,
                            [](const shot& t) {
                                const scene v = look(t);
                                return count(t) && v.lit > 0 && v.top >= 560;
                            }))
            << "the particles did not come down to the floor: " << look(s);
    }

    /// A folder under the build folder for this test, removed after it.
    fs::path scratch() {
        tmp_ = artifacts.parent_path() / "e2e-scratch" / dir_.filename();
        fs::remove_all(*tmp_);
        fs::create_directories(*tmp_);
        return *tmp_;
    }

    int screenw_ = xvfb::width, screenh_ = xvfb::height;  ///< the screen a test asks for, px
    std::unique_ptr<xvfb> server_;
    bool wrapped_ = false;         ///< the wrapper opened its session for this test
    fs::path dir_;                 ///< this test's screenshots and logs
    std::optional<fs::path> tmp_;  ///< scratch folder, if made
    pid_t pid_ = -1;               ///< the running program, -1 when none
    int status_ = 0;               ///< its wait status once ended
    fs::path log_;                 ///< its output
    int runs_ = 0, steps_ = 0;
    unsigned long win_ = 0;        ///< its window
    int left_ = 0, top_ = 0;       ///< the window's corner on the screen
    viewport view_{areaw, areah};  ///< the drawing area in the window
    std::vector<long> counts_;     ///< counts read while pouring
    shot heap_;                    ///< the last screenshot pour() took
};

TEST_F(EndToEnd, OpensAWindowTitledDriftwellCentredOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    EXPECT_EQ(sh("xdotool getwindowname " + std::to_string(win_)), "Driftwell\n");
    const std::string info = sh("xwininfo -id " + std::to_string(win_));
    EXPECT_EQ(field(info, "Width: "), std::to_string(areaw));
    EXPECT_EQ(field(info, "Height: "), std::to_string(areah));
    EXPECT_EQ(left_, (xvfb::width - areaw) / 2);
    if (wrapped_) {
        // Under Wine with no window manager the X window is the client area
        // alone, while the window is centred with the frame Windows reckons, a
        // title bar above and a thin border below: the area sits half their
        // difference lower.
        EXPECT_GE(top_, (xvfb::height - areah) / 2);
        EXPECT_LE(top_, (xvfb::height - areah) / 2 + 20);
    } else {
        EXPECT_EQ(top_, (xvfb::height - areah) / 2);
    }

    // On the screen: a black area edged by the white root window, with the two
    // counters in white at the top-left corner and nothing else.
    const shot s = snap("window");
    EXPECT_TRUE(near(s.at(-1, -1), white)) << s.at(-1, -1);
    EXPECT_TRUE(near(s.at(areaw, areah), white)) << s.at(areaw, areah);
    EXPECT_TRUE(near(s.at(0, 0), black)) << s.at(0, 0);
    EXPECT_TRUE(near(s.at(areaw - 1, areah - 1), black)) << s.at(areaw - 1, areah - 1);
    EXPECT_EQ(count(s, white), 0);
    EXPECT_TRUE(frametime(s, white)) << "no frame time in white at (1, 20)";
    EXPECT_EQ(look(s).lit, 0) << look(s);
}

// Xvfb has no GPU, only Mesa's llvmpipe: the program draws on the canvas and
// has loaded none of that OpenGL, no library of it and no thread.
TEST_F(EndToEnd, OnTheCanvasItKeepsNoSoftwareRasteriserLoaded) {
    if (wrapped_) GTEST_SKIP() << "the program runs under a wrapper, not as a process of ours";
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    ASSERT_NO_FATAL_FAILURE(pour(200, 700, 20));
    EXPECT_EQ(rasteriser(pid_), "") << "with " << threadsof(pid_) << " threads";
    ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_F(EndToEnd, TheLeftButtonPoursBlueParticlesThatGatherOnTheFloor) {
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    ASSERT_NO_FATAL_FAILURE(pour(200, 700, 40));

    // The count printed in blue rose while the button was held.
    ASSERT_GE(counts_.size(), 2u);
    for (std::size_t i = 1; i < counts_.size(); ++i) EXPECT_LE(counts_[i - 1], counts_[i]);
    EXPECT_LT(counts_.front(), counts_.back());

    // Let go, it stops; the heap lies along the floor in the particles' blue.
    const std::optional<long> poured = count(heap_);
    ASSERT_TRUE(poured);
    EXPECT_GE(*poured, counts_.back());
    const shot s = snap("stopped");
    EXPECT_EQ(count(s), poured);
    EXPECT_TRUE(frametime(s)) << "no frame time in blue at (1, 20)";
    const scene v = look(heap_);
    EXPECT_GE(v.top, 560) << v;
    EXPECT_GT(v.cy, 640) << v;
    long floor = 0;  // lit pixels in the bottom row
    for (int x = 0; x < areaw; ++x) floor += !near(heap_.at(x, areah - 1), black);
    EXPECT_GT(floor, 40) << "nothing on the floor";
    EXPECT_EQ(v.odd, 0) << "pixels not of the particles' hue: " << v;
    EXPECT_GT(v.blue, v.lit / 4) << "too little plain blue: " << v;
}

TEST_F(EndToEnd, HoldingVDrawsStreaksInsteadOfSprites) {
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    ASSERT_NO_FATAL_FAILURE(pour(200, 700, 40));
    const scene sprites = look(heap_);
    EXPECT_LT(sprites.whole, sprites.lit / 2) << "the sprites are not soft: " << sprites;

    // Streaks: thin lines and single pixels (a particle at rest), nothing but
    // the particles' colour and its sums, and far fewer pixels than the sprites.
    ASSERT_TRUE(xdo("keydown v"));
    shot s;
    EXPECT_TRUE(waitfor("streaks", s,
                        [&](const shot& t) {
                            const scene v = look(t);
                            return v.lit > 0 && v.whole == v.lit && v.lit * 20 < sprites.lit;
                        }))
        << "sprites " << sprites << ", now " << look(s);
    ASSERT_TRUE(xdo("keyup v"));
    EXPECT_TRUE(waitfor("sprites-again", s,
                        [&](const shot& t) {
                            const scene v = look(t);
                            return v.lit > sprites.lit / 2 && v.whole < v.lit / 2;
                        }))
        << "sprites " << sprites << ", now " << look(s);
}

TEST_F(EndToEnd, TheRightButtonDrawsTheHeapToThePointer) {
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    ASSERT_NO_FATAL_FAILURE(pour(200, 700, 40));
    const scene before = look(heap_);
    constexpr int px = 300, py = 300;  // the pointer, up and to the left of the heap
    const double far = std::hypot(before.cx - px, before.cy - py);

    ASSERT_TRUE(move(px, py));
    ASSERT_TRUE(xdo("mousedown 3"));
    shot s;
    EXPECT_TRUE(waitfor("pulled", s,
                        [&](const shot& t) {
                            const scene v = look(t);
                            return v.lit > 0 && std::hypot(v.cx - px, v.cy - py) < far / 2;
                        }))
        << "before " << before << ", now " << look(s);
    ASSERT_TRUE(xdo("mouseup 3"));
}

TEST_F(EndToEnd, ACloseRequestLeavesItRunning) {
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    // The window asks to be told of a close request (the close box sends it).
    const std::string protocols = sh("xprop -id " + std::to_string(win_) + " WM_PROTOCOLS");
    ASSERT_NE(protocols.find("WM_DELETE_WINDOW"), std::string::npos) << protocols;
    ASSERT_TRUE(xclose(server_->display(), win_));

    // The request is queued ahead of this press: particles poured after it
    // show that the program went on past it.
    ASSERT_TRUE(move(500, 500));
    ASSERT_TRUE(xdo("mousedown 1"));
    shot s;
    EXPECT_TRUE(waitfor("pouring", s, [](const shot& t) {
        const std::optional<long> c = count(t);
        return c && *c > 0;
    }));
    ASSERT_TRUE(xdo("mouseup 1"));
    EXPECT_TRUE(running());
    EXPECT_EQ(sh("xdotool search --name '^Driftwell$'"), std::to_string(win_) + "\n");

    // Escape still ends it, cleanly.
    ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_F(EndToEnd, EscapeEndsItWithStatus0) {
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    ASSERT_TRUE(move(500, 500));
    ASSERT_TRUE(xdo("mousedown 1"));
    shot s;
    ASSERT_TRUE(waitfor("pouring", s, [](const shot& t) {
        const std::optional<long> c = count(t);
        return c && *c >= 10;
    }));
    ASSERT_NO_FATAL_FAILURE(quit());
    EXPECT_EQ(sh("xdotool search --name '^Driftwell$'"), "");
}

/// The red light one particle drawn with `img` adds to the picture: its
/// texels' red times alpha, tinted by the particles' colour, over the 1.5 x 1.5
/// times larger area it is drawn on.
double light(const image& img) {
    double sum = 0;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
        sum += img.rgba[i] * (img.rgba[i + 3] / 255.0);
    return sum * (blue.r / 255.0) * 1.5 * 1.5;
}

/// Whether the particles in `s` are drawn with the sprite file rather than the
/// built-in disc, told by the red light per particle: the sprite (32 px, drawn
/// 48 px wide) holds about three times the disc's (16 px, drawn 24 px wide).
/// Overlaps and the floor hide a little of either.
::testing::AssertionResult drawnwithsprite(const shot& s) {
    const std::optional<image> sprite = loadbmp(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp");
    if (!sprite) return ::testing::AssertionFailure() << "assets/blob.bmp unreadable";
    const double one = light(*sprite), other = light(disc());
    const std::optional<long> c = count(s);
    if (!c || *c <= 0) return ::testing::AssertionFailure() << "no count to be read";
    const double got = look(s).red / static_cast<double>(*c);
    std::ostringstream what;
    what << "red light per particle " << got << " (the sprite's " << one << ", the disc's " << other
         << ")";
    // The nearer by ratio.
    if (got * got > one * other) return ::testing::AssertionSuccess() << what.str();
    return ::testing::AssertionFailure() << what.str();
}

TEST_F(EndToEnd, StartedFromAnotherFolderItStillFindsItsSprite) {
    ASSERT_FALSE(fs::exists("/blob.bmp"));
    // The same picture started from its own folder and from the root.
    for (const fs::path& cwd : {program.parent_path(), fs::path("/")}) {
        SCOPED_TRACE("started in " + cwd.string());
        ASSERT_NO_FATAL_FAILURE(start(program, cwd));
        ASSERT_NO_FATAL_FAILURE(pour(200, 700, 40));
        EXPECT_TRUE(drawnwithsprite(heap_));
        EXPECT_EQ(look(heap_).odd, 0) << look(heap_);
        ASSERT_TRUE(xdo("keydown Escape"));
        ASSERT_TRUE(ended());
        ASSERT_TRUE(xdo("keyup Escape"));
    }
}

TEST_F(EndToEnd, WithoutItsSpriteFileItStillDrawsParticles) {
    // The program alone, but for the libraries that travel beside it (SDL2.dll
    // on Windows).
    const fs::path alone = scratch() / program.filename();
    fs::copy_file(program, alone);
    for (const auto& e : fs::directory_iterator(program.parent_path())) {
        if (e.path().extension() == ".dll")
            fs::copy_file(e.path(), alone.parent_path() / e.path().filename());
    }
    ASSERT_FALSE(fs::exists(alone.parent_path() / "blob.bmp"));
    // Started where a sprite file lies: not its folder, so not its sprite.
    ASSERT_NO_FATAL_FAILURE(start(alone, program.parent_path()));
    ASSERT_NO_FATAL_FAILURE(pour(200, 700, 40));
    const scene v = look(heap_);
    EXPECT_GT(v.lit, 0);
    EXPECT_EQ(v.odd, 0) << v;
    EXPECT_FALSE(drawnwithsprite(heap_)) << "not the built-in disc";
}

/// The lines of `text` that begin with `prefix`.
std::vector<std::string> linesfrom(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

TEST_F(EndToEnd, ABadSpriteFileIsNamedOnStderrAndTheDiscDrawnInstead) {
    const fs::path home = scratch();
    fs::copy_file(program, home / "driftwell");
    const fs::path blob = home / "blob.bmp";
    std::ifstream in(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp", std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(good.size(), 14u + 40u + 32u * 32u * 3u);
    const auto write = [&](const std::string& bytes) {
        std::ofstream(blob, std::ios::binary) << bytes;
    };

    struct bad {
        const char* what;
        std::function<void()> make;  ///< puts it in place as blob.bmp
        std::string reason;          ///< what the line says after the file's name
    };
    const std::vector<bad> cases = {
        // Once a start-up that froze for good: a FIFO, which has no writer.
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(blob.c_str(), 0644), 0); },
         "a FIFO (named pipe), not a regular file"},
        {"a directory", [&] { fs::create_directory(blob); }, "a directory"},
        {"a truncated file", [&] { write(good.substr(0, 1000)); },
         "truncated: the pixel rows need 3072 bytes from offset 54, the file has 1000"},
        {"a header claiming 100000 x 100000 pixels",
         [&] {
             std::string b = good;
             b.replace(18, 8, std::string("\xA0\x86\x01\x00\xA0\x86\x01\x00", 8));
             write(b);
         },
         "header claims 100000 x 100000 pixels"},
        {"a dangling link", [&] { fs::create_symlink(home / "nowhere.bmp", blob); },
         "a dangling link (it points to nothing)"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", blob); },
         "a character device, not a regular file"},
        {"a link to /dev/urandom", [&] { fs::create_symlink("/dev/urandom", blob); },
         "a character device, not a regular file"},
        {"missing", [] {}, "missing"},
    };
    bool poured = false;
    for (const bad& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(blob);
        ASSERT_NO_FATAL_FAILURE(c.make());
        // Started from elsewhere; start() waits for the first frame, so a
        // start-up that hangs fails here.
        ASSERT_NO_FATAL_FAILURE(start(home / "driftwell", "/"));
        if (!poured) {  // once is enough to see the disc
            ASSERT_NO_FATAL_FAILURE(pour(200, 700, 40));
            EXPECT_FALSE(drawnwithsprite(heap_)) << "not the built-in disc";
            EXPECT_EQ(look(heap_).odd, 0) << look(heap_);
            poured = true;
        }
        ASSERT_NO_FATAL_FAILURE(quit());
        ASSERT_TRUE(xdo("keyup Escape"));

        const std::string text = printed();
        const std::vector<std::string> lines = linesfrom(text, "driftwell:");
        EXPECT_EQ(lines, std::vector<std::string>{"driftwell: " + blob.string() + ": " + c.reason +
                                                  "; drawing a plain disc instead"})
            << text;
    }
}

/// The numbers of a property as `xprop -notype 32c` prints it ("NAME = 1, 2, ...").
std::vector<unsigned long> cardinals(const std::string& text) {
    std::vector<unsigned long> v;
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) return v;
    std::istringstream in(text.substr(eq + 1));
    std::string item;
    while (std::getline(in, item, ',')) v.push_back(std::stoul(item));
    return v;
}

TEST_F(EndToEnd, StartedThroughALinkFromAnyFolderItFindsItsSpriteAndNamesItself) {
    // The installed program when the install tests name it, or else a link to
    // the one built here, in a folder of its own: bin/driftwell, as installed.
    fs::path link;
    if (const char* installed = std::getenv("DRIFTWELL_INSTALLED")) {
        link = installed;
    } else {
        link = scratch() / "bin" / "driftwell";
        fs::create_directories(link.parent_path());
        fs::create_symlink(program, link);
    }
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    ASSERT_FALSE(fs::exists(link.parent_path() / "blob.bmp"));
    ASSERT_FALSE(fs::exists("/blob.bmp"));

    ASSERT_NO_FATAL_FAILURE(start(link, "/"));
    const std::string id = std::to_string(win_);
    // Its class is the desktop entry's StartupWMClass, its icon the one
    // installed for desktops, as the window's own pixels.
    EXPECT_EQ(sh("xprop -id " + id + " WM_CLASS"),
              "WM_CLASS(STRING) = \"org.driftwell.Driftwell\", \"org.driftwell.Driftwell\"\n");
    const std::vector<unsigned long> icon =
        cardinals(sh("xprop -id " + id + " -notype 32c _NET_WM_ICON"));
    const image want = iconimage(64);
    ASSERT_EQ(icon.size(), 2u + 64u * 64u);
    EXPECT_EQ(icon[0], 64u);
    EXPECT_EQ(icon[1], 64u);
    long differ = 0;
    for (std::size_t i = 0; i < 64u * 64u; ++i) {
        const std::uint8_t* p = &want.rgba[i * 4];
        const unsigned long argb = static_cast<unsigned long>(p[3]) << 24 |
                                   static_cast<unsigned long>(p[0]) << 16 |
                                   static_cast<unsigned long>(p[1]) << 8 | p[2];
        differ += icon[2 + i] != argb;
    }
    EXPECT_EQ(differ, 0) << "icon pixels unlike the design";

    ASSERT_NO_FATAL_FAILURE(pour(200, 700, 40));
    EXPECT_TRUE(drawnwithsprite(heap_));
    EXPECT_EQ(look(heap_).odd, 0) << look(heap_);
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string text = printed();
    EXPECT_EQ(linesfrom(text, "driftwell:"), std::vector<std::string>{}) << text;
}

/// A desktop the program opens on: the screen, its usable area as a window
/// manager would publish it (_NET_WORKAREA), its scale (Xft.dpi), and the
/// window the program must open there; with no window manager, or with
/// openbox and panels (dock) of its own.
struct desktop {
    const char* name;
    int w, h;                 ///< the screen, px
    int ux, uy, uw, uh;       ///< the usable area set by hand; uw 0: none
    int dpi;                  ///< Xft.dpi; 0: none set
    int winw, winh, x, y;     ///< the window the program must open, px
    bool openbox = false;     ///< run openbox, which publishes the usable area itself
    int top = 0, bottom = 0;  ///< panels' heights, px (with openbox)
};

/// The real program on screens of other sizes and scales, set up before it
/// starts (the server is not reset between clients, so they stay).
class Desktops : public EndToEnd, public ::testing::WithParamInterface<desktop> {
protected:
    Desktops() {
        screenw_ = GetParam().w;
        screenh_ = GetParam().h;
    }

    void SetUp() override {
        EndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!installed("xrdb")) {
            GTEST_SKIP() << "xrdb is not installed (Debian package x11-xserver-utils)";
        }
        const desktop& d = GetParam();
        if (d.openbox) {
            ASSERT_NO_FATAL_FAILURE(runopenbox(d));
        }
        int status = 0;
        if (d.uw > 0) {
            const std::string area = std::to_string(d.ux) + "," + std::to_string(d.uy) + "," +
                                     std::to_string(d.uw) + "," + std::to_string(d.uh);
            sh("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA " + area + " 2>&1", &status);
            ASSERT_EQ(status, 0) << "xprop could not set _NET_WORKAREA";
        }
        if (d.dpi > 0) {
            sh("echo 'Xft.dpi: " + std::to_string(d.dpi) + "' | xrdb -nocpp -merge 2>&1", &status);
            ASSERT_EQ(status, 0) << "xrdb could not set Xft.dpi";
        }
    }

    void TearDown() override {
        for (const pid_t p : helpers_) {
            kill(p, SIGTERM);
            waitpid(p, nullptr, 0);
        }
        helpers_.clear();
        EndToEnd::TearDown();
    }

    /// Starts a program on the test's display; it goes when the test does.
    void spawn(const std::vector<std::string>& args) {
        const pid_t parent = getpid();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(126);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        helpers_.push_back(pid);
    }

    /// openbox, and the panels, and waits until openbox has published the
    /// work area they leave.
    void runopenbox(const desktop& d) {
        if (!installed("openbox")) {
            GTEST_SKIP() << "openbox is not installed (Debian package openbox)";
        }
        ASSERT_NO_FATAL_FAILURE(spawn({"openbox", "--sm-disable"}));
        if (d.top > 0) {
            ASSERT_NO_FATAL_FAILURE(spawn({DRIFTWELL_DOCK, "top", std::to_string(d.top)}));
        }
        if (d.bottom > 0) {
            ASSERT_NO_FATAL_FAILURE(spawn({DRIFTWELL_DOCK, "bottom", std::to_string(d.bottom)}));
        }
        const std::string want = "_NET_WORKAREA(CARDINAL) = 0, " + std::to_string(d.top) + ", " +
                                 std::to_string(d.w) + ", " +
                                 std::to_string(d.h - d.top - d.bottom);
        const auto until = steady::now() + 10s;
        std::string area;
        while ((area = sh("xprop -root _NET_WORKAREA 2>/dev/null")).rfind(want, 0) != 0 &&
               steady::now() < until) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(area.rfind(want, 0), 0u)
            << "openbox published no work area " << want << ": " << area;
    }

    std::vector<pid_t> helpers_;  ///< openbox and the panels

    /// The window's place and size, from xwininfo.
    struct geometry {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const geometry&) const = default;
    };
    geometry where() const {
        const std::string info = sh("xwininfo -id " + std::to_string(win_));
        return {std::atoi(field(info, "Absolute upper-left X:").c_str()),
                std::atoi(field(info, "Absolute upper-left Y:").c_str()),
                std::atoi(field(info, "Width: ").c_str()),
                std::atoi(field(info, "Height: ").c_str())};
    }
    /// Waits (at most 5 s) for the window to take geometry g, then draws
    /// through it from then on.
    bool becomes(const geometry& g) {
        const auto until = steady::now() + 5s;
        geometry now;
        while ((now = where()) != g && steady::now() < until) std::this_thread::sleep_for(20ms);
        left_ = now.x;
        top_ = now.y;
        view_ = viewport(now.w, now.h);
        return now == g;
    }

    /// The window px on the screen that shows area px (x, y), as move() puts
    /// the pointer there.
    std::pair<int, int> onscreen(int x, int y) const {
        return {left_ + view_.x + static_cast<int>(std::floor((x + 0.5) * view_.w / areaw)),
                top_ + view_.y + static_cast<int>(std::floor((y + 0.5) * view_.h / areah))};
    }

    /// Holds the left button still at area px (x, y) until particles show
    /// within a sprite's reach of the pointer, then lets go: the particles
    /// poured so far must lie round the pointer (they only start falling).
    void pourunder(int x, int y) {
        const auto [px, py] = onscreen(x, y);
        // The sprite is 32 px drawn at 1.5: 24 area px from its centre to its
        // edge, scaled; and a few px for the frames the screenshot lags.
        const int reach = static_cast<int>(std::ceil(24 * view_.scale)) + 8;
        const auto [cx, cy] = onscreen(boxw, boxh);
        const int ax0 = left_ + view_.x, ay0 = top_ + view_.y;
        const int ax1 = ax0 + view_.w, ay1 = ay0 + view_.h;
        ASSERT_TRUE(move(x, y));
        ASSERT_TRUE(xdo("mousedown 1"));
        // The particles' px in screen rectangle [x0, x1) x [y0, y1), the
        // counters' corner left out: how many, and their centroid.
        struct spot {
            long n = 0;
            double x = 0, y = 0;
        };
        auto lit = [&](const shot& t, int x0, int y0, int x1, int y1) {
            spot p;
            for (int sy = std::max(y0, ay0); sy < std::min(y1, ay1); ++sy) {
                for (int sx = std::max(x0, ax0); sx < std::min(x1, ax1); ++sx) {
                    if ((sx < cx && sy < cy) || near(t.screen(sx, sy), black)) continue;
                    ++p.n;
                    p.x += sx;
                    p.y += sy;
                }
            }
            if (p.n) {
                p.x /= double(p.n);
                p.y /= double(p.n);
            }
            return p;
        };
        shot s;
        const bool shown = waitfor("pour-under-pointer", s, [&](const shot& t) {
            return lit(t, px - reach, py - reach, px + reach, py + reach).n > 20;
        });
        ASSERT_TRUE(xdo("mouseup 1"));
        ASSERT_TRUE(shown) << "no particles within " << reach << " px of the pointer at (" << px
                           << ", " << py << ")";
        const spot all = lit(s, ax0, ay0, ax1, ay1);
        EXPECT_NEAR(all.x, px, reach) << "the particles lie to one side of the pointer";
        EXPECT_NEAR(all.y, py, 2 * reach) << "the particles lie above or below the pointer";
    }
};

TEST_P(Desktops, TheWindowTakesTheDesktopsScaleAndFitsItsUsableArea) {
    const desktop& d = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    EXPECT_EQ(where(), (geometry{d.x, d.y, d.winw, d.winh}));
    if (d.openbox) {
        // openbox's frame in its default theme: a border of 1, a title bar of
        // 20 (with the border). The window and the frame fit between the panels.
        EXPECT_EQ(sh("xprop -id " + std::to_string(win_) + " _NET_FRAME_EXTENTS"),
                  "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 1\n");
    }
    // The area fills the window: black to its edges, the root's white round it.
    const shot s = snap("window");
    EXPECT_EQ(view_.area(), (region{0, 0, d.winw, d.winh}));
    for (const auto& [x, y] :
         {std::pair{0, 0}, {d.winw - 1, 0}, {0, d.winh - 1}, {d.winw - 1, d.winh - 1}}) {
        EXPECT_TRUE(near(s.screen(left_ + x, top_ + y), black)) << x << "," << y;
    }
    // Round it the root's white, where no frame is drawn.
    if (!d.openbox && left_ > 0) {
        EXPECT_TRUE(near(s.screen(left_ - 1, top_), white));
    }
    if (!d.openbox && top_ + d.winh < d.h) {
        EXPECT_TRUE(near(s.screen(left_, top_ + d.winh), white));
    }
    if (s.whole()) {
        EXPECT_EQ(count(s, white), 0);
    }
    ASSERT_NO_FATAL_FAILURE(quit());
}

// Pouring at a fractional scale: the particles start under the pointer.
TEST_P(Desktops, APourLandsUnderThePointer) {
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    ASSERT_NO_FATAL_FAILURE(pourunder(700, 300));
    ASSERT_NO_FATAL_FAILURE(quit());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Desktops,
    ::testing::Values(
        // A laptop with a top panel of 27 px and a bottom one of 40: as large
        // as the room between them, centred across.
        desktop{"laptop1366panels", 1366, 768, 0, 27, 1366, 701, 96, 935, 701, 215, 27},
        // 1080p at 96 dpi: today's window, centred.
        desktop{"fullhd96", 1920, 1080, 0, 0, 0, 0, 0, 1024, 768, 448, 156},
        // At 144 dpi 1536 x 1152 would not fit: as tall as the screen.
        desktop{"fullhd144", 1920, 1080, 0, 0, 0, 0, 144, 1440, 1080, 240, 0},
        // 4K at 200 % with a 54 px panel at the top: twice today's.
        desktop{"uhd192", 3840, 2160, 0, 54, 3840, 2106, 192, 2048, 1536, 896, 339},
        desktop{"hd720", 1280, 720, 0, 0, 0, 0, 96, 960, 720, 160, 0},
        // The same laptop under openbox with its frame: a top panel of 27 px
        // and a bottom one of 40. The frame (1, 1, 20, 1) takes room too:
        // 907 x 680, the frame's corner at (228, 27).
        desktop{"laptop1366openbox", 1366, 768, 0, 0, 0, 0, 96, 907, 680, 229, 47, true, 27, 40}),
    [](const ::testing::TestParamInfo<desktop>& i) { return std::string(i.param.name); });

/// F11 and Alt+Enter, each on a 1080p screen at 96 dpi.
class Fullscreen : public Desktops {};

TEST_P(Fullscreen, TheKeyFillsTheScreenWithBarsAndTheSameKeyReturns) {
    const desktop& d = GetParam();
    const std::string key = d.name[0] == 'F' ? "F11" : "alt+Return";
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    const geometry windowed{d.x, d.y, d.winw, d.winh};
    ASSERT_EQ(where(), windowed);

    ASSERT_TRUE(xdo("key " + key));
    ASSERT_TRUE(becomes({0, 0, d.w, d.h})) << "not fullscreen after " << key;
    // 1440 x 1080 in the middle, bars of 240 px either side, black.
    ASSERT_EQ(view_.area(), (region{240, 0, 1680, 1080}));
    shot s;
    const bool barsblack = waitfor("fullscreen", s, [&](const shot& t) {
        for (int y = 0; y < d.h; y += 7) {
            for (const int x : {0, 120, 239, 1680, 1800, 1919}) {
                if (!near(t.screen(x, y), black)) return false;
            }
        }
        return near(t.at(areaw / 2, areah / 2), black);
    });
    EXPECT_TRUE(barsblack) << "the bars are not black";
    ASSERT_NO_FATAL_FAILURE(pourunder(700, 300));

    ASSERT_TRUE(xdo("key " + key));
    ASSERT_TRUE(becomes(windowed)) << "not back to the window after " << key;
    ASSERT_TRUE(waitfor("windowed-again", s, [](const shot& t) {
        const std::optional<long> n = count(t);
        return n && *n > 0;
    })) << "the window shows no count again";
    ASSERT_NO_FATAL_FAILURE(quit());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Fullscreen,
    ::testing::Values(desktop{"F11", 1920, 1080, 0, 0, 0, 0, 96, 1024, 768, 448, 156},
                      desktop{"AltEnter", 1920, 1080, 0, 0, 0, 0, 96, 1024, 768, 448, 156},
                      // With a window manager, which makes it fullscreen and
                      // gives it back its place (the frame's corner at (447, 145)).
                      desktop{"F11openbox", 1920, 1080, 0, 0, 0, 0, 96, 1024, 768, 448, 165, true},
                      desktop{"AltEnterOpenbox", 1920, 1080, 0, 0, 0, 0, 96, 1024, 768, 448, 165,
                              true}),
    [](const ::testing::TestParamInfo<desktop>& i) { return std::string(i.param.name); });

/// The window given another size than it asked for, as a tiling window
/// manager gives it its tile (here another client resizes it: no window
/// manager runs).
class Resized : public Desktops {};

TEST_P(Resized, TheAreaFitsTheSizeItGotWithBlackBarsNeverCut) {
    const desktop& d = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(program, program.parent_path()));
    ASSERT_TRUE(xdo("windowsize " + std::to_string(win_) + " 1200 700"));
    ASSERT_TRUE(becomes({d.x, d.y, 1200, 700})) << "the window was not resized";
    // 700 / 768 of the area: 933 x 700, bars of 133 and 134 px either side.
    ASSERT_EQ(view_.area(), (region{133, 0, 1066, 700}));
    shot s;
    EXPECT_TRUE(waitfor("resized", s, [&](const shot& t) {
        for (int y = 0; y < 700; y += 5) {
            for (const int x : {0, 132, 1066, 1199}) {
                if (!near(t.screen(left_ + x, top_ + y), black)) return false;
            }
        }
        // The counters, at the area's corner and no longer at the window's.
        int grey = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const rgb c = t.at(x, y + 1);
                grey += c.r > 100 && c.r == c.g && c.g == c.b;
            }
        }
        return grey > 4;
    })) << "the bars are not black, or the counters not at the area's corner";
    ASSERT_NO_FATAL_FAILURE(pourunder(700, 300));
    ASSERT_NO_FATAL_FAILURE(quit());
}

INSTANTIATE_TEST_SUITE_P(
    Tile, Resized,
    ::testing::Values(desktop{"fullhd96", 1920, 1080, 0, 0, 0, 0, 96, 1024, 768, 448, 156}),
    [](const ::testing::TestParamInfo<desktop>& i) { return std::string(i.param.name); });

}  // namespace
