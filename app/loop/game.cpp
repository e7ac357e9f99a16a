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

game::game(platform& p, std::optional<image> sprite, landmarks* watch)
    : p_(p),
      watch_(watch),
      pacer_([&p] { return p.millisecs(); }, [&p](int ms) { p.delay(ms); }),
      world_(std::make_unique<store>()) {
    if (sprite) blob_ = p_.loadimage(*sprite);
    // Without a usable sprite the particles are drawn as a built-in soft disc.
    if (blob_ < 0) blob_ = p_.loadimage(disc());
    stamp_ = p_.millisecs();
}

bool game::compose() {
    if (p_.keydown(vk::escape)) return false;
    if (watch_) watch_->framebegins();
    p_.cls();
    pour();
    pullall();
    updateall(p_, *world_, blob_, watch_);
    counters();
    return true;
}

void game::show() {
    if (watch_) watch_->presenting();
    p_.present();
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
    if (p_.mousedown(left)) ++pours_;
    if (p_.mousedown(left) && pours_ > 1) {
        pours_ = 1;
        if (world_->vcount < pourcap) {
            const int x = p_.mousex();
            const int y = p_.mousey();
            verlet::Create(*world_, static_cast<float>(x), static_cast<float>(y), 1.0f, 2.0f, 0);
        }
    }
}

void game::pullall() {
    if (!p_.mousedown(right)) return;
    for (std::int32_t i = 0; i < world_->vcount; ++i) {
        const int x = p_.mousex();
        const int y = p_.mousey();
        pull(*world_->verlets[static_cast<std::size_t>(i)], static_cast<float>(x),
             static_cast<float>(y));
    }
}

void game::counters() {
    p_.drawtext(std::to_string(world_->vcount), 1, 1);
    const std::uint32_t t = p_.millisecs();
    // The clock wraps every 2^32 ms; the signed difference stays right across it.
    p_.drawtext(std::to_string(static_cast<std::int32_t>(t - stamp_)), 1, 20);
    if (watch_) watch_->drawn();
    stamp_ = p_.millisecs();
}
