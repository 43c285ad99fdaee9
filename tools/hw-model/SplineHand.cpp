/*
 * Writes text as timed pen or mouse strokes in the hand of one simulated writer. The constructor
 * draws that writer's habits once, and Write then takes the text character by character: the
 * chosen form is parsed into pieces, its control points are wobbled, splines turn them into dense
 * curves, and these are scaled onto the page and sampled at the device's pace. Shapes stay in
 * units of a digit's height until Write places them; after that, lengths are in page points with y
 * growing downwards. Position, baseline and clock run on through the whole line, so characters
 * must be written in order.
 */
#include "tools/hw-model/SplineHand.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/Utf8.h"

namespace hwmodel {
namespace {

// Each character's forms. A form is strokes separated by "|"; a stroke is control points "x,y"
// (x to the right, y up, the baseline at 0 and a digit 1 high); a point followed by "!" is a
// corner, where the spline stops and starts anew; a stroke of one point is a tap.
const std::map<std::string, std::vector<const char*>>& Forms() {
    // Built on the first call and kept, so references into it stay valid. The constructor draws
    // one form per entry in key order, so adding a character shifts the later draws, and adding a
    // form can change which one a seed picks.
    static const std::map<std::string, std::vector<const char*>> forms = {
        {"0",
         {"0.32,1 0.08,0.8 0.02,0.45 0.15,0.08 0.34,0 0.52,0.15 0.58,0.55 0.48,0.9 0.3,1 0.22,0.94",
          "0.25,1 0.1,0.75 0.08,0.3 0.22,0 0.36,0.25 0.38,0.72 0.26,1 0.2,0.92",
          // not closed, clockwise, and round past its start
          "0.34,1 0.12,0.85 0.03,0.5 0.12,0.1 0.3,0 0.5,0.12 0.57,0.5 0.5,0.82 0.42,0.93",
          "0.26,1 0.48,0.86 0.56,0.5 0.46,0.1 0.28,0 0.1,0.12 0.02,0.5 0.1,0.86 0.3,1 0.4,0.95",
          "0.3,1 0.08,0.82 0.03,0.45 0.15,0.06 0.34,0 0.52,0.15 0.57,0.55 0.47,0.9 0.28,1 0.14,0.9 "
          "0.1,0.75"}},
        {"1",
         {"0.2,1 0.18,0", "0.02,0.78 0.22,1! 0.2,0", "0.02,0.78 0.22,1! 0.2,0 | 0.0,0 0.42,0",
          // flag, stem and foot in one stroke; a foot without a flag
          "0.02,0.78 0.22,1! 0.2,0! 0.38,0.01", "0.2,1 0.2,0 | 0.0,0 0.4,0"}},
        {"2",
         {"0.05,0.75 0.22,0.97 0.45,0.95 0.55,0.72 0.4,0.42 0.02,0! 0.58,0.02",
          "0.04,0.78 0.25,1 0.5,0.9 0.52,0.65 0.25,0.3 0.05,0.05 0.15,0.12 0.3,0.05 0.58,0"}},
        {"3",
         {"0.05,0.86 0.28,1 0.52,0.88 0.48,0.64 0.25,0.54 0.52,0.42 0.58,0.2 0.35,0 0.02,0.1",
          "0.04,1 0.55,1! 0.22,0.6 0.5,0.48 0.58,0.22 0.35,0 0.03,0.12"}},
        {"4",
         {"0.42,0.02 0.44,1! 0.02,0.3! 0.6,0.3", "0.08,1 0.04,0.38! 0.58,0.38 | 0.42,0.75 0.42,0",
          // open in one stroke, up the stem from the bar and down again; the stem first; closed
          // with the stem last
          "0.1,1 0.05,0.4! 0.46,0.4! 0.47,0.9! 0.45,0",
          "0.44,0.8 0.44,0 | 0.08,1 0.04,0.38! 0.6,0.38",
          "0.44,1 0.02,0.32! 0.6,0.32 | 0.44,1 0.44,0"}},
        {"5",
         {"0.12,1 0.08,0.56! 0.32,0.63 0.55,0.45 0.55,0.18 0.32,0 0.03,0.1 | 0.12,1 0.55,1",
          "0.12,1 0.55,1 | 0.12,1 0.08,0.56! 0.32,0.63 0.55,0.45 0.55,0.18 0.32,0 0.03,0.1",
          "0.55,1 0.12,1! 0.08,0.56! 0.32,0.63 0.55,0.45 0.55,0.18 0.32,0 0.03,0.1",
          // one stroke, the neck rounded; one stroke under a sloping bar
          "0.56,1 0.14,1! 0.1,0.56 0.34,0.64 0.55,0.45 0.52,0.14 0.3,0 0.04,0.12",
          "0.55,0.98 0.3,1 0.12,1! 0.1,0.58! 0.3,0.62 0.52,0.48 0.55,0.2 0.34,0 0.05,0.08"}},
        {"6",
         {"0.5,0.96 0.3,0.8 0.1,0.5 0.05,0.2 0.25,0 0.5,0.12 0.52,0.38 0.3,0.52 0.08,0.35",
          "0.45,1 0.15,0.6 0.05,0.25 0.22,0 0.46,0.1 0.5,0.35 0.3,0.5 0.1,0.4"}},
        {"7",
         {"0.02,1 0.58,1! 0.22,0", "0.02,1 0.58,1! 0.22,0 | 0.12,0.5 0.52,0.5",
          "0.02,0.88 0.04,1! 0.58,1! 0.25,0",
          // flag and crossbar; a curved stem
          "0.02,0.88 0.04,1! 0.58,1! 0.22,0 | 0.14,0.5 0.5,0.52",
          "0.02,1 0.58,1! 0.4,0.6 0.3,0.3 0.26,0"}},
        {"8",
         {"0.5,0.88 0.3,1 0.08,0.85 0.15,0.62 0.45,0.42 0.55,0.18 0.3,0 0.05,0.18 0.15,0.42 "
          "0.45,0.62 0.52,0.84 0.42,0.95",
          "0.3,1 0.08,0.8 0.3,0.56 0.52,0.8 0.3,1 | 0.3,0.56 0.04,0.3 0.3,0 0.56,0.28 0.3,0.56",
          // one stroke: an S and straight back up; begun on the left, clockwise; round, begun
          // at the top
          "0.5,0.88 0.3,1 0.08,0.85 0.15,0.62 0.45,0.42 0.55,0.18 0.3,0 0.06,0.14! 0.48,0.92",
          "0.1,0.88 0.3,1 0.52,0.85 0.45,0.62 0.15,0.42 0.05,0.18 0.3,0 0.55,0.18 0.45,0.42 "
          "0.15,0.62 0.08,0.84 0.18,0.95",
          "0.34,1 0.1,0.88 0.12,0.66 0.32,0.54 0.52,0.42 0.56,0.18 0.32,0 0.08,0.16 0.12,0.4 "
          "0.32,0.54 0.5,0.68 0.52,0.88 0.38,1"}},
        {"9",
         {"0.52,0.85 0.3,1 0.06,0.8 0.15,0.52 0.4,0.5 0.54,0.72! 0.5,0",
          "0.52,0.85 0.3,1 0.06,0.8 0.15,0.52 0.4,0.5 0.54,0.72! 0.52,0.3 0.35,0.02 0.15,0.05",
          "0.5,0.85 0.3,1 0.06,0.8 0.15,0.52 0.4,0.5 0.52,0.7 0.5,0.88 | 0.54,0.95 0.5,0",
          // one stroke: round to the top and straight down; a small loop turning into its stem
          "0.52,0.82 0.32,1 0.08,0.86 0.08,0.6 0.28,0.5 0.5,0.6 0.55,0.95! 0.52,0",
          "0.5,0.85 0.32,0.98 0.12,0.88 0.12,0.66 0.3,0.6 0.5,0.7! 0.52,0.5 0.5,0"}},
        {"+",
         {"0.02,0.45 0.52,0.45 | 0.27,0.72 0.27,0.18",
          "0.27,0.72 0.27,0.18 | 0.02,0.45 0.52,0.45"}},
        {"-", {"0.03,0.45 0.48,0.46"}},
        {"×",
         {"0.05,0.68 0.45,0.22 | 0.45,0.68 0.05,0.22",
          "0.45,0.68 0.05,0.22 | 0.05,0.68 0.45,0.22"}},
        {"÷", {"0.02,0.45 0.5,0.45 | 0.26,0.72 | 0.26,0.18"}},
        {"/", {"0.45,1 0.02,-0.05"}},
        {"=", {"0.04,0.58 0.5,0.58 | 0.04,0.32 0.5,0.32"}},
        {"(", {"0.3,1.08 0.08,0.7 0.06,0.25 0.3,-0.1", "0.22,1.05 0.06,0.5 0.22,-0.05"}},
        {")", {"0.02,1.08 0.24,0.7 0.26,0.25 0.02,-0.1", "0.06,1.05 0.22,0.5 0.06,-0.05"}},
        {".", {"0.06,0.03", "0.05,0.05 0.08,0.02"}},
        {",", {"0.1,0.06 0.05,-0.18"}},
        {"s", {"0.38,0.5 0.2,0.55 0.04,0.44 0.2,0.3 0.38,0.16 0.22,0 0.02,0.06"}},
        {"u", {"0.03,0.55 0.05,0.12 0.22,0 0.42,0.15 0.44,0.55! 0.46,0"}},
        {"m",
         {"0.02,0.55 0.03,0! 0.05,0.4 0.2,0.55 0.3,0.42 0.3,0! 0.32,0.4 0.45,0.55 0.57,0.42 "
          "0.58,0"}},
        {"t", {"0.15,0.95 0.15,0.1 0.24,0 0.35,0.05 | 0.0,0.55 0.35,0.55"}},
        {"a",
         {"0.42,0.45 0.25,0.55 0.05,0.35 0.12,0.05 0.3,0.02 0.42,0.2! 0.44,0.55! 0.46,0",
          "0.42,0.45 0.25,0.55 0.05,0.35 0.12,0.05 0.3,0.02 0.42,0.25 | 0.44,0.55 0.44,0.05 "
          "0.5,0"}},
        {"x", {"0.03,0.55 0.4,0 | 0.4,0.55 0.03,0"}},
        {"o", {"0.22,0.55 0.04,0.35 0.1,0.05 0.3,0 0.42,0.25 0.36,0.5 0.2,0.55"}},
        {"l", {"0.12,1 0.1,0.1 0.2,0", "0.1,1 0.1,0"}},
        {"n", {"0.03,0.55 0.03,0! 0.06,0.4 0.25,0.55 0.4,0.42 0.41,0"}},
        {"e", {"0.04,0.28 0.4,0.32 0.32,0.52 0.15,0.52 0.03,0.3 0.12,0.05 0.3,0 0.42,0.1"}},
        {"r", {"0.03,0.55 0.03,0! 0.06,0.38 0.2,0.53 0.36,0.52"}},
        {"S", {"0.5,0.9 0.3,1 0.08,0.88 0.1,0.62 0.45,0.42 0.55,0.18 0.3,0 0.02,0.1"}},
        {"d", {"0.42,0.45 0.25,0.55 0.05,0.35 0.12,0.05 0.3,0.02 0.42,0.2! 0.44,1! 0.45,0"}},
        {"f", {"0.42,0.95 0.3,1 0.18,0.9 0.16,0 | 0.02,0.55 0.36,0.55"}},
        {"ü", {"0.03,0.55 0.05,0.12 0.22,0 0.42,0.15 0.44,0.55! 0.46,0 | 0.12,0.76 | 0.36,0.76"}},
        {"R",
         {"0.05,0 0.05,1! 0.35,1 0.5,0.85 0.45,0.6 0.3,0.52 0.05,0.52! 0.5,0",
          "0.05,1 0.05,0 | 0.05,1 0.35,1 0.5,0.85 0.45,0.6 0.05,0.52! 0.5,0"}},
        {"N", {"0.04,0 0.04,1! 0.5,0! 0.52,1"}},
        {"h", {"0.04,1 0.04,0! 0.06,0.4 0.25,0.55 0.4,0.42 0.41,0"}},
        {"i", {"0.08,0.55 0.08,0 | 0.08,0.78"}},
    };
    return forms;
}

using Piece = std::vector<std::pair<double, double>>;

// A form's strokes, each as pieces between corners.
std::vector<std::vector<Piece>> Parse(const char* form) {
    // Starts with one stroke holding one empty piece, so the first point has somewhere to go.
    // Tokens are split at white space, so "|" needs a space on both sides. A coordinate that
    // std::stod can't read throws.
    std::vector<std::vector<Piece>> strokes(1, std::vector<Piece>(1));
    std::istringstream in(form);
    std::string token;
    while (in >> token) {
        if (token == "|") {
            strokes.emplace_back(1);
            continue;
        }
        bool corner = token.back() == '!';
        if (corner) token.pop_back();
        auto comma = token.find(',');
        double x = std::stod(token.substr(0, comma)), y = std::stod(token.substr(comma + 1));
        strokes.back().back().emplace_back(x, y);
        // The corner ends one piece and also begins the next, which keeps the stroke joined.
        // "0.02,0.78 0.22,1! 0.2,0" gives two pieces, (0.02,0.78) (0.22,1) and (0.22,1) (0.2,0).
        if (corner) strokes.back().push_back({{x, y}});
    }
    return strokes;
}

// A Catmull–Rom spline through the points, densely sampled.
void Spline(const Piece& p, std::vector<std::pair<double, double>>& out) {
    // A tap has no curve to follow, so its single point passes straight through; an empty piece
    // adds nothing.
    if (p.size() < 2) {
        if (!p.empty()) out.push_back(p[0]);
        return;
    }
    // Clamping repeats the first and last points as their own missing neighbours, so the curve
    // reaches both ends of the piece without reading outside it.
    auto at = [&](std::ptrdiff_t i) {
        return p[static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(i, 0, std::ptrdiff_t(p.size()) - 1))];
    };
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        auto a = at(std::ptrdiff_t(i) - 1), b = at(std::ptrdiff_t(i)),
             c = at(std::ptrdiff_t(i) + 1), d = at(std::ptrdiff_t(i) + 2);
        // Each span gives 16 samples from its start up to, but not including, its end, which the
        // next span supplies as its t = 0. The last point is added after the loop, so 3 control
        // points give 2 × 16 + 1 = 33 samples.
        for (int k = 0; k < 16; ++k) {
            double t = k / 16.0, t2 = t * t, t3 = t2 * t;
            auto f = [&](double p0, double p1, double p2, double p3) {
                return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                              (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
            };
            out.emplace_back(f(a.first, b.first, c.first, d.first),
                             f(a.second, b.second, c.second, d.second));
        }
    }
    out.push_back(p.back());
}

}  // namespace

