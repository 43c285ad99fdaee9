/*
 * Turns text into synthetic pen or mouse ink with a known label for each stroke. Symbols cuts a
 * text into characters of the alphabet, Line fetches strokes for each one, and every point is then
 * bent, leaned, turned, scaled and placed on a drifting baseline with a time stamp. A plain style
 * goes through SymbolStrokes and is distorted by the jitter argument, while a style from
 * RandomWriter goes through WriterLine and brings its own distortions. Randomness comes from the
 * caller's Rng, so the order of the draws decides the ink. The random text makers supply strings
 * to feed into LineFromText.
 */
#include "tools/hw-model/InkGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Utf8.h"
#include "tools/hw-model/HandForms.h"

namespace hwmodel {
namespace {

using Strokes = std::vector<std::vector<std::pair<double, double>>>;

// Places points at equal distances along each stroke, measured across its corners, so a corner
// itself is kept only if a point happens to fall there. The first and last points stay. Spacing
// must be above zero, or the inner loop would not end.
Strokes Resample(const Strokes& in, double spacing) {
    Strokes out;
    for (const auto& s : in) {
        // Dots have no length to divide and pass through as they are.
        if (s.size() < 2) {
            out.push_back(s);
            continue;
        }
        std::vector<std::pair<double, double>> r{s[0]};
        // The distance walked since the last point placed. With spacing 1.2 and two segments of
        // length 1, the first places nothing and leaves carry at 1. The second places a point at
        // 0.2 and leaves 0.8.
        double carry = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            double dx = s[i].first - s[i - 1].first, dy = s[i].second - s[i - 1].second;
            double len = std::hypot(dx, dy);
            double at = spacing - carry;
            while (at <= len) {
                r.emplace_back(s[i - 1].first + dx * at / len, s[i - 1].second + dy * at / len);
                at += spacing;
            }
            carry = len - (at - spacing);
        }
        // Keeps the stroke's true end, which may lie closer than one spacing to the point before
        // it.
        if (r.back() != s.back()) r.push_back(s.back());
        out.push_back(std::move(r));
    }
    return out;
}

// Taps for dots; reversed strokes and other stroke orders, as people vary both; strokes joined
// where the pen need not lift; points as far apart as the pen's speed makes them.
Strokes Vary(Strokes strokes, double spacing, Rng& rng) {
    // Each stroke is changed on its own before the order is shuffled. The joining below looks at
    // neighbours only, so it has to come after both.
    for (auto& s : strokes) {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const auto& [x, y] : s) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        // A stroke smaller than 2.6 glyph units both ways is taken for a drawn dot and mostly
        // becomes a single point at the middle of its box.
        if (s.size() > 1 && std::max(x1 - x0, y1 - y0) < 2.6 && rng.Chance(0.7))
            s = {{(x0 + x1) / 2, (y0 + y1) / 2}};
        if (s.size() > 1 && rng.Chance(0.2)) std::reverse(s.begin(), s.end());
    }
    // A quarter of the symbols with several strokes get a full shuffle, swapping from the last
    // stroke down.
    if (strokes.size() > 1 && rng.Chance(0.25))
        for (std::size_t i = strokes.size() - 1; i > 0; --i)
            std::swap(strokes[i], strokes[rng.Below(i + 1)]);
    Strokes merged;
    for (auto& s : strokes) {
        if (!merged.empty() && merged.back().size() > 1 && s.size() > 1 &&
            std::hypot(merged.back().back().first - s.front().first,
                       merged.back().back().second - s.front().second) < 1.5 &&
            rng.Chance(0.6)) {
            // The first point of the joined stroke is skipped, so the line runs from the old end
            // straight to its second point. An end at (5, 0) and a start at (6, 0) are 1 apart,
            // under the limit of 1.5.
            merged.back().insert(merged.back().end(), s.begin() + 1, s.end());
        } else {
            merged.push_back(std::move(s));
        }
    }
    // Resampling comes last so that the bridge between joined strokes gets evenly spaced points
    // too.
    return Resample(merged, spacing);
}

