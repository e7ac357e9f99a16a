// statehash: one scripted run of Driftwell's frame loop drawn on the CPU canvas,
// summed up as hashes of every particle's record after every frame and of the
// picture every 100 frames. Built natively and for WebAssembly, the two must
// print the same lines (the wasm build's statehash_matches_native test compares
// them): the simulation's arithmetic and the canvas's pixels are exact on every
// platform, and any divergence shows here first.
//
//   statehash [--kernels NAME]      scalar, sse2, avx2 or simd128; default the best
//
// The script pours with the pointer sweeping across the area and beyond its
// edges, presses again, pours below the floor, pulls with the pointer circling
// out past the top and bottom and then far outside, holds V for streaks, and
// pours and pulls at once with the pointer still, up to the 1000-particle cap;
// the clock is a fake that moves only when the pacer sleeps, so the frame-time
// counter is the same too.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "canvas/canvas.h"
#include "images/bmp.h"
#include "loop/game.h"
#include "loop/landmarks.h"
#include "sim/store.h"
#include "sim/verlet.h"
#include "sim/world.h"

namespace {

constexpr long frames = 1800;
constexpr long checkpoint = 100;  ///< frames between two hashes of the picture

/// FNV-1a, 64 bits, over bytes.
struct fnv {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    }
    template <class T>
    void add(const T& v) {
        add(&v, sizeof v);
    }
};

/// The devices played by the script, with a fake clock; it counts the frames
/// as the game begins them.
class hashscript final : public devices, public landmarks {
public:
    void framebegins() override { ++frame_; }

    bool keydown(int vk) override {
        if (vk == vk::escape) return frame_ >= frames;
        return vk == vk::v && between(1400, 1600);
    }
    bool mousedown(int button) override {
        if (button == 1) return between(0, 900) || between(950, 1000) || between(1600, 1700);
        if (button == 2) return between(1000, 1400) || between(1600, 1700);
        return false;
    }
    int mousex() override { return pointer()[0]; }
    int mousey() override { return pointer()[1]; }

    std::uint32_t millisecs() override { return now_; }
    void delay(int ms) override { now_ += static_cast<std::uint32_t>(ms); }

    long frame() const { return frame_; }

private:
    /// Whether the frame under way (counted from 0) is in [from, to).
    bool between(long from, long to) const { return frame_ - 1 >= from && frame_ - 1 < to; }

    std::array<int, 2> pointer() const {
        const long f = frame_ - 1;
        if (f < 900) {
            // To and fro from 60 px left of the area to 60 px right of it, 8 px a
            // frame, dipping above the top for a while.
            const long span = world::width + 120;
            const long k = (f * 8) % (2 * span);
            const long x = (k < span ? k : 2 * span - k) - 60;
            return {static_cast<int>(x), f >= 200 && f < 260 ? -20 : 150};
        }
        if (f < 1000) return {512, world::height + 100};  // below the floor
        if (f < 1300) {
            // Circling about the middle, out past the top and the bottom.
            const double a = 2 * 3.14159265358979323846 * double(f - 1000) / 150;
            return {512 + static_cast<int>(std::lround(300 * std::cos(a))),
                    400 + static_cast<int>(std::lround(450 * std::sin(a)))};
        }
        if (f < 1400) return {-500, 2000};
        return {300, 300};
    }

    long frame_ = 0;  ///< frames begun
    std::uint32_t now_ = 1000;
};

std::uint64_t pixelhash(canvas& c) {
    c.settle();
    fnv h;
    for (int y = 0; y < c.height(); ++y) {
        h.add(c.pixels() + static_cast<std::size_t>(y) * c.pitch(),
              static_cast<std::size_t>(c.width()) * 4);
    }
    return h.h;
}

}  // namespace

int main(int argc, char** argv) {
    canvas c(world::width, world::height);
    if (argc == 3 && std::strcmp(argv[1], "--kernels") == 0) {
        bool known = false;
        for (kernel k : allkernels) {
            if (std::strcmp(argv[2], nameof(k)) == 0 && c.usekernels(k)) known = true;
        }
        if (!known) {
            std::fprintf(stderr, "statehash: no kernels %s here\n", argv[2]);
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: statehash [--kernels NAME]\n");
        return 2;
    }
    const std::string file = DRIFTWELL_SOURCE_DIR "/assets/blob.bmp";
    std::string why;
    std::optional<image> sprite = loadbmp(file, &why);
    if (!sprite) {
        std::fprintf(stderr, "statehash: %s: %s\n", file.c_str(), why.c_str());
        return 1;
    }

    hashscript p;
    game g(c, p, std::move(sprite), &p);
    fnv state;
    while (g.frame()) {
        const store& s = g.particles();
        for (std::int32_t i = 0; i < s.vcount; ++i) {
            const verlet& v = *s.verlets[static_cast<std::size_t>(i)];
            state.add(v.x);
            state.add(v.y);
            state.add(v.ox);
            state.add(v.oy);
            state.add(v.done);
        }
        if (p.frame() % checkpoint == 0) {
            std::printf("frame %4ld particles %4d state %016llx picture %016llx\n", p.frame(),
                        s.vcount, static_cast<unsigned long long>(state.h),
                        static_cast<unsigned long long>(pixelhash(c)));
        }
    }
    return 0;
}