std::vector<std::string> SplineHand::Characters() {
    std::vector<std::string> out;
    for (const auto& [c, forms] : Forms()) out.push_back(c);
    return out;
}

// The draws common to both devices come first, so one seed gives a pen and a mouse the same forms,
// slant, aspect, spacing and drift. The pen's size is drawn even for a mouse, which then replaces
// it; skipping that draw would shift the ones after it.
SplineHand::SplineHand(Rng& rng, Device device) : device_(device) {
    for (const auto& [c, forms] : Forms()) form_[c] = rng.Below(forms.size());
    slant_ = rng.Uniform(-0.12, 0.4);
    size_ = rng.Uniform(26, 56);
    aspect_ = rng.Uniform(0.8, 1.25);
    spacing_ = rng.Uniform(0.1, 0.35);
    speed_ = rng.Uniform(0.04, 0.1);
    wobble_ = rng.Uniform(0.012, 0.035);
    drift_ = rng.Normal(0, 0.03);
    if (device_ == kMouse) {
        // Drawn larger and less steadily than with a pen; events every 8 ms (125 Hz) or, where
        // the toolkit merges them into frames, every 16 ms.
        size_ = rng.Uniform(32, 80);
        wobble_ *= rng.Uniform(1.0, 1.5);
        interval_ = rng.Chance(0.5) ? 8 : 16;
        mouseSpeed_ = rng.Uniform(0.12, 0.5);
        follow_ = rng.Uniform(0.45, 0.9);
        // The hand strays from the path by about 0.4 to 2 % of the writing's height, and keeps
        // straying the same way for a tenth of a second or so.
        wander_ = size_ * rng.Uniform(0.004, 0.02);
        // The share kept depends on the time between events, so the straying fades at the same
        // rate per millisecond for both intervals. With a time of 100 ms it is exp(-0.08) = 0.92
        // at 8 ms and exp(-0.16) = 0.85 at 16 ms.
        keep_ = std::exp(-interval_ / rng.Uniform(60, 200));
        pressHook_ = rng.Uniform(0.1, 0.6);
        releaseHook_ = rng.Uniform(0.1, 0.6);
    }
}