// What a mouse gives for a stroke: the pointer read once an event wherever the hand has carried
// it (a speed's step apart, closer where the hand sets off and stops), off the path by a slowly
// changing error, on whole pixels, and now and then flicked aside at either end. `height` is a
// digit's height on the page.
hw::InkStroke MouseStroke(const hw::InkStroke& pen, const InkGenerator::Style& style, double height,
                          std::int64_t& t, Rng& rng) {
    // The stroke must hold at least one point, since p[0] is used even for a tap.
    const auto& p = pen.points;
    // The size of a pixel in page units. A height of 21 at 42 pixels gives 0.5, so an x of 3.3
    // snaps to 3.5.
    const double pixel = height / style.mousePixels;
    hw::InkStroke out;
    auto emit = [&](double x, double y) {
        out.points.push_back({static_cast<float>(std::round(x / pixel) * pixel),
                              static_cast<float>(std::round(y / pixel) * pixel), t});
        // The clock belongs to the caller, so the next stroke continues from the last event sent
        // here.
        t += 8;
    };
    // One stray point, 2 to 8% of the height away in a random direction, sent before the first
    // point or after the last.
    auto flick = [&](double x, double y) {
        double a = rng.Uniform(0, 6.283);
        double r = height * rng.Uniform(0.02, 0.08);
        emit(x + r * std::cos(a), y + r * std::sin(a));
    };
    // Zero length marks a tap, which takes the other branch below and so avoids dividing by this
    // length.
    double length = 0;
    for (std::size_t k = 1; k < p.size(); ++k)
        length += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
    if (length > 0 && rng.Chance(style.mouseFlick)) flick(p[0].x, p[0].y);
    emit(p[0].x, p[0].y);
    if (length > 0) {
        // Each step keeps 0.9 of the error: its spread is mouseWander % of the height.
        const double sd = 0.01 * style.mouseWander * height * std::sqrt(1 - 0.9 * 0.9);
        // Here next is how far along the stroke the next event falls, and walked is the length of
        // the segments already passed. The error in ex and ey carries over from event to event,
        // which makes it drift instead of jump.
        double ex = 0, ey = 0, walked = 0, next = 0;
        for (std::size_t k = 1; k < p.size(); ++k) {
            double seg = std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
            // One segment may hold several events or none. The test on seg keeps repeated points
            // out of the division below.
            while (seg > 0 && next <= walked + seg) {
                double u = (next - walked) / seg;
                // The event at distance 0 was already sent above, so here it only sets the first
                // step.
                if (next > 0) {
                    // Two statements fix which draw goes to x and which to y.
                    double nx = rng.Normal(0, sd);
                    double ny = rng.Normal(0, sd);
                    ex = 0.9 * ex + nx;
                    ey = 0.9 * ey + ny;
                    emit(p[k - 1].x + (p[k].x - p[k - 1].x) * u + ex,
                         p[k - 1].y + (p[k].y - p[k - 1].y) * u + ey);
                }
                double along = next / length;
                // The step is 0.3 of its full size at either end and full in the middle: with
                // mouseStep 0.1 and height 21, from 0.63 up to 2.1. The 0.3 keeps next moving
                // where the sine is near zero, and the cap at 1 keeps the root from a negative
                // value.
                next += style.mouseStep * height *
                        (0.3 + 0.7 * std::sqrt(std::sin(3.14159 * std::min(along, 1.0))));
            }
            walked += seg;
        }
        // The end point is sent without the wandering error, only snapped to a pixel.
        emit(p.back().x, p.back().y);
        if (rng.Chance(style.mouseFlick)) flick(p.back().x, p.back().y);
    } else {
        // Adds up to two repeats, so a click is one to three events on the same pixel, besides
        // flicks.
        for (std::uint64_t k = rng.Below(3); k > 0; --k) emit(p[0].x, p[0].y);  // a click
        if (rng.Chance(style.mouseFlick)) flick(p[0].x, p[0].y);
    }
    return out;
}

}  // namespace

// Rebuilds the text from the symbols really kept. The two lists must be equally long.
std::string InkGenerator::GeneratedLine::Text() const {
    std::string t;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (spaceBefore[i]) t += ' ';
        t += symbols[i];
    }
    return t;
}

InkGenerator::InkGenerator(hw::Alphabet alphabet) : alphabet_(std::move(alphabet)) {}

InkGenerator::~InkGenerator() = default;

std::vector<InkGenerator::Style> InkGenerator::TrainingStyles() {
    return {{"rowmans", 0.0, "roman upright"},
            {"rowmans", 0.25, "roman slanted"},
            {"scripts", 0.0, "script upright"}};
}

