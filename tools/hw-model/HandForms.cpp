#include "tools/hw-model/HandForms.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace hwmodel {
namespace {

using Stroke = std::vector<std::pair<double, double>>;
using Strokes = HandForms::Strokes;

constexpr double kPi = 3.141592653589793;

// Random numbers are drawn one statement at a time, never two in one expression (the order of a
// call's arguments is the compiler's), so any compiler makes the same strokes from a seed.

// Appends an elliptic arc from deg0 to deg1 (0 to the right, counter-clockwise, y up).
void Arc(Stroke& s, double cx, double cy, double rx, double ry, double deg0, double deg1) {
    int n = std::max(4, static_cast<int>(std::fabs(deg1 - deg0) / 8));
    for (int k = 0; k <= n; ++k) {
        double a = (deg0 + (deg1 - deg0) * k / n) * kPi / 180;
        std::pair<double, double> p{cx + rx * std::cos(a), cy + ry * std::sin(a)};
        if (s.empty() || std::hypot(s.back().first - p.first, s.back().second - p.second) > 1e-6)
            s.push_back(p);
    }
}

void To(Stroke& s, double x, double y) {
    s.emplace_back(x, y);
}

Stroke Line(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y1}};
}

Stroke Reversed(Stroke s) {
    std::reverse(s.begin(), s.end());
    return s;
}

// Either way round, as people draw bars both ways (rarely).
Stroke Either(Stroke s, Rng& rng, double p = 0.15) {
    return rng.Chance(p) ? Reversed(std::move(s)) : s;
}

Strokes Zero(Rng& rng) {
    // Closed with an overlap, just closed, or left open at the top.
    double rx = rng.Uniform(4.0, 7.5), ry = 10.5, start = rng.Uniform(70, 110),
           over = rng.Uniform(-40, 60);
    Stroke s;
    if (rng.Chance(0.8))
        Arc(s, rx + 0.5, ry, rx, ry, start, start + 360 + over);  // counter-clockwise
    else
        Arc(s, rx + 0.5, ry, rx, ry, start, start - 360 - over);
    return {s};
}

Strokes One(Rng& rng) {
    double lean = rng.Uniform(-1, 1.5);
    Stroke stem;
    // Plain, flagged, footed, flagged and footed, and the foot drawn on from the stem to the
    // right with or without a flag: the footed forms twice as often, as a stem and a bar are
    // otherwise read as a plus.
    static const int kForms[] = {0, 1, 2, 3, 2, 3, 4, 5};
    int form = kForms[rng.Below(8)];
    if (form == 1 || form == 3 || form == 5) {  // the flag
        double drop = rng.Uniform(3, 7), reach = rng.Uniform(3, 5);
        To(stem, 3 + lean - reach, 21 - drop);
    }
    To(stem, 3 + lean, 21);
    To(stem, 3, 0);
    if (form >= 4) {  // the foot in the same stroke
        double right = rng.Uniform(3, 5.5), rise = rng.Uniform(-0.4, 0.8);
        To(stem, 3 + right, rise);
    }
    Strokes out{stem};
    if (form == 2 || form == 3) {  // the foot
        double right = rng.Uniform(2.5, 4), left = rng.Uniform(2.5, 4);
        out.push_back(Either(Line(3 - left, 0, 3 + right, 0), rng));
    }
    return out;
}

Strokes Two(Rng& rng) {
    Stroke s;
    double r = rng.Uniform(5, 6.5), cy = 21 - r;
    double to = rng.Uniform(-20, 10), from = rng.Uniform(140, 175), squash = rng.Uniform(0.8, 1.1);
    Arc(s, 6, cy, r, r * squash, from, to);
    if (rng.Chance(0.25)) {  // a little loop at the foot
        To(s, 1.5, 2);
        Arc(s, 2.5, 1.5, 1.5, 1.5, 160, 400);
    } else {
        To(s, 0, 0);
    }
    double footY = rng.Uniform(-0.5, 1), footX = 12 + rng.Uniform(-1, 2);
    To(s, footX, footY);
    return {s};
}

