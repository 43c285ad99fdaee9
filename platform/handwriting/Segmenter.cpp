#include "platform/handwriting/Segmenter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/handwriting/RecognitionError.h"

namespace hw {
namespace {

// Tuned on generated lines, where the truth is known (tools/hw-model).
constexpr float kMarkSize = 0.28f;  // a mark (dot, accent) is smaller than this × reference height
constexpr float kLineOverlap = 0.35f;  // vertical overlap with a line, of the smaller height
constexpr float kMinor = 0.45f;       // a stroke lower than this × reference height is placed last
constexpr float kCharOverlap = 0.3f;  // horizontal overlap, of the narrower stroke
constexpr float kMarkReach = 0.15f;   // a mark belongs to a character within this × line height
constexpr float kSpaceGap = 1.3f;  // a gap wider than this × the median character width is a space
constexpr float kTouch = 0.06f;    // strokes this close (× line height) are one character
constexpr float kFrame = 1.7f;     // the normalised square's side, × the body height
constexpr float kBaselineAt = 0.74f;    // where the baseline sits in that square
constexpr std::size_t kFitSample = 64;  // characters the baseline is fitted through, at most
constexpr float kUpright = 0.6f;  // a piece of stroke within atan(this) of vertical shows the slant
constexpr float kMaxSlant = 0.5f;    // a hand leans at most this much (x per unit of height)
constexpr float kSlantPiece = 0.1f;  // pieces the slant is measured on, × the typical stroke height

// Dehook: a piece of a stroke's end shorter than kHook × the reference height that turns back
// from the rest by more than about 100° (cosine below kHookTurn) is cut off; strokes shorter
// than kHookStroke × that piece are left whole.
constexpr float kHook = 0.08f;
constexpr float kHookTurn = -0.17f;
constexpr float kHookStroke = 3.f;

// Densify: a line between two points longer than kSparse × the reference height (a pen's points
// are closer) gets points kDenseStep × the reference apart, at most kMaxDensePoints in all.
constexpr float kSparse = 0.25f;
constexpr float kDenseStep = 0.05f;
constexpr double kMaxDensePoints = 50'000;

// The value at rank q (0 to 1) of v, the nearest rank: 0.5 the median (the upper of two middles),
// 0.45 the lower of two middles.
float Quantile(std::vector<float> v, float q) {
    if (v.empty()) return 0;
    auto k = static_cast<std::size_t>(q * static_cast<float>(v.size() - 1) + 0.5f);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

float Overlap(float a0, float a1, float b0, float b1) {
    return std::min(a1, b1) - std::max(a0, b0);
}

// Into how many equal pieces no longer than `step` the line from a to b is cut, when it is longer
// than `sparse`.
std::size_t Pieces(const InkPoint& a, const InkPoint& b, float step, float sparse) {
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= sparse) return 1;
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(length / step)));
}

float Length(const InkStroke& s) {
    float length = 0;
    for (std::size_t k = 1; k < s.points.size(); ++k)
        length += std::hypot(s.points[k].x - s.points[k - 1].x, s.points[k].y - s.points[k - 1].y);
    return length;
}

// Cuts a hook off the start of the points: the point within `hook` of the start (along the
// stroke) where the way from the start turns back most sharply from the way on.
void CutHook(std::vector<InkPoint>& p, float hook) {
    auto distance = [&](std::size_t a, std::size_t b) {
        return std::hypot(p[b].x - p[a].x, p[b].y - p[a].y);
    };
    float walked = 0, sharpest = kHookTurn;
    std::size_t cut = 0;
    for (std::size_t j = 1; j + 1 < p.size(); ++j) {
        walked += distance(j - 1, j);
        if (walked > hook) break;
        std::size_t k = j;
        for (float ahead = 0; k + 1 < p.size() && ahead < hook; ++k) ahead += distance(k, k + 1);
        float ax = p[j].x - p[0].x, ay = p[j].y - p[0].y, bx = p[k].x - p[j].x,
              by = p[k].y - p[j].y;
        float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (la <= 0 || lb <= 0) continue;
        float turn = (ax * bx + ay * by) / (la * lb);
        if (turn < sharpest) {
            sharpest = turn;
            cut = j;
        }
    }
    p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(cut));
}