// Returns the strokes still in units of a digit's height, with y up, and sets `width` to the
// rightmost x reached, or 0 if that is larger. An unknown symbol throws from at(), so Write checks
// for it first.
std::vector<SplineHand::Stroke> SplineHand::Character(const std::string& symbol, Rng& rng,
                                                      double* width) const {
    const auto& forms = Forms().at(symbol);
    auto strokes = Parse(forms[form_.at(symbol) % forms.size()]);
    std::vector<Stroke> out;
    *width = 0;
    for (auto& pieces : strokes) {
        // The hand's wobble moves every control point a little; a corner moves with both pieces.
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            for (std::size_t j = 0; j < pieces[k].size(); ++j) {
                // Copies the corner after the piece before it has been moved, so both pieces still
                // meet. Moving it separately would open a gap in the stroke.
                if (k > 0 && j == 0) {
                    pieces[k][0] = pieces[k - 1].back();
                    continue;
                }
                pieces[k][j].first += rng.Normal(0, wobble_);
                pieces[k][j].second += rng.Normal(0, wobble_);
            }
        }
        std::vector<std::pair<double, double>> dense;
        for (const auto& piece : pieces) Spline(piece, dense);
        Stroke s;
        for (const auto& [x, y] : dense) {
            s.push_back({x, y});
            *width = std::max(*width, x);
        }
        out.push_back(std::move(s));
    }
    return out;
}

