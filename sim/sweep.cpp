#include "sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "pairrule.h"
#include "store.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The sweep works on copies of the positions laid out contiguously, so the pair
// scan streams through memory. The scan only rejects pairs that provably change
// nothing; every pair it keeps goes through pairrule::apply in store order, so
// the results are bit-identical to visiting every pair.
//
// Why the rejection is exact: a pair changes something only if it coincides
// (dx = dy = 0), or its distance d is under rad1 or inside (rad2, rad3), and it
// passes the 60 px box. d is never below |dx| or |dy| (dx is a float, so dx*dx is
// exact in double), so neither may exceed max(rad1, rad3), nor 60. The scan keeps
// |dx| <= reach and |dy| <= reach, which is looser than both.

namespace {

struct scratch {
    std::array<float, store::slots> x;
    std::array<float, store::slots> y;
    std::array<std::uint8_t, store::slots> done;
};

/// How far a's pair rule can reach, px; never negative, at most the box.
float reach(const verlet& a) {
    float r = std::fmax(a.rad1, a.rad3);
    if (!(r < pairrule::box)) r = static_cast<float>(pairrule::box);
    if (!(r > 0)) r = 0;
    return r;
}

bool near(float ax, float ay, float bx, float by, float r) {
    return std::fabs(ax - bx) <= r && std::fabs(ay - by) <= r;
}

/// First j in [from, n) that a at (ax, ay) might affect, or n.
int next(const scratch& s, int from, int n, float ax, float ay, float r) {
    int j = from;
#if defined(__SSE2__)
    const __m128 vax = _mm_set1_ps(ax);
    const __m128 vay = _mm_set1_ps(ay);
    const __m128 vr = _mm_set1_ps(r);
    const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    for (; j + 8 <= n; j += 8) {
        const __m128 dx0 = _mm_and_ps(_mm_sub_ps(vax, _mm_loadu_ps(&s.x[j])), abs);
        const __m128 dy0 = _mm_and_ps(_mm_sub_ps(vay, _mm_loadu_ps(&s.y[j])), abs);
        const __m128 dx1 = _mm_and_ps(_mm_sub_ps(vax, _mm_loadu_ps(&s.x[j + 4])), abs);
        const __m128 dy1 = _mm_and_ps(_mm_sub_ps(vay, _mm_loadu_ps(&s.y[j + 4])), abs);
        const __m128 in0 = _mm_and_ps(_mm_cmple_ps(dx0, vr), _mm_cmple_ps(dy0, vr));
        const __m128 in1 = _mm_and_ps(_mm_cmple_ps(dx1, vr), _mm_cmple_ps(dy1, vr));
        const int m = _mm_movemask_ps(in0) | (_mm_movemask_ps(in1) << 4);
        if (m != 0) return j + __builtin_ctz(static_cast<unsigned>(m));
    }
#endif
    for (; j < n; ++j) {
        if (near(ax, ay, s.x[j], s.y[j], r)) return j;
    }
    return n;
}

}  // namespace

void sweep(store& st) {
    const int n = std::clamp(st.vcount, 0, store::slots);
    scratch s;
    for (int i = 0; i < n; ++i) {
        const verlet& v = *st.verlets[i];
        s.x[i] = v.x;
        s.y[i] = v.y;
        s.done[i] = v.done != 0;
    }

    for (int i = 0; i < n; ++i) {
        verlet& a = *st.verlets[i];

        // Motion step, on the position the earlier pairs have left.
        if (!a.fixed) {
            a.x = s.x[i];
            a.y = s.y[i];
            a.update();
            s.x[i] = a.x;
            s.y[i] = a.y;
        }
        a.done = 1;
        s.done[i] = 1;

        // Pairs with every later particle not yet marked, in store order.
        const float r = reach(a);
        const bool afixed = a.fixed != 0;
        float ax = s.x[i];
        float ay = s.y[i];
        for (int j = next(s, i + 1, n, ax, ay, r); j < n; j = next(s, j + 1, n, ax, ay, r)) {
            if (s.done[j]) continue;
            const verlet& b = *st.verlets[j];
            pairrule::apply(ax, ay, afixed, a.rad1, a.rad2, a.rad3, s.x[j], s.y[j], b.fixed != 0);
        }
        s.x[i] = ax;
        s.y[i] = ay;
    }

    // Hand the positions back and leave the marks clear for the next frame.
    for (int i = 0; i < n; ++i) {
        verlet& v = *st.verlets[i];
        v.x = s.x[i];
        v.y = s.y[i];
        v.done = 0;
    }
}