Strokes Three(Rng& rng) {
    Stroke s;
    double mid = rng.Uniform(10, 12.5);
    if (rng.Chance(0.3)) {  // flat top
        To(s, 0, 21);
        To(s, 11, 21);
        To(s, 5, mid + 0.5);
    } else {
        double ru = (21 - mid) / 2;
        double from = rng.Uniform(145, 175), width = rng.Uniform(4.5, 6);
        Arc(s, 5.5, mid + ru, width, ru, from, -90);
    }
    double rl = mid / 2;
    double to = rng.Uniform(-160, -130), width = rng.Uniform(5.5, 7);
    Arc(s, 5.5, rl, width, rl, 90, to);
    return {s};
}

Strokes Four(Rng& rng) {
    double bar = rng.Uniform(5, 8), stem = rng.Uniform(8, 10);
    switch (rng.Below(5)) {
        case 0: {  // closed, one stroke: up the stem, down the diagonal, along the bar
            Stroke s{{stem, 0}, {stem, 21}, {0, bar}, {13, bar}};
            return {s};
        }
        case 1:  // closed, two strokes: diagonal and bar, then the stem
            return {Stroke{{stem, 21}, {0, bar}, {13, bar}},
                    Line(stem, 21 - rng.Uniform(0, 6), stem, 0)};
        case 2:  // open, two strokes
            return {Stroke{{1, 21}, {0.5, bar}, {13, bar}},
                    Line(stem, rng.Uniform(13, 18), stem, 0)};
        case 3:  // open, the stem first
            return {Line(stem, rng.Uniform(13, 18), stem, 0),
                    Stroke{{1, 21}, {0.5, bar}, {13, bar}}};
        default: {  // open in one stroke: down, along to the stem, up it and down again
            double top = rng.Uniform(14, 20), back = rng.Uniform(-0.6, 0.6);
            Stroke s{{1, 21}, {0.5, bar}, {stem, bar}, {stem + back, top}, {stem, 0}};
            return {s};
        }
    }
}

Strokes Five(Rng& rng) {
    double neck = rng.Uniform(10, 13), r = neck / 2 + 0.5;
    Stroke body{{1.5, 21}, {1, neck}};
    double to = rng.Uniform(-160, -135), from = rng.Uniform(130, 150), width = rng.Uniform(5.5, 7);
    Arc(body, 6, r - 0.5, width, r, from, to);
    double barY = 21 + rng.Uniform(-0.5, 0.8), barX = rng.Uniform(10, 12.5);
    Stroke bar = Line(1.5, 21, barX, barY);
    switch (rng.Below(4)) {
        case 0:
            return {body, bar};
        case 1:
            return {bar, body};
        case 2: {
            Stroke one = Reversed(bar);
            one.insert(one.end(), body.begin() + 1, body.end());
            return {one};
        }
        default: {  // one stroke, the neck rounded into the belly
            Stroke one = Reversed(bar);
            double turn = rng.Uniform(150, 175);
            To(one, 1, neck + 1.5);
            Arc(one, 6, r - 0.5, width, r, turn, to);
            return {one};
        }
    }
}

Strokes Six(Rng& rng) {
    Stroke s;
    double r = rng.Uniform(4.8, 6), top = rng.Uniform(9, 12);
    Arc(s, 6 + top, 2 * r - 0.5, top + 0.5, 21 - 2 * r, rng.Uniform(95, 115), 180);
    Arc(s, 6, r, r + 0.5, r, 180, 180 + 360 - rng.Uniform(10, 40));
    return {s};
}

Strokes Seven(Rng& rng) {
    Stroke s;
    if (rng.Chance(0.25)) To(s, 0, 21 - rng.Uniform(2, 4));  // a flag
    To(s, 0, 21);
    To(s, 12, 21);
    if (rng.Chance(0.3)) {
        Arc(s, 12 - 10, 21 - 0, 10, 21, 0, -rng.Uniform(60, 80));  // a curved stem
    } else {
        To(s, rng.Uniform(2.5, 6), 0);
    }
    Strokes out{s};
    if (rng.Chance(0.4)) {  // the crossbar
        double right = rng.Uniform(10, 12), left = rng.Uniform(2.5, 5);
        out.push_back(Either(Line(left, 10.5, right, 10.5), rng));
    }
    return out;
}