void SplineHand::PenPoints(const Stroke& s, hw::InkStroke& out, std::int64_t& t, Rng& rng) const {
    // Along the curve at the pen's speed: slow at both ends, fast in the middle.
    double length = 0;
    for (std::size_t k = 1; k < s.size(); ++k)
        length += std::hypot(s[k].x - s[k - 1].x, s[k].y - s[k - 1].y);
    auto emit = [&](Point p) {
        double px = p.x + rng.Normal(0, 0.15);
        double py = p.y + rng.Normal(0, 0.15);
        out.points.push_back({static_cast<float>(px), static_cast<float>(py), t});
        t += 8;
    };
    emit(s[0]);
    // Points are 8 ms apart whatever their distance, so spacing them closer is what makes the pen
    // slower. `next` is the distance along the curve of the next point, and the stroke must hold
    // at least one point.
    double walked = 0, next = 0, step = speed_ * size_;
    for (std::size_t k = 1; k < s.size(); ++k) {
        double seg = std::hypot(s[k].x - s[k - 1].x, s[k].y - s[k - 1].y);
        // One segment may hold several points or none. The test on `seg` skips the zero-length
        // segments that corners leave, which would otherwise divide by zero.
        while (seg > 0 && next <= walked + seg) {
            double u = (next - walked) / seg;
            if (next > 0)
                emit({s[k - 1].x + (s[k].x - s[k - 1].x) * u,
                      s[k - 1].y + (s[k].y - s[k - 1].y) * u});
            double along = length > 0 ? next / length : 0;
            // With a speed of 0.07 and a size of 40 the full step is 2.8 points, shrinking to 0.35
            // × 2.8 = 0.98 at the start. The 0.35 also keeps the loop moving where the sine is 0.
            next += step * (0.35 + 0.65 * std::sin(3.14159 * along));
        }
        walked += seg;
    }
    // The steps rarely land on the curve's end, so it is added here; a tap already has its only
    // point.
    if (s.size() > 1) emit(s.back());
}