// Whether a stroke's horizontal extent joins a character's: they overlap by a share of the
// narrower one, and one without width (a mouse's upright line) lies within the other.
bool Overlaps(const Segmenter::Box& a, const Segmenter::Box& b) {
    float narrower = std::min(a.Width(), b.Width());
    if (narrower >= 1e-3f)
        return Overlap(a.left, a.right, b.left, b.right) > kCharOverlap * narrower;
    const Segmenter::Box& thin = a.Width() < b.Width() ? a : b;
    const Segmenter::Box& wide = a.Width() < b.Width() ? b : a;
    return thin.left > wide.left && thin.right < wide.right;
}

// Whether two strokes come within `tolerance` of each other (at a sampled point).
bool Touch(const InkStroke& a, const Segmenter::Box& ab, const InkStroke& b,
           const Segmenter::Box& bb, float tolerance) {
    if (Overlap(ab.left - tolerance, ab.right + tolerance, bb.left, bb.right) < 0 ||
        Overlap(ab.top - tolerance, ab.bottom + tolerance, bb.top, bb.bottom) < 0)
        return false;
    float t2 = tolerance * tolerance;
    for (const auto& p : a.points)
        for (const auto& q : b.points) {
            float dx = p.x - q.x, dy = p.y - q.y;
            if (dx * dx + dy * dy <= t2) return true;
        }
    return false;
}

// The line's baseline and body height from its characters. Full-size characters sit on the
// baseline; descenders, brackets and raised operators are outvoted (medians), and the body is
// the height most characters reach above the baseline. A line of flat marks only (a lone minus
// or equals) is centred where operators sit.
void FitBaseline(Segmenter::Line& line, float reference) {
    std::vector<float> heights;
    for (const auto& c : line.characters) heights.push_back(c.box.Height());
    float tall = Quantile(heights, 0.9f);
    if (tall < 0.5f * reference) {
        line.body = std::max(reference, 1e-3f);
        line.baseline = line.box.CenterY() + 0.4f * line.body;
        line.slope = 0;
        return;
    }
    std::vector<const Segmenter::Character*> full;
    for (const auto& c : line.characters)
        if (c.box.Height() >= 0.45f * tall) full.push_back(&c);
    std::vector<float> fullHeights;
    for (const auto* c : full) fullHeights.push_back(c->box.Height());
    float typical = Quantile(fullHeights, 0.45f);
    std::vector<const Segmenter::Character*> sitters;
    for (const auto* c : full)
        if (c->box.Height() <= 1.3f * typical) sitters.push_back(c);
    if (sitters.size() > kFitSample) {  // evenly spread, so the work stays bounded
        std::vector<const Segmenter::Character*> some;
        for (std::size_t k = 0; k < kFitSample; ++k)
            some.push_back(sitters[k * sitters.size() / kFitSample]);
        sitters = std::move(some);
    }
    // Theil–Sen: the median of the slopes between characters far enough apart.
    std::vector<float> slopes;
    for (std::size_t a = 0; a < sitters.size(); ++a)
        for (std::size_t b = a + 1; b < sitters.size(); ++b) {
            float dx = sitters[b]->box.CenterX() - sitters[a]->box.CenterX();
            if (std::fabs(dx) > 0.5f * typical)
                slopes.push_back((sitters[b]->box.bottom - sitters[a]->box.bottom) / dx);
        }
    line.slope = slopes.empty() ? 0 : std::clamp(Quantile(slopes, 0.45f), -0.25f, 0.25f);
    std::vector<float> intercepts;
    for (const auto* c : sitters)
        intercepts.push_back(c->box.bottom - line.slope * (c->box.CenterX() - line.box.left));
    line.baseline = Quantile(intercepts, 0.45f);
    std::vector<float> rises;
    for (const auto* c : full) rises.push_back(line.BaselineAt(c->box.CenterX()) - c->box.top);
    line.body = std::max({Quantile(rises, 0.75f), 0.5f * typical, 1e-3f});
}