Strokes Eight(Rng& rng) {
    double waist = rng.Uniform(9.5, 12);
    if (rng.Chance(0.4)) {  // two loops, the upper often the smaller, each begun where the pen is
        waist = rng.Uniform(9, 13.5);
        double ru = (21 - waist) / 2, rl = waist / 2;
        Stroke up, down;
        double from = rng.Chance(0.5) ? -90 : rng.Uniform(20, 100), turn = rng.Uniform(330, 380);
        double upTo = from + (rng.Chance(0.75) ? turn : -turn);
        double upWidth = rng.Uniform(3, 5.5), upX = 6 + rng.Uniform(-1, 1);
        Arc(up, upX, waist + ru, upWidth, ru, from, upTo);
        double start = rng.Chance(0.7) ? 90 : rng.Uniform(30, 150);
        double downTo = start + (rng.Chance(0.5) ? turn : -turn), downWidth = rng.Uniform(4.5, 6.5);
        Arc(down, 6, rl, downWidth, rl, start, downTo);
        return {up, down};
    }
    // One stroke, an S and back up to where it began: from the upper right over the top, down
    // through the waist, round the bottom and up again; or the mirror of that, begun on the
    // left. It ends short of its start or past it, and the way back up is a curve or, from the
    // lower left, a straight line.
    Stroke s;
    double w = rng.Uniform(4.5, 6.5), upper = rng.Uniform(0.7, 1.0), lower = rng.Uniform(0.9, 1.1);
    double from = rng.Uniform(-0.9, 0.1), over = rng.Uniform(-0.35, 0.4),
           round = rng.Uniform(0.7, 1.3);
    bool mirrored = rng.Chance(0.3), straightBack = rng.Chance(0.3);
    auto at = [&](double t) {
        double wave = std::sin(2 * t);
        wave = (wave < 0 ? -1 : 1) * std::pow(std::fabs(wave), round);
        double x = -w * wave * (std::cos(t) > 0 ? 0.85 * upper : 1.05 * lower);
        return std::pair<double, double>{
            6 + (mirrored ? -x : x), waist + (std::cos(t) > 0 ? 21 - waist : waist) * std::cos(t)};
    };
    double to = from + 2 * kPi + over, corner = rng.Uniform(1.1, 1.3) * kPi;
    for (int k = 0; k <= 48; ++k) {
        double t = from + (to - from) * k / 48;
        if (straightBack && t > corner) {
            s.push_back(at(corner));
            s.push_back(at(to));
            break;
        }
        s.push_back(at(t));
    }
    return {s};
}

Strokes Nine(Rng& rng) {
    double r = rng.Uniform(3.5, 6), cy = 21 - r;
    Stroke loop;
    double to = rng.Uniform(0, 30) + 360, from = rng.Uniform(0, 30);
    double wide = rng.Uniform(0.8, 1.25);
    if (rng.Chance(0.35)) {  // begun high on the right, round and down from about there
        from = rng.Uniform(30, 80);
        to = from + 360 + rng.Uniform(-25, 10);
    }
    Arc(loop, 6, cy, (r + 0.5) * wide, r, from, to);
    Stroke stem;
    if (rng.Chance(0.6)) {
        To(stem, 6 + (r + 0.5) * wide, 21 - rng.Uniform(0, 2 * r));
        To(stem, 6 + (r + 0.5) * wide + rng.Uniform(-2.5, 0.5), 0);
    } else {
        To(stem, 6 + (r + 0.5) * wide, cy);
        Arc(stem, 6 + (r + 0.5) * wide - 8, cy, 8, cy, 0, -rng.Uniform(70, 100));
    }
    if (rng.Chance(0.5)) return {loop, stem};
    loop.insert(loop.end(), stem.begin(), stem.end());
    return {loop};
}

Strokes Bracket(Rng& rng, bool open) {
    double span = rng.Uniform(70, 150), height = rng.Uniform(21, 26);
    double radius = height / 2 / std::sin(span / 2 * kPi / 180);
    double aspect = rng.Uniform(0.6, 1.0);
    Stroke s;
    double cy = 10.5;
    if (open)
        Arc(s, 5 + radius * aspect, cy, radius * aspect, radius, 180 - span / 2, 180 + span / 2);
    else
        Arc(s, 1 - radius * aspect, cy, radius * aspect, radius, span / 2, -span / 2);
    return {s};
}