// The lean of 0.3 is in none of the training styles, though the font is. The fields are filled by
// position: font, slant, name.
InkGenerator::Style InkGenerator::LeftOutStyle() {
    return {"scripts", 0.3, "script slanted"};
}

Strokes InkGenerator::Glyph(const std::string& font, unsigned char c, double* width) const {
    double w = 0;
    auto strokes = fonts_.RawGlyph(font, std::string(1, static_cast<char>(c)), &w);
    // Callers that do not need the advance width may pass null.
    if (width) *width = w;
    return strokes;
}

InkGenerator::Style InkGenerator::RandomWriter(Rng& rng) const {
    std::vector<std::string> fonts = FontShelf::LatinHershey();
    const auto& svg = fonts_.SvgFonts();
    // The handwriting-like SVG fonts as often as all the Hershey families together.
    fonts.insert(fonts.end(), svg.begin(), svg.end());
    Style w;
    // Half the writers take an SVG font when there are any. Without them no chance is drawn here,
    // so the same seed then leads to other writers.
    bool fromSvg = !svg.empty() && rng.Chance(0.5);
    w.font =
        fromSvg ? svg[rng.Below(svg.size())] : fonts[rng.Below(FontShelf::LatinHershey().size())];
    // Most hands lean a little to the right; few lean left.
    w.slant = std::tan(std::clamp(rng.Normal(5, 9), -20.0, 20.0) * 3.14159265 / 180);
    w.name = "writer " + w.font;
    // This flag sends Line to WriterLine, where the jitter argument has no effect.
    w.writer = true;
    w.handForms = rng.Uniform(0.3, 0.8);
    w.spacing = rng.Uniform(0.6, 2.6);
    w.aspect = rng.Uniform(0.75, 1.3);
    w.elastic = rng.Uniform(0.2, 1.0);
    w.tremor = rng.Uniform(0.03, 0.3);
    // The mouse values are drawn only for mouse writers, so pen and mouse writers use up different
    // numbers of draws.
    if (rng.Chance(kMouseShare)) {
        w.mouse = true;
        w.name += " mouse";
        w.mousePixels = rng.Uniform(22, 90);
        w.mouseStep = rng.Uniform(0.03, 0.3);
        w.mouseWander = rng.Uniform(0.3, 2.5);
        w.mouseFlick = rng.Uniform(0, 0.6);
    }
    return w;
}

