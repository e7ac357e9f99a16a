#include "canvas/canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "canvas/filter.h"
#include "canvas/saturate.h"
#include "images/font.h"

namespace {

constexpr std::uint32_t black = 0xff000000u;

/// The bits of `n` runs starting at run `first`, n in 1..64.
constexpr std::uint64_t runbits(int first, int n) {
    return (n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << first;
}

/// Calls f(first, n) for each stretch of set bits in m: n bits from bit `first`.
template <class F>
void eachrun(std::uint64_t m, F f) {
    while (m) {
        const int first = std::countr_zero(m);
        const int n = std::countr_one(m >> first);
        f(first, n);
        m &= ~runbits(first, n);
    }
}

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
    : w_(std::max(w, 0)),
      h_(std::max(h, 0)),
      pitch_(w_),
      px_(nullptr),
      chunk_(std::max(16, (w_ + 63) / 64)),
      marks_(static_cast<std::size_t>(h_)) {
    if (px) {
        drawinto(px, pitch);
    } else {
        own_.assign(static_cast<std::size_t>(w_) * h_, black);
        px_ = own_.data();
        // Black already, but new to whoever shows them.
        const std::uint64_t all = w_ > 0 ? runbits(0, (w_ + chunk_ - 1) / chunk_) : 0;
        for (marks& m : marks_) m.changed = all;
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
    const std::uint64_t all = w_ > 0 ? runbits(0, (w_ + chunk_ - 1) / chunk_) : 0;
    for (marks& m : marks_) m = {all, all, 0};
    stale_ = false;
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
    // pixels: 364 KB), AVX2 runs the heap's frame in some 17 % less CPU time
    // than SSE2 in canvas_bench's alternation, warm (401 us against 479-489)
    // or cold (485-499 against 586-603), with 37 % fewer instructions
    // (callgrind: 5.3 million a frame against 8.3).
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

namespace {
/// Makes the columns of `bits` (in chunks of `chunk` px) of row `row` black,
/// four pixels a store.
void blacken(std::uint32_t* row, std::uint64_t bits, int chunk, int w) {
    static constexpr std::uint32_t four[4] = {black, black, black, black};
    eachrun(bits, [&](int first, int n) {
        std::uint32_t* p = row + first * chunk;
        std::uint32_t* const end = row + std::min((first + n) * chunk, w);
        for (; end - p >= 4; p += 4) std::memcpy(p, four, sizeof four);
        for (; p < end; ++p) *p = black;
    });
}
}  // namespace

void canvas::touch(int x0, int x1, int y0, int y1) {
    const int first = x0 / chunk_;
    const std::uint64_t bits = runbits(first, (x1 - 1) / chunk_ + 1 - first);
    for (int y = y0; y < y1; ++y) {
        marks& m = marks_[static_cast<std::size_t>(y)];
        if (m.stale & bits) {
            blacken(px_ + static_cast<std::size_t>(y) * pitch_, m.stale & bits, chunk_, w_);
            m.stale &= ~bits;
        }
        m.drawn |= bits;
        m.changed |= bits;
    }
}

void canvas::cls() {
    // Only what was drawn on since the last clear can hold anything but black.
    // It is cleared as the next drawing touches it, the rest when the pixels
    // are next looked at: clearing and drawing over the same pixels one after
    // the other reads them into the caches once instead of twice.
    for (marks& m : marks_) {
        m.stale |= m.drawn;
        m.changed |= m.drawn;
        m.drawn = 0;
        stale_ = stale_ || m.stale;
    }
}

void canvas::clearstale() const {
    if (!stale_) return;
    for (int y = 0; y < h_; ++y) {
        marks& m = marks_[static_cast<std::size_t>(y)];
        if (!m.stale) continue;
        blacken(px_ + static_cast<std::size_t>(y) * pitch_, m.stale, chunk_, w_);
        m.stale = 0;
    }
    stale_ = false;
}

std::vector<canvas::box> canvas::takechanged() {
    clearstale();
    std::vector<box> out, open, next;       // open: the last band's boxes, which may grow down
    std::vector<std::pair<int, int>> runs;  // a band's columns, in chunks [first, end)
    for (int top = 0; top < h_; top += bandrows) {
        const int bottom = std::min(top + bandrows, h_);
        std::uint64_t band = 0;
        int first = -1, last = -1;  // the band's changed rows
        for (int y = top; y < bottom; ++y) {
            marks& m = marks_[static_cast<std::size_t>(y)];
            if (!m.changed) continue;
            band |= m.changed;
            m.changed = 0;
            if (first < 0) first = y;
            last = y;
        }
        next.clear();
        // Runs of the band a few columns apart go as one.
        runs.clear();
        eachrun(band, [&](int run, int n) {
            if (!runs.empty() && (run - runs.back().second) * chunk_ <= mergecolumns) {
                runs.back().second = run + n;
            } else {
                runs.emplace_back(run, run + n);
            }
        });
        // Most of the width goes as whole rows.
        int across = 0;
        for (const auto& [run, end] : runs) across += (end - run) * chunk_;
        if (!runs.empty() && across * 100 >= w_ * wholerows) {
            runs.assign(1, {0, (w_ + chunk_ - 1) / chunk_});
        }
        for (const auto& [run, end] : runs) {
            const int x0 = run * chunk_, x1 = std::min(end * chunk_, w_);
            // A box of the band above with the same columns grows down over
            // any few unchanged rows between.
            auto above = std::find_if(open.begin(), open.end(), [&](const box& b) {
                return b.x0 == x0 && b.x1 == x1 && first - b.y1 <= mergegap;
            });
            if (above != open.end()) {
                above->y1 = last + 1;
                next.push_back(*above);
                above->x1 = above->x0;  // taken
            } else {
                next.push_back({x0, first, x1, last + 1});
            }
        }
        for (const box& b : open) {
            if (b.x1 > b.x0) out.push_back(b);
        }
        open.swap(next);
    }
    out.insert(out.end(), open.begin(), open.end());
    std::sort(out.begin(), out.end(),
              [](const box& a, const box& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
    return out;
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
