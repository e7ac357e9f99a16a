#include "canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "canvas/clearing.h"
#include "canvas/filter.h"
#include "canvas/saturate.h"
#include "images/font.h"

namespace {

constexpr std::uint32_t black = 0xff000000u;

/// The kernels k, or nullptr where this processor cannot run them.
const kernelset* kernelsof(kernel k) {
    switch (k) {
        case kernel::scalar:
            return &scalarkernels;
#if DRIFTWELL_X86
        case kernel::sse2:
            return &sse2kernels;
        case kernel::avx2:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") ? &avx2kernels : nullptr;
#endif
#if DRIFTWELL_WASMSIMD
        case kernel::simd128:
            return &simd128kernels;
#endif
        default:
            break;
    }
    return nullptr;
}

}  // namespace

canvas::canvas(int w, int h, std::uint32_t* px, int pitch)
    : w_(std::max(w, 0)), h_(std::max(h, 0)), pitch_(w_), px_(nullptr), marks_(w_, h_) {
    if (px) {
        drawinto(px, pitch);
    } else {
        own_.assign(static_cast<std::size_t>(w_) * h_, black);
        px_ = own_.data();
        marks_.renew(false);  // black already, but new to whoever shows them
    }
    usekernels(best());
}

void canvas::drawinto(std::uint32_t* px, int pitch) {
    if (px != own_.data()) {
        own_.clear();
        own_.shrink_to_fit();
    }
    px_ = px;
    pitch_ = std::max(pitch, w_);
    marks_.renew(true);
}

void canvas::drawintoown() {
    if (own_.empty()) own_.assign(static_cast<std::size_t>(w_) * h_, black);
    drawinto(own_.data(), w_);
}

const char* nameof(kernel k) {
    switch (k) {
        case kernel::scalar:
            return "scalar";
        case kernel::sse2:
            return "sse2";
        case kernel::avx2:
            return "avx2";
        case kernel::simd128:
            return "simd128";
    }
    return "?";
}

bool canvas::supports(kernel k) {
    return kernelsof(k) != nullptr;
}

kernel canvas::best() {
    // Since the copies shrank to fit the caches (shared mirror images, 16-bit
    // pixels), AVX2 draws the heap's frame in less CPU time than SSE2, warm or
    // cold, with fewer instructions (bench/README.md has the figures).
    if (supports(kernel::avx2)) return kernel::avx2;
    if (supports(kernel::simd128)) return kernel::simd128;
    return supports(kernel::sse2) ? kernel::sse2 : kernel::scalar;
}

bool canvas::usekernels(kernel k) {
    const kernelset* set = kernelsof(k);
    if (!set) return false;
    kernel_ = k;
    k_ = set;
    return true;
}

int canvas::loadimage(const image& img) {
    if (!pixels::loadable(img)) return -1;
    pictures_.push_back({img.w, img.h, img.rgba});
    return static_cast<int>(pictures_.size() - 1);
}

void canvas::setblend(blend b) {
    state_.mode = b;
}
void canvas::setcolor(int r, int g, int b) {
    state_.setcolor(r, g, b);
}
void canvas::setalpha(float a) {
    state_.setalpha(a);
}
void canvas::setscale(float sx, float sy) {
    state_.sx = sx;
    state_.sy = sy;
}

void canvas::touch(int x0, int x1, int y0, int y1) {
    marks_.draw(y0, y1, marks_.runsof(x0, x1), [&](int y, std::uint64_t runs) {
        blacken(px_ + static_cast<std::size_t>(y) * pitch_, runs, marks_.chunk(), w_);
    });
}

void canvas::cls() {
    // Only marks: each part is made black as the next drawing touches it, the
    // rest when the canvas is settled (see clearing.h).
    marks_.clear();
}

void canvas::settle() {
    clearpending(marks_, px_, pitch_, w_);
}

canvas::placed canvas::place(float x0, float y0, float w, float h) const {
    placed q;
    q.mx = w < 0;
    q.my = h < 0;
    q.x0 = q.mx ? x0 + w : x0;
    q.y0 = q.my ? y0 + h : y0;
    q.w = q.mx ? -w : w;
    q.h = q.my ? -h : h;
    q.cols = filter::columns(q.x0, q.x0 + q.w);
    q.rows = filter::rows(q.y0, q.y0 + q.h);
    q.cx0 = std::max(q.cols.first, 0);
    q.cx1 = std::min(q.cols.first + q.cols.count, w_);
    q.cy0 = std::max(q.rows.first, 0);
    q.cy1 = std::min(q.rows.first + q.rows.count, h_);
    return q;
}

