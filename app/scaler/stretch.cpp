#include "scaler/stretch.h"

#include <algorithm>

stretch::stretch(int n, int out)
    : whole_(out % n == 0 ? out / n : 0),
      a_(static_cast<std::size_t>(out)),
      b_(static_cast<std::size_t>(out)),
      w_(static_cast<std::size_t>(out)),
      firstfrom_(static_cast<std::size_t>(n)),
      endto_(static_cast<std::size_t>(n)) {
    const std::int64_t N = n, O = out;
    for (std::int64_t o = 0; o < O; ++o) {
        // World px i, and the share num / den of the footprint that goes to i + 1.
        std::int64_t i = o, num = 0, den = 1;
        if (out > n) {
            // In 1/out of a world px: world px k is [k out, (k + 1) out), window
            // px o covers [o n, (o + 1) n), which is at most one world px long.
            i = o * N / O;
            num = std::max<std::int64_t>(0, (o + 1) * N - (i + 1) * O);
            den = N;
        } else if (out < n) {
            // The centre (o + 1/2) n / out - 1/2, in 1/(2 out) of a world px; at
            // least 0, and short of n - 1 even for the last window px.
            const std::int64_t c = (2 * o + 1) * N - O;
            i = c / (2 * O);
            num = c - i * 2 * O;
            den = 2 * O;
        }
        int w = static_cast<int>((512 * num + den) / (2 * den));  // 256 num / den, halves up
        int a = static_cast<int>(i), b = std::min(a + 1, n - 1);
        if (w == 256) a = b;  // all of the next
        if (w == 0 || w == 256) {
            b = a;
            w = 0;
        }
        a_[static_cast<std::size_t>(o)] = a;
        b_[static_cast<std::size_t>(o)] = b;
        w_[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>(w);
    }
    // Window px o shows world px a(o) up to b(o) (which has a weight, or is a(o));
    // both only grow with o.
    int o = 0;
    for (int k = 0; k < n; ++k) {
        while (o < out && b_[static_cast<std::size_t>(o)] < k) ++o;
        firstfrom_[static_cast<std::size_t>(k)] = o;
    }
    o = 0;
    for (int k = 0; k < n; ++k) {
        while (o < out && a_[static_cast<std::size_t>(o)] <= k) ++o;
        endto_[static_cast<std::size_t>(k)] = o;
    }
}

stretch::span stretch::showing(int k0, int k1) const {
    if (k0 >= k1) return {};
    const int from = firstfrom_[static_cast<std::size_t>(k0)];
    const int to = endto_[static_cast<std::size_t>(k1 - 1)];
    return to > from ? span{from, to} : span{from, from};
}
