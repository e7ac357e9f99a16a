#include "images/icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// The design, in the units of a 128 x 128 view box: a dark rounded tile and on it
// a heap of drops, each a disc whose radial gradient fades from a pale centre
// through the particles' blue (100, 100, 255) to transparent at its rim, as the
// sprite does; one more drop falls towards the heap.

constexpr double view = 128;  ///< view box side, units

struct rgba {
    double r, g, b, a;  ///< 0..255 each colour, 0..1 alpha; straight, not premultiplied
};

struct rect {
    double x, y, w, h;  ///< units
    double corner;      ///< radius of the rounded corners, units
    rgba fill;
};
constexpr rect tile{8, 8, 112, 112, 22, {10, 12, 30, 1}};

struct stop {
    double at;  ///< 0 at a drop's centre, 1 at its rim
    rgba colour;
};
/// The drops' radial gradient. Neighbouring stops share either their colour or
/// their opacity, so renderers that blend stops premultiplied and those that do
/// not draw the same thing.
constexpr std::array<stop, 3> stops{{
    {0.0, {210, 210, 255, 1}},
    {0.45, {100, 100, 255, 1}},
    {1.0, {100, 100, 255, 0}},
}};

struct drop {
    double x, y, r;  ///< centre and radius, units
};
/// Back to front: the pool from its bottom row up, then the stream that pours
/// into it from the top left.
constexpr std::array<drop, 20> drops{{
    {22, 100, 11}, {36, 102, 12}, {51, 101, 12}, {66, 102, 12}, {81, 101, 12},
    {96, 100, 11}, {106, 97, 9},  {29, 91, 10},  {44, 90, 11},  {59, 91, 11},
    {74, 89, 11},  {89, 90, 10},  {52, 80, 9},   {67, 79, 8},   {98, 76, 6},
    {46, 68, 9},   {42, 54, 8},   {39, 41, 7},   {37, 29, 6},   {36, 19, 5},
}};

/// The gradient's colour at t (0 at the centre, 1 at the rim).
rgba gradient(double t) {
    if (t <= stops.front().at) return stops.front().colour;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const stop& a = stops[i - 1];
            const stop& b = stops[i];
            const double f = (t - a.at) / (b.at - a.at);
            const auto mix = [f](double p, double q) { return p + (q - p) * f; };
            return {mix(a.colour.r, b.colour.r), mix(a.colour.g, b.colour.g),
                    mix(a.colour.b, b.colour.b), mix(a.colour.a, b.colour.a)};
        }
    }
    return stops.back().colour;
}

/// Premultiplied colour, 0..1 a channel.
struct pm {
    double r = 0, g = 0, b = 0, a = 0;
};

/// Paints straight colour `c` over `under` (Porter-Duff source-over).
pm over(rgba c, pm under) {
    const double keep = 1 - c.a;
    return {c.r / 255 * c.a + under.r * keep, c.g / 255 * c.a + under.g * keep,
            c.b / 255 * c.a + under.b * keep, c.a + under.a * keep};
}

bool intile(double x, double y) {
    const double cx = std::clamp(x, tile.x + tile.corner, tile.x + tile.w - tile.corner);
    const double cy = std::clamp(y, tile.y + tile.corner, tile.y + tile.h - tile.corner);
    // Away from the corners (cx, cy) is (x, y) itself.
    return x >= tile.x && x <= tile.x + tile.w && y >= tile.y && y <= tile.y + tile.h &&
           ((x == cx && y == cy) || std::hypot(x - cx, y - cy) <= tile.corner);
}

/// The picture at point (x, y) of the view box.
pm at(double x, double y) {
    pm c;
    if (intile(x, y)) c = over(tile.fill, c);
    for (const drop& d : drops) {
        // Most samples lie well outside most drops: those are passed over
        // before the square root (the margin keeps every rim sample in).
        const double dx = x - d.x, dy = y - d.y;
        if (dx * dx + dy * dy > d.r * d.r * 1.001) continue;
        const double t = std::hypot(dx, dy) / d.r;
        if (t <= 1) c = over(gradient(t), c);
    }
    return c;
}

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string colour(const rgba& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(c.r), static_cast<int>(c.g),
                  static_cast<int>(c.b));
    return text;
}

}  // namespace

std::string iconsvg() {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Driftwell's icon. Written by mkicon from the design in app/images/icon.cpp, which\n"
        "     also draws the window's icon: change it there, not here. -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        num(view) + "\" height=\"" + num(view) + "\" viewBox=\"0 0 " + num(view) + " " + num(view) +
        "\">\n  <defs>\n    <radialGradient id=\"drop\">\n";
    for (const stop& st : stops) {
        s += "      <stop offset=\"" + num(st.at) + "\" stop-color=\"" + colour(st.colour) +
             "\" stop-opacity=\"" + num(st.colour.a) + "\"/>\n";
    }
    s += "    </radialGradient>\n  </defs>\n";
    s += "  <rect x=\"" + num(tile.x) + "\" y=\"" + num(tile.y) + "\" width=\"" + num(tile.w) +
         "\" height=\"" + num(tile.h) + "\" rx=\"" + num(tile.corner) + "\" fill=\"" +
         colour(tile.fill) + "\"/>\n";
    for (const drop& d : drops) {
        s += "  <circle cx=\"" + num(d.x) + "\" cy=\"" + num(d.y) + "\" r=\"" + num(d.r) +
             "\" fill=\"url(#drop)\"/>\n";
    }
    s += "</svg>\n";
    return s;
}

image iconimage(int size) {
    image img;
    if (size <= 0) return img;
    img.w = size;
    img.h = size;
    img.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    constexpr int n = 4;  ///< samples a pixel, each way
    const double unit = view / size;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            pm sum;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const pm c = at((px + (sx + 0.5) / n) * unit, (py + (sy + 0.5) / n) * unit);
                    sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
                }
            }
            std::uint8_t* out =
                &img.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                           static_cast<std::size_t>(px)) *
                          4];
            const double a = sum.a / (n * n);
            const auto channel = [&](double v) {
                return static_cast<std::uint8_t>(
                    std::lround(std::clamp(v / sum.a, 0.0, 1.0) * 255));
            };
            out[0] = a > 0 ? channel(sum.r) : 0;
            out[1] = a > 0 ? channel(sum.g) : 0;
            out[2] = a > 0 ? channel(sum.b) : 0;
            out[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    }
    return img;
}