// Finds a symbol's strokes through the alphabet's own sources, strings made of a font name, a
// colon and a character. A symbol that is unknown or has no source gives no strokes and a width of
// 10, so a line still moves on past it.
Strokes InkGenerator::SymbolStrokes(const std::string& symbol, const Style& style, double* width,
                                    Rng& rng) const {
    const hw::Alphabet::Symbol* sym = nullptr;
    for (const auto& s : alphabet_.Symbols())
        if (s.text == symbol) sym = &s;
    Strokes strokes;
    *width = 10;
    if (!sym || sym->sources.empty()) return strokes;
    std::string source = sym->sources[0];
    // The source for the style's own font wins over the first in the list. Including the colon in
    // the test keeps a font name from matching a longer one that begins with it.
    for (const auto& s : sym->sources)
        if (s.rfind(style.font + ":", 0) == 0) source = s;
    auto colon = source.find(':');
    std::string font = source.substr(0, colon), what = source.substr(colon + 1);
    if (font == "compose") {
        // A base letter and two dots above it.
        char base = what[0];
        strokes = Glyph(style.font == "scripts" ? "scripts" : "rowmans",
                        static_cast<unsigned char>(base), width);
        // If the chosen font lacks the base letter, the plain roman one stands in, so the dots
        // have something to sit on.
        if (strokes.empty()) strokes = Glyph("rowmans", static_cast<unsigned char>(base), width);
        double top = -1e9, left = 1e9, right = -1e9;
        for (const auto& s : strokes)
            for (const auto& [x, y] : s) {
                top = std::max(top, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        // Glyph y grows upward, so adding to top puts the dots above the letter. Each lies gap
        // from the middle, which sets them 5 to 8 units apart.
        double cx = (left + right) / 2, dy = top + rng.Uniform(3.5, 5.5), gap = rng.Uniform(2.5, 4);
        strokes.push_back({{cx - gap, dy}});
        strokes.push_back({{cx + gap, dy}});
    } else {
        strokes = Glyph(font, static_cast<unsigned char>(what[0]), width);
    }
    // The fixed styles all use a point spacing of 1.2, whatever the style's own spacing says.
    return Vary(std::move(strokes), 1.2, rng);
}

// Tries sources in turn, each only while there are no strokes yet: a hand form, for signs
// sometimes another Hershey font, the writer's font, then the alphabet's sources. Chances are
// drawn only where the tests before them pass, so the number of draws depends on the symbol.
Strokes InkGenerator::WriterStrokes(const std::string& symbol, const Style& style, double* width,
                                    Rng& rng) const {
    Strokes strokes;
    if (HandForms::Has(symbol) && rng.Chance(style.handForms))
        strokes = HandForms::Draw(symbol, rng, width);
    bool sign = !hw::Alphabet::IsLetter(symbol) && !hw::Alphabet::IsDigit(symbol);
    if (strokes.empty() && sign && rng.Chance(0.2)) {
        const auto& other = FontShelf::OtherHershey();
        strokes = fonts_.Glyph(other[rng.Below(other.size())], symbol, width);
    }
    if (strokes.empty()) strokes = fonts_.Glyph(style.font, symbol, width);
    if (strokes.empty()) {
        // The alphabet's own sources (signs from the mathematical fonts, umlauts composed).
        Style fixed = style;
        // The writer's font had no glyph, so one of the two basic fonts decides which source is
        // preferred.
        fixed.font = rng.Chance(0.5) ? "rowmans" : "scripts";
        // Returns directly because SymbolStrokes has already varied the strokes. A second pass
        // would reverse and join them again.
        return SymbolStrokes(symbol, fixed, width, rng);
    }
    return Vary(std::move(strokes), style.spacing, rng);
}

InkGenerator::GeneratedLine InkGenerator::Line(const std::vector<std::string>& symbols,
                                               const std::vector<bool>& spaceBefore,
                                               const Style& style, double jitter, Rng& rng) const {
    GeneratedLine line;
    line.symbols = symbols;
    line.spaceBefore = spaceBefore;
    // Must come before the draws below, so that a writer's line starts from the Rng state the
    // caller handed in.
    if (style.writer) {
        WriterLine(line, style, rng);
        return line;
    }
    double size = rng.Uniform(0.9, 1.4);
    double x = 10, baseline = 40, slope = rng.Normal(0, 0.02 * jitter);
    std::int64_t t = 0;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (spaceBefore[i]) x += rng.Uniform(20, 28) * size;
        double width = 0;
        Strokes strokes = SymbolStrokes(symbols[i], style, &width, rng);
        // The spreads from here to amp scale with jitter, so at 0 they vanish. The size of the
        // line and the gaps stay random.
        double slant = style.slant + rng.Normal(0, 0.08 * jitter);
        double angle = rng.Normal(0, 0.04 * jitter);
        double aspect = 1 + rng.Normal(0, 0.06 * jitter);
        double scale = size * (1 + rng.Normal(0, 0.05 * jitter));
        double amp = 0.45 * jitter, c = std::cos(angle), s = std::sin(angle);
        // Lean and turn pivot on the middle of the advance width, 10 units above the baseline, so
        // they do not push a character far from its place.
        double cx = width / 2, cy = 10;
        for (const auto& stroke : strokes) {
            hw::InkStroke ink;
            // Each stroke gets its own waves, half to one and a half over its length, so strokes
            // of one character bend apart a little.
            double fx = rng.Uniform(0.5, 1.5), fy = rng.Uniform(0.5, 1.5);
            double px = rng.Uniform(0, 6.283), py = rng.Uniform(0, 6.283);
            for (std::size_t k = 0; k < stroke.size(); ++k) {
                // A single point has no length to run along, so it takes 0 instead of dividing by
                // zero.
                double u = stroke.size() > 1
                               ? static_cast<double>(k) / static_cast<double>(stroke.size() - 1)
                               : 0;
                double gx = stroke[k].first + amp * std::sin(6.283 * fx * u + px) +
                            rng.Normal(0, 0.1 * jitter);
                double gy = stroke[k].second + amp * std::sin(6.283 * fy * u + py) +
                            rng.Normal(0, 0.1 * jitter);
                double lx = (gx - cx) * aspect + slant * (gy - cy), ly = gy - cy;
                double rx = lx * c - ly * s, ry = lx * s + ly * c;
                hw::InkPoint p;
                // Adding cx * aspect puts the left edge back at x. For width 20 and aspect 1.1,
                // without lean or turn, gx 0 lands at 0 and gx 20 at 22, which agrees with the
                // advance of width * aspect below.
                p.x = static_cast<float>(x + (cx * aspect + rx) * scale);
                // Glyph y points up and page y points down, hence the minus. On a baseline of 40
                // at scale 1, gy 0 lands on 40 and gy 21 on 19.
                p.y = static_cast<float>(baseline - (cy + ry) * scale);
                p.timeMs = t;
                t += 8;
                ink.points.push_back(p);
            }
            t += 120;
            line.ink.strokes.push_back(std::move(ink));
            // Runs in step with ink.strokes and labels each stroke with its symbol's index. A
            // symbol with several strokes appears several times, one without strokes not at all.
            line.strokeSymbol.push_back(i);
        }
        x += (width * aspect + rng.Uniform(2.5, 5)) * scale;
        // Page y points down, so a positive slope makes the line sink to the right.
        baseline += slope * width * scale + rng.Normal(0, 0.25 * jitter);
    }
    return line;
}

// A writer's line: each character's size, slant, aspect and turn vary around the writer's, the
// baseline drifts, a smooth field bends each character, and the hand trembles.
void InkGenerator::WriterLine(GeneratedLine& line, const Style& style, Rng& rng) const {
    double size = rng.Uniform(0.9, 1.4), gap = rng.Uniform(1.5, 5);
    double x = 10, baseline = 40, slope = rng.Normal(0, 0.03);
    std::int64_t t = 0;
    for (std::size_t i = 0; i < line.symbols.size(); ++i) {
        if (line.spaceBefore[i]) x += rng.Uniform(18, 30) * size;
        double width = 0;
        Strokes strokes = WriterStrokes(line.symbols[i], style, &width, rng);
        double slant = style.slant + rng.Normal(0, 0.06);
        double angle = rng.Normal(0, 0.04);
        double aspect = style.aspect * (1 + rng.Normal(0, 0.06));
        double scale = size * rng.Uniform(0.92, 1.08);
        double c = std::cos(angle), s = std::sin(angle);
        double cx = width / 2, cy = 10;
        // Drawn once for each character and shared by its strokes, so parts that meet are bent
        // alike and still meet, apart from the tremor.
        double ax = rng.Uniform(0.5, 1.6), ay = rng.Uniform(0.5, 1.6), px = rng.Uniform(0, 6.283),
               py = rng.Uniform(0, 6.283);
        double e = style.elastic * rng.Uniform(0.5, 1.0);
        for (const auto& stroke : strokes) {
            hw::InkStroke ink;
            for (const auto& [fx, fy] : stroke) {
                // The shift in x depends on height and the shift in y on the sideways position. A
                // span of 21 units sees ay or ax waves, between 0.5 and 1.6.
                double gx =
                    fx + e * std::sin(6.283 * ay * fy / 21 + px) + rng.Normal(0, style.tremor);
                double gy =
                    fy + e * std::sin(6.283 * ax * fx / 21 + py) + rng.Normal(0, style.tremor);
                // The lean moves a point sideways by its height above the pivot. A writer at 5
                // degrees has a slant of about 0.087, so a point 10 units up moves 0.87 to the
                // right.
                double lx = (gx - cx) * aspect + slant * (gy - cy), ly = gy - cy;
                double rx = lx * c - ly * s, ry = lx * s + ly * c;
                ink.points.push_back({static_cast<float>(x + (cx * aspect + rx) * scale),
                                      static_cast<float>(baseline - (cy + ry) * scale), t});
                t += 8;
            }
            // Comes after all the bending, because the pixel grid belongs to the page and not to
            // the glyph. The clock has already passed the replaced pen points, so the mouse stroke
            // starts that much later. The 21 is the digit height in glyph units.
            if (style.mouse) ink = MouseStroke(ink, style, 21 * scale, t, rng);
            t += 120;
            line.ink.strokes.push_back(std::move(ink));
            line.strokeSymbol.push_back(i);
        }
        // The writer keeps one gap for the line and varies it for each character: a gap of 3 gives
        // 1.8 to 4.2 before scaling.
        x += (width * aspect + gap * rng.Uniform(0.6, 1.4)) * scale;
        baseline += slope * width * scale + rng.Normal(0, 0.3);
    }
}

// Keeps the characters the alphabet knows and notes which had a space before them. The flags are
// appended, so the caller passes an empty vector to keep both lists in step.
std::vector<std::string> InkGenerator::Symbols(const std::string& text,
                                               std::vector<bool>* spaceBefore) const {
    std::vector<std::string> out;
    bool space = false;
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        std::size_t n = core::Utf8::DecodeAt(text, at, cp);
        // A byte that does not decode is skipped alone, and reading resumes at the next one.
        if (n == 0) {
            ++at;
            continue;
        }
        std::string ch = text.substr(at, n);
        at += n;
        if (ch == " ") {
            // Spaces before the first kept character are dropped, and a run of spaces counts as
            // one.
            space = !out.empty();
            continue;
        }
        if (ch == "\xE2\x88\x92") ch = "-";  // the calculator's minus sign
        bool known = false;
        for (const auto& s : alphabet_.Symbols()) known = known || s.text == ch;
        // An unknown character vanishes but a waiting space stays: if "?" is unknown, "2 ?3" gives
        // 2 and 3 with a space before the 3.
        if (!known) continue;
        out.push_back(ch);
        if (spaceBefore) spaceBefore->push_back(space);
        space = false;
    }
    return out;
}