void canvas::drawimage(int img, float x, float y) {
    if (img < 0 || static_cast<std::size_t>(img) >= pictures_.size() || !state_.draws()) return;
    const picture& p = pictures_[static_cast<std::size_t>(img)];
    // The quad the renderer back end gives SDL: centred on (x, y), its size
    // the image's times the scale, worked out in floats as it does.
    const float w = static_cast<float>(p.w) * state_.sx, h = static_cast<float>(p.h) * state_.sy;
    const placed q = place(x - w / 2, y - h / 2, w, h);
    if (q.cx0 >= q.cx1 || q.cy0 >= q.cy1) return;
    touch(q.cx0, q.cx1, q.cy0, q.cy1);
    if (stamping_ && state_.mode == blend::add && stamped(img, p, q)) return;
    filtered(p, q);
}

void canvas::filtered(const picture& p, const placed& q) {
    const int n = q.cx1 - q.cx0;
    xs_.resize(static_cast<std::size_t>(n));
    for (int c = q.cx0; c < q.cx1; ++c) {
        const float d = (static_cast<float>(c) + 0.5f) - q.x0;
        xs_[static_cast<std::size_t>(c - q.cx0)] = tapof(filter::linear(d, q.w, p.w, q.mx), p.w);
    }
    const tint t{state_.r, state_.g, state_.b, state_.modalpha()};
    row_.resize(static_cast<std::size_t>(n));
    for (int r = q.cy0; r < q.cy1; ++r) {
        const float d = (static_cast<float>(r) + 0.5f) - q.y0;
        const tap ty = tapof(filter::linear(d, q.h, p.h, q.my), p.h);
        std::uint32_t* dst = px_ + static_cast<std::size_t>(r) * pitch_ + q.cx0;
        if (state_.mode == blend::add) {
            addrow(p, xs_.data(), n, ty, t, row_.data());
            k_->addblock(dst, 0, row_.data(), 0, n, 1);
        } else {
            maskrow(p, xs_.data(), n, ty, t, dst);
        }
    }
}

bool canvas::stamped(int img, const picture& p, const placed& q) {
    // Only a whole-pixel size covers the same number of pixels at every phase.
    if (q.w != std::floor(q.w) || q.h != std::floor(q.h) || q.w * q.h > stamps::mostpixels) {
        return false;
    }
    const int sw = static_cast<int>(q.w), sh = static_cast<int>(q.h);
    // Edges snapped onto a tie can cover a pixel more or less than that.
    if (q.cols.count != sw || q.rows.count != sh) return false;
    // How far into the quad the first covered pixel centres lie: 0..1 px.
    const double fx = static_cast<double>(q.cols.first) + 0.5 - q.x0;
    const double fy = static_cast<double>(q.rows.first) + 0.5 - q.y0;
    const int kx = static_cast<int>(std::lround(fx * stamps::steps));
    const int ky = static_cast<int>(std::lround(fy * stamps::steps));
    if (kx < 0 || kx > stamps::steps || ky < 0 || ky > stamps::steps) return false;

    const stamps::kind k{img,      state_.sx, state_.sy,        state_.r,
                         state_.g, state_.b,  state_.modalpha()};
    auto fill = [&](int px, int py, std::uint32_t* s) {
        // The copy: the whole quad filtered exactly at that phase.
        constexpr float step = 1.0f / stamps::steps;
        xs_.resize(static_cast<std::size_t>(sw));
        for (int j = 0; j < sw; ++j) {
            const float d = static_cast<float>(px) * step + static_cast<float>(j);
            xs_[static_cast<std::size_t>(j)] = tapof(filter::linear(d, q.w, p.w, q.mx), p.w);
        }
        const tint t{state_.r, state_.g, state_.b, state_.modalpha()};
        for (int i = 0; i < sh; ++i) {
            const float d = static_cast<float>(py) * step + static_cast<float>(i);
            const tap ty = tapof(filter::linear(d, q.h, p.h, q.my), p.h);
            addrow(p, xs_.data(), sw, ty, t, s + static_cast<std::size_t>(i) * sw);
        }
    };
    // Through a reference, which std::function holds without allocating.
    const stamps::view v = stamps_.find(k, sw, sh, kx, ky, std::ref(fill));
    // The part of the quad inside the area, from where it starts in the copy.
    const std::ptrdiff_t across = q.cx0 - q.cols.first;
    const std::ptrdiff_t from = (q.cy0 - q.rows.first) * v.pitch + (v.backwards ? -across : across);
    std::uint32_t* to = px_ + static_cast<std::size_t>(q.cy0) * pitch_ + q.cx0;
    const int w = q.cx1 - q.cx0, h = q.cy1 - q.cy0;
    if (v.packed) {
        (v.backwards ? k_->addpackedbackwards : k_->addpacked)(to, pitch_, v.packed + from, v.pitch,
                                                               w, h);
    } else {
        (v.backwards ? k_->addbackwards : k_->addblock)(to, pitch_, v.px + from, v.pitch, w, h);
    }
    return true;
}