Strokes Cross(Rng& rng, bool diagonal) {
    double h = rng.Uniform(10, 15), y0 = 10.5 - h / 2;
    Stroke a = diagonal ? Line(0, y0 + h, h, y0) : Line(0, 10.5, h, 10.5);
    Stroke b = diagonal ? Line(h, y0 + h, 0, y0) : Line(h / 2, y0 + h, h / 2, y0);
    a = Either(a, rng, 0.2);
    b = Either(b, rng, 0.2);
    if (rng.Chance(0.35)) return {b, a};
    return {a, b};
}

Strokes Dot(Rng& rng, double x, double y) {
    if (rng.Chance(0.6)) return {{{x, y}}};
    double a = rng.Uniform(0, 2 * kPi), l = rng.Uniform(0.4, 1.5);
    return {Line(x, y, x + l * std::cos(a), y + l * std::sin(a))};
}

const std::map<std::string, std::function<Strokes(Rng&)>>& Table() {
    static const std::map<std::string, std::function<Strokes(Rng&)>> table = {
        {"0", Zero},
        {"1", One},
        {"2", Two},
        {"3", Three},
        {"4", Four},
        {"5", Five},
        {"6", Six},
        {"7", Seven},
        {"8", Eight},
        {"9", Nine},
        {"(", [](Rng& r) { return Bracket(r, true); }},
        {")", [](Rng& r) { return Bracket(r, false); }},
        {"+", [](Rng& r) { return Cross(r, false); }},
        {"×", [](Rng& r) { return Cross(r, true); }},
        {"-",
         [](Rng& r) {
             double y = 10 + r.Uniform(-0.6, 0.6), w = r.Uniform(8, 14);
             return Strokes{Either(Line(0, 10, w, y), r)};
         }},
        {"=",
         [](Rng& r) {
             double w = r.Uniform(9, 14), gap = r.Uniform(3, 6);
             Strokes s{Either(Line(0, 10 + gap / 2, w, 10 + gap / 2), r),
                       Either(Line(0, 10 - gap / 2, w, 10 - gap / 2), r)};
             if (r.Chance(0.2)) std::swap(s[0], s[1]);
             return s;
         }},
        {"÷",
         [](Rng& r) {
             double w = r.Uniform(9, 14);
             Strokes s{Either(Line(0, 10, w, 10), r)};
             auto up = Dot(r, w / 2, 10 + r.Uniform(3.5, 5.5)),
                  down = Dot(r, w / 2, 10 - r.Uniform(3.5, 5.5));
             s.push_back(up[0]);
             s.push_back(down[0]);
             if (r.Chance(0.3)) std::swap(s[0], s[1]);
             return s;
         }},
        {"/", [](Rng& r) { return Strokes{Either(Line(r.Uniform(13, 18), 22, 0, -1), r, 0.1)}; }},
        {".", [](Rng& r) { return Dot(r, 1, 0.5); }},
        {",",
         [](Rng& r) {
             Stroke s{{1.5, 1}};
             if (r.Chance(0.5)) {
                 Arc(s, 0, 1, 1.5, 4, 0, -r.Uniform(60, 100));
             } else {
                 double y = -r.Uniform(2.5, 4.5), x = r.Uniform(-0.5, 1);
                 To(s, x, y);
             }
             return Strokes{s};
         }},
    };
    return table;
}

}  // namespace

bool HandForms::Has(const std::string& symbol) {
    return Table().count(symbol) > 0;
}

HandForms::Strokes HandForms::Draw(const std::string& symbol, Rng& rng, double* width) {
    auto it = Table().find(symbol);
    if (it == Table().end()) return {};
    Strokes s = it->second(rng);
    double left = 1e9, right = -1e9;
    for (const auto& stroke : s)
        for (const auto& [x, y] : stroke) left = std::min(left, x), right = std::max(right, x);
    for (auto& stroke : s)
        for (auto& p : stroke) p.first -= left - 1;
    *width = right - left + 2;
    return s;
}

}  // namespace hwmodel
