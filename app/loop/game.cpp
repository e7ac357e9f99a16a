#include "loop/game.h"

#include <cstddef>
#include <string>

#include "images/disc.h"
#include "loop/draw.h"
#include "sim/pull.h"
#include "sim/verlet.h"

namespace {
constexpr std::int32_t pourcap = 1000;  ///< no pouring beyond this many particles
constexpr int left = 1;                 ///< mouse button that pours
constexpr int right = 2;                ///< mouse button that pulls
}  // namespace

game::game(screen& s, devices& d, std::optional<image> sprite, landmarks* watch)
    : s_(s),
      d_(d),
      watch_(watch),
      pacer_([&d] { return d.millisecs(); }, [&d](int ms) { d.delay(ms); }),
      world_(std::make_unique<store>()) {
    if (sprite) blob_ = s_.loadimage(*sprite);
    // Without a usable sprite the particles are drawn as a built-in soft disc.
    if (blob_ < 0) blob_ = s_.loadimage(disc());
    stamp_ = d_.millisecs();
}

bool game::compose() {
    if (d_.keydown(vk::escape)) return false;
    if (watch_) watch_->framebegins();
    s_.cls();
    pour();
    pullall();
    updateall(s_, d_, *world_, blob_, watch_);
    counters();
    return true;
}

void game::show() {
    if (watch_) watch_->presenting();
    s_.present();
    if (watch_) watch_->presented();
}

bool game::frame() {
    if (!compose()) return false;
    pacer_.wait();
    show();
    return true;
}

game::tick game::poll(std::uint32_t beat) {
    if (!pacer_.due(beat)) return tick::idle;
    if (!compose()) return tick::ended;
    show();
    return tick::shown;
}

int game::run() {
    while (frame()) {
    }
    return 0;
}

void game::pour() {
    // The counter makes the first frame the button is ever held pour nothing;
    // after that, one particle per frame while it is held.
    if (d_.mousedown(left)) ++pours_;
    if (d_.mousedown(left) && pours_ > 1) {
        pours_ = 1;
        if (world_->vcount < pourcap) {
            const int x = d_.mousex();
            const int y = d_.mousey();
            verlet::Create(*world_, static_cast<float>(x), static_cast<float>(y), 1.0f, 2.0f, 0);
        }
    }
}

void game::pullall() {
    if (!d_.mousedown(right)) return;
    for (std::int32_t i = 0; i < world_->vcount; ++i) {
        const int x = d_.mousex();
        const int y = d_.mousey();
        pull(*world_->verlets[static_cast<std::size_t>(i)], static_cast<float>(x),
             static_cast<float>(y));
    }
}

void game::counters() {
    s_.drawtext(std::to_string(world_->vcount), 1, 1);
    const std::uint32_t t = d_.millisecs();
    // The clock wraps every 2^32 ms; the signed difference stays right across it.
    s_.drawtext(std::to_string(static_cast<std::int32_t>(t - stamp_)), 1, 20);
    if (watch_) watch_->drawn();
    stamp_ = d_.millisecs();
}