std::uint32_t canvas::pen() const {
    if (state_.mode == blend::add) {
        const int a = state_.alpha;
        return static_cast<std::uint32_t>(filter::mul(state_.r, a) << 16 |
                                          filter::mul(state_.g, a) << 8 | filter::mul(state_.b, a));
    }
    return black | static_cast<std::uint32_t>(state_.r << 16 | state_.g << 8 | state_.b);
}

void canvas::dab(int x, int y, std::uint32_t ink) {
    std::uint32_t& d = px_[static_cast<std::size_t>(y) * pitch_ + x];
    d = state_.mode == blend::add ? static_cast<std::uint32_t>(addsaturated(d, ink)) : ink;
}

void canvas::drawline(float x1, float y1, float x2, float y2) {
    int ax, ay, bx, by;
    if (!pixels::pixelof(x1, ax) || !pixels::pixelof(y1, ay) || !pixels::pixelof(x2, bx) ||
        !pixels::pixelof(y2, by) || !state_.draws()) {
        return;
    }
    const std::uint32_t ink = pen();
    pixels::line(ax, ay, bx, by, [&](int x, int y) {
        if (x < 0 || x >= w_ || y < 0 || y >= h_) return;
        touch(x, x + 1, y, y + 1);
        dab(x, y, ink);
    });
}

void canvas::plot(float x, float y) {
    int px, py;
    if (!pixels::pixelof(x, px) || !pixels::pixelof(y, py) || !state_.draws()) return;
    if (px < 0 || px >= w_ || py < 0 || py >= h_) return;
    touch(px, px + 1, py, py + 1);
    dab(px, py, pen());
}

void canvas::drawtext(std::string_view text, float x, float y) {
    if (!state_.draws()) return;
    const std::uint32_t ink = pen();
    const float w = font::cellw * state_.sx;
    const float h = font::cellh * state_.sy;
    for (const char ch : text) {
        // Characters without a glyph take no room either.
        const std::uint8_t* rows = font::glyph(static_cast<unsigned char>(ch));
        if (!rows) continue;
        const placed q = place(x, y, w, h);
        if (q.cx0 < q.cx1 && q.cy0 < q.cy1) drawglyph(rows, q, ink);
        x += w;
    }
}

void canvas::drawglyph(const std::uint8_t* rows, const placed& q, std::uint32_t ink) {
    touch(q.cx0, q.cx1, q.cy0, q.cy1);
    // Nearest filtering: each pixel shows the one glyph cell its centre falls
    // in; first the glyph column of every pixel, as a bit mask.
    bits_.resize(static_cast<std::size_t>(q.cx1 - q.cx0));
    for (int c = q.cx0; c < q.cx1; ++c) {
        const float dx = (static_cast<float>(c) + 0.5f) - q.x0;
        bits_[static_cast<std::size_t>(c - q.cx0)] =
            static_cast<std::uint8_t>(0x80 >> filter::nearest(dx, q.w, font::cellw, q.mx));
    }
    for (int r = q.cy0; r < q.cy1; ++r) {
        const float dy = (static_cast<float>(r) + 0.5f) - q.y0;
        const std::uint8_t line = rows[filter::nearest(dy, q.h, font::cellh, q.my)];
        if (!line) continue;
        for (int c = q.cx0; c < q.cx1; ++c) {
            if (line & bits_[static_cast<std::size_t>(c - q.cx0)]) dab(c, r, ink);
        }
    }
}