// Evenly spaced points along each stroke, so the character has at most `limit` in all; the
// strokes' ends are kept.
void Thin(std::vector<std::vector<std::pair<int, int>>>& strokes, std::size_t limit) {
    std::size_t count = 0;
    double length = 0;
    for (const auto& s : strokes) {
        count += s.size();
        for (std::size_t k = 1; k < s.size(); ++k)
            length += std::hypot(s[k].first - s[k - 1].first, s[k].second - s[k - 1].second);
    }
    if (count <= limit) return;
    std::size_t ends = 2 * strokes.size();
    double step = length / static_cast<double>(limit > ends ? limit - ends : 1);
    for (auto& s : strokes) {
        std::vector<std::pair<int, int>> out{s.front()};
        double next = step, walked = 0;
        for (std::size_t k = 1; k < s.size(); ++k) {
            double seg = std::hypot(s[k].first - s[k - 1].first, s[k].second - s[k - 1].second);
            while (seg > 0 && next <= walked + seg) {
                double u = (next - walked) / seg;
                out.emplace_back(static_cast<int>(std::lround(s[k - 1].first +
                                                              u * (s[k].first - s[k - 1].first))),
                                 static_cast<int>(std::lround(
                                     s[k - 1].second + u * (s[k].second - s[k - 1].second))));
                next += step;
            }
            walked += seg;
        }
        if (out.size() < 2 || out.back() != s.back()) out.push_back(s.back());
        s = std::move(out);
    }
}

// How far the hand leans (x per unit of height, to the right positive): the length-weighted
// median of the slopes of the strokes' near-vertical pieces. Upright writing, the few slanted
// signs (a slash) are outvoted.
float Slant(const Ink& ink) {
    std::vector<float> heights;
    for (const auto& s : ink.strokes) heights.push_back(Segmenter::StrokeBox(s).Height());
    float piece = kSlantPiece * Quantile(heights, 0.5f);
    if (piece <= 0) return 0;
    std::vector<std::pair<float, float>> slopes;  // slope, weight
    float total = 0;
    for (const auto& s : ink.strokes) {
        std::size_t from = 0;
        for (std::size_t k = 1; k < s.points.size(); ++k) {
            float dx = s.points[k].x - s.points[from].x, dy = s.points[k].y - s.points[from].y;
            if (std::hypot(dx, dy) < piece) continue;
            if (std::fabs(dx) < kUpright * std::fabs(dy)) {
                slopes.emplace_back(-dx / dy, std::fabs(dy));
                total += std::fabs(dy);
            }
            from = k;
        }
    }
    if (slopes.empty()) return 0;
    std::sort(slopes.begin(), slopes.end());
    float walked = 0;
    for (const auto& [slope, weight] : slopes) {
        walked += weight;
        if (walked >= total / 2) return std::clamp(slope, -kMaxSlant, kMaxSlant);
    }
    return 0;
}

// A closed stroke (a 0, an O, an 8 in one stroke) begins and ends wherever the writer started
// it, either way round, and overlaps itself as much as it pleases. Zinnia splits a stroke first
// at the point farthest from the line through its ends, which for a closed stroke is any point:
// so the loop is cut where it first comes back to its start, begun at its top and run so that
// it leaves the top to the right (an 8 drawn either way is then one shape). Its last point is
// kept apart from its first, as a stroke whose ends meet is not split at all. False, and the
// stroke untouched, when it is not closed.
bool CloseAtTop(std::vector<std::pair<int, int>>& s) {
    if (s.size() < 8) return false;
    int x0 = s[0].first, x1 = x0, y0 = s[0].second, y1 = y0;
    for (const auto& [x, y] : s)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    double extent = std::max(x1 - x0, y1 - y0);
    auto distance = [](std::pair<int, int> a, std::pair<int, int> b) {
        return std::hypot(a.first - b.first, a.second - b.second);
    };
    if (extent <= 0 || distance(s.front(), s.back()) >= 0.3 * extent) return false;
    std::size_t cut = s.size() - 1;
    for (std::size_t k = s.size() / 2; k < s.size(); ++k)
        if (distance(s[k], s[0]) < distance(s[cut], s[0])) cut = k;
    s.resize(cut + 1);
    while (s.size() > 2 && s.back() == s.front()) s.pop_back();
    std::size_t top = 0;
    for (std::size_t k = 1; k < s.size(); ++k)
        if (s[k].second < s[top].second) top = k;
    std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(top), s.end());
    std::size_t ahead = std::max<std::size_t>(1, s.size() / 10);
    if (s[ahead].first < s[s.size() - ahead].first) {
        std::reverse(s.begin(), s.end());
        std::rotate(s.begin(), s.end() - 1, s.end());
    }
    while (s.size() > 2 && s.back() == s.front()) s.pop_back();
    return true;
}

}  // namespace