void SplineHand::MousePoints(const Stroke& s, hw::InkStroke& out, std::int64_t& t, Rng& rng) const {
    auto emit = [&](double x, double y) {
        out.points.push_back(
            {static_cast<float>(std::round(x)), static_cast<float>(std::round(y)), t});
        t += static_cast<std::int64_t>(interval_);
    };
    double length = 0;
    for (std::size_t k = 1; k < s.size(); ++k)
        length += std::hypot(s[k].x - s[k - 1].x, s[k].y - s[k - 1].y);
    // The hand: where it is along the curve at each event, and how far it has wandered off it.
    auto at = [&](double walk) {
        double walked = 0;
        for (std::size_t k = 1; k < s.size(); ++k) {
            double seg = std::hypot(s[k].x - s[k - 1].x, s[k].y - s[k - 1].y);
            if (walked + seg >= walk && seg > 0) {
                double u = (walk - walked) / seg;
                return Point{s[k - 1].x + (s[k].x - s[k - 1].x) * u,
                             s[k - 1].y + (s[k].y - s[k - 1].y) * u};
            }
            walked += seg;
        }
        // Reached when rounding puts `walk` just past the summed length, or when no segment has
        // any length.
        return s.back();
    };
    double ox = 0, oy = 0, mx = s[0].x, my = s[0].y;
    // The press: the pointer rests a few events, and is often jerked aside and back.
    for (std::uint64_t k = rng.Below(3); k > 0; --k) emit(mx, my);
    if (rng.Chance(pressHook_)) {
        double a = rng.Uniform(0, 6.283), r = rng.Uniform(1, 3.5);
        emit(mx + r * std::cos(a), my + r * std::sin(a));
    }
    // Sent with or without a jerk: it brings a jerked pointer back, and gives a tap, whose length
    // of 0 skips the loop below, at least one point.
    emit(mx, my);
    double walk = 0, speed = mouseSpeed_ * interval_;
    while (walk < length) {
        double along = length > 0 ? walk / length : 1;
        // The 0.05 gets the hand off to a quicker start, and the cap at 1 keeps the sine from
        // turning negative. The floor of 0.25 makes every event advance, so the loop ends.
        walk += speed * (0.25 + 0.75 * std::sin(3.14159 * std::min(along + 0.05, 1.0)));
        Point target = at(std::min(walk, length));
        // Scaling the fresh noise by the root of 1 - keep² lets the straying settle at a spread of
        // `wander_` however much is kept. With 0.92 kept, each event adds about 0.39 of `wander_`.
        double wx = rng.Normal(0, wander_ * std::sqrt(1 - keep_ * keep_));
        double wy = rng.Normal(0, wander_ * std::sqrt(1 - keep_ * keep_));
        ox = keep_ * ox + wx;
        oy = keep_ * oy + wy;
        // The pointer covers only part of the way to the hand, which makes it lag and cut corners.
        // With 0.6 and 10 points to go it moves 6 and leaves 4 for later events.
        mx += follow_ * (target.x + ox - mx);
        my += follow_ * (target.y + oy - my);
        // This tremor goes into the sent point only, not into mx and my, so it doesn't build up.
        double jx = rng.Normal(0, 0.25), jy = rng.Normal(0, 0.25);
        emit(mx + jx, my + jy);
    }
    // The pointer catches up with the hand, then the release often jerks it aside.
    for (int k = 0; k < 2 && std::hypot(s.back().x - mx, s.back().y - my) > 1; ++k) {
        // The loop above stops when the hand arrives, with the pointer still behind. At most two
        // more events close the gap, aimed at the true end without the straying; at 0.45 per
        // event, 5 points shrink to 2.75 and then 1.5.
        mx += follow_ * (s.back().x - mx);
        my += follow_ * (s.back().y - my);
        emit(mx, my);
    }
    if (rng.Chance(releaseHook_)) {
        double a = rng.Uniform(0, 6.283), r = rng.Uniform(1.5, 4.5);
        // Unlike the jerk at the press, nothing follows this point, so the stroke ends on the
        // hook.
        emit(mx + r * std::cos(a), my + r * std::sin(a));
    }
}

