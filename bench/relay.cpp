/*
 * Answers the game's input queries from the script while timing its frames. framebegins() sets the
 * phase and pointer those answers come from until the next frame; the later landmarks stamp f_,
 * which presented() turns into one sample.
 */
#include "bench/relay.h"

bool relay::keydown(int vk) {
    const bool real = ask([&] { return real_.keydown(vk); });
    if (vk == vk::escape) return real || done_ >= frames_;
    return keyheld(vk, phase_);
}

bool relay::mousedown(int button) {
    ask([&] { return real_.mousedown(button); });
    return held(button, phase_);
}

int relay::mousex() {
    // The comparison only gives ask() its bool; the real position is dropped.
    ask([&] { return real_.mousex() != 0; });
    return x_;
}

int relay::mousey() {
    ask([&] { return real_.mousey() != 0; });
    return y_;
}

std::uint32_t relay::millisecs() {
    if (!started_) {
        start_ = now();  // the pacer's first reading: its deadlines count from here
        started_ = true;
    }
    return real_.millisecs();
}

void relay::delay(int ms) {
    const double t = now();
    real_.delay(ms);
    f_.slept += now() - t;
}

void relay::framebegins() {
    f_ = {};
    f_.begins = now();
    // The script wraps: with cycle_ 3600, frame 3600 is script frame 0, pouring again.
    phase_ = phaseof(done_ % cycle_, cycle_);
    movepointer(done_ % cycle_, cycle_, x_, y_);
    input_ = 0;
    begun();
}

void relay::simulated() {
    f_.simulated = now();
}

void relay::drawn() {
    f_.drawn = now();
}

void relay::presenting() {
    f_.presenting = now();
}

void relay::presented() {
    f_.presented = now();
    sample s;
    s.sim = f_.simulated - f_.begins;
    s.drawing = f_.drawn - f_.simulated;
    s.present = f_.presented - f_.presenting;
    // Unlike the spans above, this takes in the gap between drawn() and presenting(), less the
    // time in delay().
    s.work = f_.presented - f_.begins - f_.slept;
    s.input = timed_ ? input_ : -1;
    s.cpu = -1;
    s.particles = store_ ? store_->vcount : 0;
    measure(s);
    samples_.push_back(s);
    end_ = f_.presented;
    ++done_;
    ended();
}