void Segmenter::Box::Add(const Box& o) {
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
}

Segmenter::Box Segmenter::StrokeBox(const InkStroke& stroke) {
    Box b{stroke.points[0].x, stroke.points[0].y, stroke.points[0].x, stroke.points[0].y};
    for (const auto& p : stroke.points) b.Add({p.x, p.y, p.x, p.y});
    return b;
}

std::optional<int> Segmenter::Clean(const Ink& ink, Ink& out) {
    out.strokes.clear();
    if (ink.strokes.size() > kMaxStrokes) return RecognitionError::kTooLarge;
    std::size_t points = 0;
    for (const auto& s : ink.strokes) {
        points += s.points.size();
        if (points > kMaxPoints) return RecognitionError::kTooLarge;
    }
    for (const auto& s : ink.strokes) {
        InkStroke clean;
        for (InkPoint p : s.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            p.x = std::clamp(p.x, -kMaxCoordinate, kMaxCoordinate);
            p.y = std::clamp(p.y, -kMaxCoordinate, kMaxCoordinate);
            clean.points.push_back(p);
        }
        if (clean.points.empty()) continue;
        if (clean.points.size() == 1) {  // a tap: a dot the classifier can see
            InkPoint q = clean.points[0];
            q.x += 0.5f;
            q.y += 0.5f;
            q.timeMs += 1;
            clean.points.push_back(q);
        }
        out.strokes.push_back(std::move(clean));
    }
    if (out.strokes.empty()) return RecognitionError::kNoContent;
    // The pen, and more so a mouse whose button jerks it, often flicks a stroke's ends aside as
    // it goes down and comes up: the hooks are cut off.
    const float hook = kHook * Reference(out);
    for (auto& s : out.strokes) {
        if (Length(s) < kHookStroke * hook) continue;
        CutHook(s.points, hook);
        std::reverse(s.points.begin(), s.points.end());
        CutHook(s.points, hook);
        std::reverse(s.points.begin(), s.points.end());
    }
    // Upright: a leaning hand's characters overlap their neighbours and look like others.
    if (float slant = Slant(out); slant != 0) {
        float top = out.strokes[0].points[0].y, bottom = top;
        for (const auto& s : out.strokes)
            for (const auto& p : s.points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        float middle = (top + bottom) / 2;
        for (auto& s : out.strokes)
            for (auto& p : s.points)
                p.x = std::clamp(p.x + slant * (p.y - middle), -kMaxCoordinate, kMaxCoordinate);
    }
    return std::nullopt;
}

float Segmenter::Reference(const Ink& clean) {
    if (clean.strokes.empty()) return 1e-3f;
    std::vector<float> sizes;
    for (const auto& stroke : clean.strokes) {
        Box b = StrokeBox(stroke);
        sizes.push_back(std::max(b.Width(), b.Height()));
    }
    // The typical stroke's larger side, dots and taps left out.
    float largest = *std::max_element(sizes.begin(), sizes.end());
    std::vector<float> bodies;
    for (float s : sizes)
        if (s >= 0.25f * largest) bodies.push_back(s);
    return std::max(Quantile(bodies, 0.5f), 1e-3f);
}

void Segmenter::Densify(Ink& clean) {
    double length = 0;
    for (const auto& stroke : clean.strokes)
        for (std::size_t k = 1; k < stroke.points.size(); ++k)
            length += std::hypot(stroke.points[k].x - stroke.points[k - 1].x,
                                 stroke.points[k].y - stroke.points[k - 1].y);
    // A long scribble gets coarser steps: the work after this grows with the points.
    const float reference = Reference(clean);
    const float step =
        std::max(kDenseStep * reference, static_cast<float>(length / kMaxDensePoints));
    const float sparse = std::max(kSparse * reference, step);
    for (auto& stroke : clean.strokes) {
        std::size_t points = 0;
        for (std::size_t k = 1; k < stroke.points.size(); ++k) {
            const InkPoint& a = stroke.points[k - 1];
            const InkPoint& b = stroke.points[k];
            points += Pieces(a, b, step, sparse) - 1;
        }
        if (points == 0) continue;
        std::vector<InkPoint> out;
        out.reserve(stroke.points.size() + points);
        out.push_back(stroke.points[0]);
        for (std::size_t k = 1; k < stroke.points.size(); ++k) {
            const InkPoint a = stroke.points[k - 1];
            const InkPoint b = stroke.points[k];
            const std::size_t pieces = Pieces(a, b, step, sparse);
            for (std::size_t j = 1; j < pieces; ++j) {
                float u = static_cast<float>(j) / static_cast<float>(pieces);
                out.push_back({a.x + u * (b.x - a.x), a.y + u * (b.y - a.y),
                               a.timeMs + static_cast<std::int64_t>(
                                              u * static_cast<float>(b.timeMs - a.timeMs))});
            }
            out.push_back(b);
        }
        stroke.points = std::move(out);
    }
}

std::vector<Segmenter::Line> Segmenter::Segment(const Ink& clean) {
    std::size_t n = clean.strokes.size();
    std::vector<Box> boxes(n);
    for (std::size_t i = 0; i < n; ++i) boxes[i] = StrokeBox(clean.strokes[i]);
    float reference = Reference(clean);
    auto isMark = [&](std::size_t i) {
        return std::max(boxes[i].Width(), boxes[i].Height()) < kMarkSize * reference;
    };

    // Lines by vertical overlap, marks placed afterwards.
    struct Band {
        Box box;
        std::vector<std::size_t> strokes;
    };
    std::vector<Band> bands;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return boxes[a].top < boxes[b].top; });
    // Bands grow from the full-height strokes first: a flat or small stroke (a bar, a comma)
    // that happened to start a band would split its line.
    std::vector<std::size_t> marks, minors;
    auto isMinor = [&](std::size_t i) { return boxes[i].Height() < kMinor * reference; };
    auto place = [&](std::size_t i) {
        Band* best = nullptr;
        float bestFraction = kLineOverlap;
        for (auto& band : bands) {
            float smaller = std::max(std::min(band.box.Height(), boxes[i].Height()), 1e-3f);
            float f =
                Overlap(band.box.top, band.box.bottom, boxes[i].top, boxes[i].bottom) / smaller;
            // A small stroke (minus, equals, comma) inside the band counts as fully overlapping.
            if (isMinor(i) && boxes[i].CenterY() >= band.box.top &&
                boxes[i].CenterY() <= band.box.bottom)
                f = 1;
            if (f >= bestFraction) {
                bestFraction = f;
                best = &band;
            }
        }
        if (!best && isMinor(i)) {
            // A small stroke just outside a line (an underscore) belongs to it.
            float distance = 0.6f * reference;
            for (auto& band : bands) {
                float d = std::max(band.box.top - boxes[i].bottom, boxes[i].top - band.box.bottom);
                if (d < distance) {
                    distance = d;
                    best = &band;
                }
            }
        }
        if (!best) {
            bands.push_back({boxes[i], {}});
            best = &bands.back();
        }
        best->box.Add(boxes[i]);
        best->strokes.push_back(i);
    };
    for (std::size_t i : order) {
        if (isMark(i))
            marks.push_back(i);
        else if (isMinor(i))
            minors.push_back(i);
        else
            place(i);
    }
    for (std::size_t i : minors) place(i);
    for (std::size_t i : marks) {
        Band* nearest = nullptr;
        float distance = 0;
        for (auto& band : bands) {
            float d = std::max(
                {0.f, band.box.top - boxes[i].CenterY(), boxes[i].CenterY() - band.box.bottom});
            if (!nearest || d < distance) {
                nearest = &band;
                distance = d;
            }
        }
        if (!nearest) {
            bands.push_back({boxes[i], {}});
            nearest = &bands.back();
        }
        nearest->strokes.push_back(i);
    }
    std::stable_sort(bands.begin(), bands.end(),
                     [](const Band& a, const Band& b) { return a.box.top < b.box.top; });

    std::vector<Line> lines;
    for (auto& band : bands) {
        Line line;
        line.box = boxes[band.strokes[0]];
        for (auto i : band.strokes) line.box.Add(boxes[i]);
        std::vector<float> bodyHeights;
        for (auto i : band.strokes)
            if (!isMark(i)) bodyHeights.push_back(boxes[i].Height());
        line.height = std::max({line.box.Height(), reference, 1e-3f});

        // Characters: strokes by left edge, merged while they overlap enough.
        std::vector<std::size_t> body, lineMarks;
        for (auto i : band.strokes) (isMark(i) ? lineMarks : body).push_back(i);
        std::stable_sort(body.begin(), body.end(),
                         [&](auto a, auto b) { return boxes[a].left < boxes[b].left; });
        std::vector<Character> chars;
        for (auto i : body) {
            bool merged = false;
            // Look back over the last few characters: a late stroke (the bar of a t) may belong
            // to one before the latest.
            for (std::size_t k = chars.size(); k-- > 0 && k + 3 >= chars.size();) {
                Box& cb = chars[k].box;
                bool joined = Overlaps(cb, boxes[i]);
                for (std::size_t j = 0; !joined && j < chars[k].strokes.size(); ++j) {
                    std::size_t o = chars[k].strokes[j];
                    joined = Touch(clean.strokes[o], boxes[o], clean.strokes[i], boxes[i],
                                   kTouch * line.height);
                }
                // Two short upright strokes high in the line, close together: a double quote (and
                // not a minus beside the bar of a 7).
                auto tick = [&](const Box& b) {
                    return b.Height() < 0.45f * line.height && b.Width() < 0.6f * b.Height() &&
                           b.bottom < line.box.top + 0.55f * line.height;
                };
                if (!joined && tick(boxes[i]) && boxes[i].left - cb.right < 0.5f * line.height &&
                    std::all_of(chars[k].strokes.begin(), chars[k].strokes.end(),
                                [&](auto o) { return tick(boxes[o]); }))
                    joined = true;
                if (joined) {
                    chars[k].strokes.push_back(i);
                    cb.Add(boxes[i]);
                    merged = true;
                    break;
                }
            }
            if (!merged) chars.push_back({{i}, boxes[i], false});
        }
        // Marks above or below a character (i, j, ä, !, ?, ÷) join it; the rest stand alone or
        // pair up with a mark straight above (:, ;).
        std::vector<std::size_t> loose;
        float reach = kMarkReach * line.height;
        for (auto i : lineMarks) {
            Character* host = nullptr;
            float bestDx = 0;
            for (auto& c : chars) {
                if (boxes[i].CenterX() < c.box.left - reach ||
                    boxes[i].CenterX() > c.box.right + reach)
                    continue;
                bool above = boxes[i].bottom <= c.box.top + 0.25f * c.box.Height();
                bool below = boxes[i].top >= c.box.bottom - 0.02f * line.height;
                // A point on the line beside a full-height character is a decimal point, not a
                // mark below it (as a 1's foot under its stem is): wholly beside it, a mark is
                // below only when clearly lower than the character.
                if (below && c.box.Height() >= kMinor * reference &&
                    (boxes[i].right < c.box.left || boxes[i].left > c.box.right) &&
                    boxes[i].CenterY() < c.box.bottom + 0.08f * line.height)
                    below = false;
                // Inside a large character's box (the bar of a G).
                bool inside = c.box.Height() > 0.5f * line.height &&
                              boxes[i].CenterX() > c.box.left && boxes[i].CenterX() < c.box.right &&
                              boxes[i].top > c.box.top &&
                              boxes[i].bottom < c.box.bottom - 0.1f * c.box.Height();
                if (!above && !below && !inside) continue;
                float dx = std::fabs(boxes[i].CenterX() - c.box.CenterX());
                if (!host || dx < bestDx) {
                    host = &c;
                    bestDx = dx;
                }
            }
            if (host) {
                host->strokes.push_back(i);
                host->box.Add(boxes[i]);
            } else {
                loose.push_back(i);
            }
        }
        std::stable_sort(loose.begin(), loose.end(),
                         [&](auto a, auto b) { return boxes[a].left < boxes[b].left; });
        std::vector<Character> markChars;
        for (auto i : loose) {
            bool merged = false;
            for (auto& c : markChars) {
                // Slanted writing moves the lower dot of a colon to the left.
                float dy = std::fabs(c.box.CenterY() - boxes[i].CenterY());
                if (std::fabs(c.box.CenterX() - boxes[i].CenterX()) <
                    reach + c.box.Width() + 0.4f * dy) {
                    c.strokes.push_back(i);
                    c.box.Add(boxes[i]);
                    merged = true;
                    break;
                }
            }
            if (!merged) markChars.push_back({{i}, boxes[i], false});
        }
        for (auto& c : markChars) chars.push_back(std::move(c));
        std::stable_sort(chars.begin(), chars.end(), [](const Character& a, const Character& b) {
            return a.box.CenterX() < b.box.CenterX();
        });
        for (auto& c : chars) std::sort(c.strokes.begin(), c.strokes.end());
        std::vector<float> widths;
        for (const auto& c : chars) widths.push_back(c.box.Width());
        float typical = std::max(Quantile(widths, 0.5f), 0.5f * line.height);
        for (std::size_t k = 1; k < chars.size(); ++k)
            chars[k].spaceBefore = chars[k].box.left - chars[k - 1].box.right > kSpaceGap * typical;
        line.characters = std::move(chars);
        FitBaseline(line, reference);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::vector<std::pair<int, int>>> Segmenter::Normalized(const Ink& clean,
                                                                    const Line& line,
                                                                    const Character& character) {
    float centre = character.box.CenterX();
    float baseline = line.BaselineAt(centre);
    // Larger when the character would not fit: a cut-off character is worse than a small one.
    float side = std::max({kFrame * line.body, character.box.Width(),
                           (baseline - character.box.top) / kBaselineAt,
                           (character.box.bottom - baseline) / (1 - kBaselineAt), 1e-3f});
    using Stroke = std::vector<std::pair<int, int>>;
    std::vector<Stroke> out;
    for (auto i : character.strokes) {
        Stroke s;
        for (const auto& p : clean.strokes[i].points) {
            float x = 0.5f + (p.x - centre) / side, y = kBaselineAt + (p.y - baseline) / side;
            s.emplace_back(static_cast<int>(std::lround(std::clamp(x, 0.f, 1.f) * kBoxSize)),
                           static_cast<int>(std::lround(std::clamp(y, 0.f, 1.f) * kBoxSize)));
        }
        out.push_back(std::move(s));
    }
    Thin(out, kMaxCharacterPoints);
    // Each stroke runs the canonical way: an open stroke mostly downwards (a flat one to the
    // right; the undecided direction, a shallow rise, is rare in writing), a closed one from its
    // top to the right (CloseAtTop).
    for (auto& s : out) {
        if (CloseAtTop(s)) continue;
        int x0 = s[0].first, x1 = x0, y0 = s[0].second, y1 = y0;
        long area = 0;
        for (std::size_t k = 0; k < s.size(); ++k) {
            const auto& [x, y] = s[k];
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            const auto& next = s[(k + 1) % s.size()];
            area += static_cast<long>(x) * next.second - static_cast<long>(next.first) * y;
        }
        float dx = static_cast<float>(s.back().first - s.front().first);
        float dy = static_cast<float>(s.back().second - s.front().second);
        float extent = static_cast<float>(std::max(x1 - x0, y1 - y0));
        bool open = std::hypot(dx, dy) >= 0.3f * extent;
        if (open ? 0.342f * dx + 0.94f * dy < 0 : area < 0) std::reverse(s.begin(), s.end());
    }
    // Strokes top to bottom, then left to right, by where they lie and where they start.
    auto key = [](const Stroke& s) {
        double cx = 0, cy = 0;
        for (const auto& [x, y] : s) cx += x, cy += y;
        auto n = static_cast<double>(s.size());
        return cy / n + 0.3 * cx / n + 0.5 * s.front().second + 0.2 * s.front().first;
    };
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t k = 0; k < out.size(); ++k) order.emplace_back(key(out[k]), k);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Stroke> sorted;
    for (const auto& [k, index] : order) sorted.push_back(std::move(out[index]));
    return sorted;
}

}  // namespace hw