// Characters outside the alphabet are left out of the ink, so the label to compare with is the
// returned line's Text, not the text passed in.
InkGenerator::GeneratedLine InkGenerator::LineFromText(const std::string& text, const Style& style,
                                                       double jitter, Rng& rng) const {
    std::vector<bool> spaces;
    auto symbols = Symbols(text, &spaces);
    return Line(symbols, spaces, style, jitter, rng);
}

// Makes two to four terms joined by random operators. Since "=" and "^" are among them, the text
// shows the symbols in a row but need not be valid arithmetic.
std::string InkGenerator::RandomExpression(Rng& rng) const {
    static const char* kOps[] = {"+", "-", "×", "÷", "*", "/", "=", "^", "+", "-", "×"};
    // One to four digits, leading zeros included, with a single decimal digit in a fifth of the
    // cases and now and then a percent sign.
    auto number = [&] {
        std::string n;
        int digits = 1 + static_cast<int>(rng.Below(4));
        for (int i = 0; i < digits; ++i) n += static_cast<char>('0' + rng.Below(10));
        if (rng.Chance(0.2)) {
            n += rng.Chance(0.5) ? "." : ",";
            n += static_cast<char>('0' + rng.Below(10));
        }
        if (rng.Chance(0.08)) n += "%";
        return n;
    };
    std::string e;
    int terms = 2 + static_cast<int>(rng.Below(3));
    for (int i = 0; i < terms; ++i) {
        if (i) e += kOps[rng.Below(sizeof kOps / sizeof *kOps)];
        if (rng.Chance(0.2)) {
            // One draw at a time, in the order of the strokes the model was made with.
            std::string second = number(), op = kOps[rng.Below(4)], first = number();
            e += "(" + first + op + second + ")";
        } else if (rng.Chance(0.05)) {
            // Tested only when no bracket was chosen, so about 4% of the terms are roots (0.8 ×
            // 0.05).
            e += "√" + number();
        } else {
            e += number();
        }
    }
    return e;
}

// Strings symbols together without regard to spelling: two to four groups of one to five, drawn
// from the whole alphabet. With favoured symbols given, about 70% of the picks come from them, and
// the rest may still hit one by chance.
std::string InkGenerator::RandomWords(Rng& rng, const std::vector<std::string>& favoured) const {
    const auto& all = alphabet_.Symbols();
    std::string t;
    int words = 2 + static_cast<int>(rng.Below(3));
    for (int w = 0; w < words; ++w) {
        if (w) t += ' ';
        int len = 1 + static_cast<int>(rng.Below(5));
        for (int i = 0; i < len; ++i)
            t += (!favoured.empty() && rng.Chance(0.7)) ? favoured[rng.Below(favoured.size())]
                                                        : all[rng.Below(all.size())].text;
    }
    return t;
}

}  // namespace hwmodel