hw::Ink SplineHand::Write(const std::string& text, Rng& rng) const {
    hw::Ink ink;
    // Leaves room above the line: a bracket reaches 1.08 and a character may be drawn 1.08 times
    // larger, about 1.17 sizes in all, so the 1.2 keeps its top near 20 points down the page.
    double x = 12, baseline = 20 + size_ * 1.2;
    std::int64_t t = 0;
    bool space = false;
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        std::size_t n = core::Utf8::DecodeAt(text, at, cp);
        // A byte that can't be decoded is stepped over alone, so the loop still moves on.
        if (n == 0) n = 1;
        std::string ch = text.substr(at, n);
        at += n;
        if (ch == " ") {
            space = true;
            continue;
        }
        // Skipping here leaves `space` set, so a gap before an undrawn character goes to the next
        // drawn one. Several spaces in a row make one gap.
        if (!Forms().count(ch)) continue;
        if (space) x += size_ * rng.Uniform(0.55, 0.8);
        space = false;
        double width = 0;
        auto strokes = Character(ch, rng, &width);
        double scale = size_ * rng.Uniform(0.92, 1.08), slant = slant_ + rng.Normal(0, 0.04);
        for (auto s : strokes) {
            // Slant shifts a point by its height, and y is turned over for the page. With x 12,
            // baseline 68, scale 40, slant 0.2 and aspect 1, the point (0.2,1) lands at (28,28).
            for (auto& p : s)
                p = {x + (p.x * aspect_ + slant * p.y) * scale, baseline - p.y * scale};
            hw::InkStroke stroke;
            if (device_ == kMouse)
                MousePoints(s, stroke, t, rng);
            else
                PenPoints(s, stroke, t, rng);
            // The clock has already moved one event past the last point, so a pen's next stroke
            // starts 158 ms after it.
            t += 150;
            ink.strokes.push_back(std::move(stroke));
        }
        // Slant is left out of the advance, so a leaning top may reach over the next character. A
        // width of 0.58 with aspect 1, spacing 0.2 and scale 40 moves on 31.2 points.
        x += (width * aspect_ + spacing_) * scale;
        // The drift grows with the width written, so the line slopes steadily; a positive drift
        // runs down the page.
        baseline += drift_ * width * scale;
    }
    return ink;
}

}  // namespace hwmodel
