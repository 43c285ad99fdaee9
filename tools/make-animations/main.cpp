// make-animations --out DIR — writes the introduction's animations as Lottie documents (schema
// 5.x, shape layers only) in a light and a dark variant, <name>_light.json and <name>_dark.json,
// with the default theme's colours. Every animation is a short recipe in code; keys are written
// in a fixed order and numbers in a fixed format, so a run always gives the same bytes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The recipes give their key times in frames and write the last one as a literal, 90 for 3 s and
// 120 for 4 s, so a new rate means changing those too.
constexpr int kFps = 30;
constexpr double kWidth = 400;
constexpr double kHeight = 300;

// ---- numbers and JSON text --------------------------------------------------------------

std::string Num(double v) {
    // Without this a tiny negative such as -0.0004 would print as "-0.000" and be trimmed to "-0".
    if (std::abs(v) < 0.0005) return "0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // The zeros go first and stop at the point, so "12.500" becomes "12.5" and "100.000" becomes
    // "100" with its own zeros kept.
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string List(const std::vector<double>& values) {
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i) s += (i ? "," : "") + Num(values[i]);
    return s + "]";
}

// A JSON object with keys in the order they are added.
class Obj {
  public:
    // Takes rawValue as finished JSON and puts it in unquoted, which is how nested objects, arrays
    // and "false" get in. Keys are not checked for repeats.
    Obj& Add(const std::string& key, const std::string& rawValue) {
        text_ += (text_.empty() ? "" : ",") + ("\"" + key + "\":") + rawValue;
        return *this;
    }
    // Nothing is escaped, so value must be free of quotes, backslashes and control characters.
    Obj& Str(const std::string& key, const std::string& value) {
        return Add(key, "\"" + value + "\"");
    }
    Obj& N(const std::string& key, double value) { return Add(key, Num(value)); }
    std::string Text() const { return "{" + text_ + "}"; }

  private:
    std::string text_;
};

// Joins items that are already JSON text, whereas List formats plain numbers.
std::string Array(const std::vector<std::string>& items) {
    std::string s = "[";
    for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i];
    return s + "]";
}

// ---- animated values --------------------------------------------------------------------

struct Key {
    double frame;
    // One entry per component: 1 for an opacity, 2 or 3 for a position, 4 for a colour. The keys
    // of one property need the same count.
    std::vector<double> value;
};

// A property: fixed, or keyframes eased in and out (the last keyframe only ends the one before).
std::string Prop(const std::vector<Key>& keys) {
    // A single key gives a fixed property, with a lone component written bare: {100} becomes
    // "k":100, but {0, 0} becomes "k":[0,0]. There must be at least one key, and keys must come in
    // rising frame order, as nothing sorts them.
    if (keys.size() == 1)
        return Obj()
            .N("a", 0)
            .Add("k", keys[0].value.size() == 1 ? Num(keys[0].value[0]) : List(keys[0].value))
            .Text();
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        size_t n = keys[i].value.size();
        // Handles of the easing curve, one per component. It leaves flat at (0.4, 0) and arrives
        // flat at (0.6, 1), so a value starts and stops gently.
        std::vector<double> ox(n, 0.4), oy(n, 0), ix(n, 0.6), iy(n, 1);
        out.push_back(Obj()
                          .N("t", keys[i].frame)
                          .Add("s", List(keys[i].value))
                          .Add("e", List(keys[i + 1].value))
                          .Add("o", Obj().Add("x", List(ox)).Add("y", List(oy)).Text())
                          .Add("i", Obj().Add("x", List(ix)).Add("y", List(iy)).Text())
                          .Text());
    }
    // Carries a time and no value, as the entry before it already holds this key's value as its
    // end "e".
    out.push_back(Obj().N("t", keys.back().frame).Text());
    return Obj().N("a", 1).Add("k", Array(out)).Text();
}
std::string Fixed(std::vector<double> v) {
    return Prop({{0, std::move(v)}});
}

// ---- colours ----------------------------------------------------------------------------

struct Rgb {
    double r = 0, g = 0, b = 0;
};
using Palette = std::map<std::string, Rgb>;

// Expects "#RRGGBB" and scales each channel to 0..1: "#FF8000" gives 1, 0.502 and 0. Text that is
// too short or not hexadecimal makes substr or stoi throw, which main reports as an unreadable
// colour table.
Rgb ParseHex(const std::string& hex) {
    auto byte = [&](size_t at) { return std::stoi(hex.substr(at, 2), nullptr, 16) / 255.0; };
    return {byte(1), byte(3), byte(5)};
}

// The default theme's colours for one appearance, from the project's colour table.
Palette LoadPalette(const std::string& file, const std::string& style) {
    std::ifstream in(file);
    // A file that could not be opened reads as empty input, and parse then throws, so no separate
    // check is needed.
    auto table = nlohmann::json::parse(in);
    Palette p;
    const std::string prefix = "Themes/default/";
    for (auto& [name, value] : table.items()) {
        // With a start of 0, rfind compares at the front alone, which makes this a starts-with
        // test.
        if (name.rfind(prefix, 0) != 0) continue;
        // A plain string serves both appearances; otherwise the entry must be an object with a key
        // for the style, or at() throws.
        std::string hex =
            value.is_string() ? value.get<std::string>() : value.at(style).get<std::string>();
        p[name.substr(prefix.size())] = ParseHex(hex);
    }
    return p;
}

std::string Color(const Rgb& c) {
    return Fixed({c.r, c.g, c.b, 1});
}

// ---- shapes -----------------------------------------------------------------------------

std::string Transform(const std::string& position = Fixed({0, 0}),
                      const std::string& opacity = Fixed({100}),
                      const std::string& scale = Fixed({100, 100})) {
    // Opacity and scale are percentages, so the defaults leave a group as it was drawn.
    return Obj()
        .Str("ty", "tr")
        .Add("p", position)
        .Add("a", Fixed({0, 0}))
        .Add("s", scale)
        .Add("r", Fixed({0}))
        .Add("o", opacity)
        .Text();
}

// Callers give the top left corner, while Lottie places a rectangle by its centre: x 100 with w
// 200 is written as 200.
std::string Rect(double x, double y, double w, double h, double radius) {
    return Obj()
        .Str("ty", "rc")
        .N("d", 1)
        .Add("s", Fixed({w, h}))
        .Add("p", Fixed({x + w / 2, y + h / 2}))
        .Add("r", Fixed({radius}))
        .Text();
}

std::string Ellipse(double cx, double cy, double d) {
    return Obj().Str("ty", "el").N("d", 1).Add("s", Fixed({d, d})).Add("p", Fixed({cx, cy})).Text();
}

// Transparency goes into the separate opacity, in percent, since Color always writes an alpha of
// 1.
std::string Fill(const Rgb& c, const std::string& opacity = Fixed({100})) {
    return Obj().Str("ty", "fl").Add("c", Color(c)).Add("o", opacity).N("r", 1).Text();
}

std::string Stroke(const Rgb& c, double width) {
    // The value 2 for "lc" and "lj" means round caps and round joins.
    return Obj()
        .Str("ty", "st")
        .Add("c", Color(c))
        .Add("o", Fixed({100}))
        .Add("w", Fixed({width}))
        .N("lc", 2)
        .N("lj", 2)
        .Text();
}

// A smooth open path through points (Catmull-Rom tangents).
std::string Path(const std::vector<std::pair<double, double>>& pts) {
    std::vector<std::string> in, out, v;
    for (size_t i = 0; i < pts.size(); ++i) {
        // An end point stands in for its missing neighbour, so its tangent comes from one gap
        // alone.
        auto prev = pts[i ? i - 1 : i];
        auto next = pts[i + 1 < pts.size() ? i + 1 : i];
        // The slope at a point is half the way from prev to next, and a Bézier handle is a third
        // of that, hence 6. For (120,170), (140,120), (142,190) the middle handle is (3.667,
        // 3.333).
        double tx = (next.first - prev.first) / 6, ty = (next.second - prev.second) / 6;
        // Handles are relative to their point, and opposite ones keep the curve free of a corner
        // there.
        in.push_back(List({-tx, -ty}));
        out.push_back(List({tx, ty}));
        v.push_back(List({pts[i].first, pts[i].second}));
    }
    std::string shape =
        Obj().Add("i", Array(in)).Add("o", Array(out)).Add("v", Array(v)).Add("c", "false").Text();
    return Obj().Str("ty", "sh").Add("ks", Obj().N("a", 0).Add("k", shape).Text()).Text();
}

// The start stays at 0% while the end moves, so a path seems to be drawn from its first point on.
// It has to stand after the path in the group to act on it.
std::string TrimEnd(const std::vector<Key>& end) {
    return Obj()
        .Str("ty", "tm")
        .Add("s", Fixed({0}))
        .Add("e", Prop(end))
        .Add("o", Fixed({0}))
        .N("m", 1)
        .Text();
}

std::string Group(const std::string& name, std::vector<std::string> items,
                  const std::string& transform = Transform()) {
    // Lottie expects a group's transform as its last item. A fill or stroke paints the shapes
    // listed before it, so callers put shapes first.
    items.push_back(transform);
    return Obj().Str("ty", "gr").Str("nm", name).Add("it", Array(items)).Text();
}

// ---- layers and documents ---------------------------------------------------------------

struct Doc {
    std::string name;
    double seconds;
    std::vector<std::string> layers;  // top first

    // Rounds rather than cuts, so a product just under a whole number does not lose a frame.
    int Frames() const { return static_cast<int>(std::lround(seconds * kFps)); }
    // Call order is stacking order: the first call is in front, so recipes add the background
    // last. Position is an offset added to the coordinates of the shapes, and each layer lasts the
    // whole animation, so opacity is what makes it come and go.
    void Layer(const std::string& layerName, std::vector<std::string> shapes,
               const std::string& position = Fixed({0, 0, 0}),
               const std::string& opacity = Fixed({100})) {
        int index = static_cast<int>(layers.size()) + 1;
        layers.push_back(Obj()
                             .N("ddd", 0)
                             .N("ind", index)
                             .N("ty", 4)
                             .Str("nm", layerName)
                             .N("sr", 1)
                             .Add("ks", Obj()
                                            .Add("o", opacity)
                                            .Add("r", Fixed({0}))
                                            .Add("p", position)
                                            .Add("a", Fixed({0, 0, 0}))
                                            .Add("s", Fixed({100, 100, 100}))
                                            .Text())
                             .N("ao", 0)
                             .Add("shapes", Array(shapes))
                             .N("ip", 0)
                             .N("op", Frames())
                             .N("st", 0)
                             .N("bm", 0)
                             .Text());
    }
    std::string Text() const {
        return Obj()
                   .Str("v", "5.7.0")
                   .N("fr", kFps)
                   .N("ip", 0)
                   .N("op", Frames())
                   .N("w", kWidth)
                   .N("h", kHeight)
                   .Str("nm", name)
                   .N("ddd", 0)
                   .Add("assets", "[]")
                   .Add("layers", Array(layers))
                   .Text() +
               "\n";
    }
};

// Calculator parts drawn in every recipe.
std::string Background(const Palette& p) {
    return Group("background", {Rect(0, 0, kWidth, kHeight, 0), Fill(p.at("AppBkg"))});
}

// The pitch is key + gap, with no gap after the last key: 4 keys of 44 with gaps of 10 span 206.
// The keys share one group, so one outline and one fill paint them all.
std::string Keypad(const Palette& p, double x, double y, int cols, int rows, double key,
                   double gap) {
    std::vector<std::string> items;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            items.push_back(Rect(x + c * (key + gap), y + r * (key + gap), key, key, key * 0.22));
    // Listed first, the outline draws over the fill.
    items.push_back(Stroke(p.at("ButtonShadowDark"), 2));
    items.push_back(Fill(p.at("ButtonBkg")));
    return Group("keys", items);
}

std::string Display(const Palette& p, double x, double y, double w, double h) {
    return Group("display", {Rect(x, y, w, h, 10), Stroke(p.at("ButtonShadowDark"), 2),
                             Fill(p.at("ButtonBkg"))});
}

// Odd lines start 40 further right and are 40 shorter, so the right ends line up: with x 100 and w
// 200, lines run from 100 or 140 to 300.
std::string TapeLines(const Palette& p, double x, double y, int count, double w, double gap) {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back(Rect(x + (i % 2) * 40, y + i * gap, w - (i % 2) * 40, 8, 4));
    items.push_back(Fill(p.at("TapeLine")));
    return Group("tape", items);
}

// Keys light up one after another.
Doc MakeKeypad(const Palette& p) {
    Doc d{"intro_keypad", 3, {}};
    // Display and four rows of keys inside the 300-point height, with a margin below.
    const double key = 44, gap = 10, x = 200 - 2 * key - 1.5 * gap, y = 82;
    // Keys are numbered from 0, row by row: 10 is column 2, row 2, at x 205, y 190.
    const int order[] = {5, 10, 15, 2, 12};
    int step = 0;
    for (int k : order) {
        double kx = x + (k % 4) * (key + gap), ky = y + (k / 4) * (key + gap);
        // Presses start at frames 6, 22, 38, 54 and 70, each fading out as the next begins. The
        // last ends at 86; a sixth would run past the closing key at 90 and break the order of the
        // keys.
        double t = 6 + step * 16;
        d.Layer(
            "press" + std::to_string(step),
            {Group("hl", {Rect(kx, ky, key, key, key * 0.22), Fill(p.at("ButtonBkgHl"))})},
            Fixed({0, 0, 0}),
            Prop({{0, {0}}, {t, {0}}, {t + 3, {100}}, {t + 10, {100}}, {t + 16, {0}}, {90, {0}}}));
        ++step;
    }
    d.Layer("display", {Display(p, x, 20, 4 * key + 3 * gap, 48),
                        Group("digits", {Rect(x + 4 * key + 3 * gap - 74, 36, 60, 16, 4),
                                         Fill(p.at("DisplayText"))})});
    d.Layer("keypad", {Keypad(p, x, y, 4, 4, key, gap)});
    d.Layer("background", {Background(p)});
    return d;
}

// Tape lines appear at the bottom and move up, one per calculation.
Doc MakeTape(const Palette& p) {
    Doc d{"intro_tape", 3, {}};
    // Line i appears at 8 + 18 i frames and moves up a row whenever a later one appears.
    for (int i = 0; i < 4; ++i) {
        double w = 150 + (i % 2) * 60;
        // y 222 lies inside the display drawn below, so a line seems to come out of it.
        std::vector<Key> moves = {{0, {0, 222, 0}}};
        for (int j = i; j < 4; ++j) {
            double t = 8 + j * 18;
            moves.push_back({t, {0, j == i ? 222 : 190 - 28.0 * (j - i - 1), 0}});
            moves.push_back({t + 8, {0, 190 - 28.0 * (j - i), 0}});
        }
        // Holds the last height to the end. The new Key copies the value before push_back can move
        // the storage it comes from.
        moves.push_back({90, moves.back().value});
        double t = 8 + i * 18;
        d.Layer("line" + std::to_string(i),
                {Group("line", {Rect(200 - w / 2, 0, w, 10, 5),
                                Fill(i == 3 ? p.at("AppTextHl") : p.at("TapeLine"))})},
                Prop(moves), Prop({{0, {0}}, {t, {0}}, {t + 6, {100}}, {90, {100}}}));
    }
    d.Layer("display", {Display(p, 90, 214, 220, 50)});
    d.Layer("background", {Background(p)});
    return d;
}

// The display slides down over the keypad, showing the tape, then goes back.
Doc MakeDrag(const Palette& p) {
    Doc d{"intro_drag", 3, {}};
    // Finger, display and keypad share the same position keys and so move as one; change them
    // together. The finger sits at the middle of the display, y 64, and is gone by frame 55,
    // before the way back starts at 65.
    d.Layer("finger",
            {Group("finger", {Ellipse(200, 64, 26), Fill(p.at("AppTextHl"), Fixed({70}))})},
            Prop({{0, {0, 0, 0}},
                  {20, {0, 0, 0}},
                  {45, {0, 150, 0}},
                  {65, {0, 150, 0}},
                  {85, {0, 0, 0}},
                  {90, {0, 0, 0}}}),
            Prop({{0, {0}}, {14, {0}}, {20, {100}}, {48, {100}}, {55, {0}}, {90, {0}}}));
    d.Layer("display", {Display(p, 90, 40, 220, 48)},
            Prop({{0, {0, 0, 0}},
                  {20, {0, 0, 0}},
                  {45, {0, 150, 0}},
                  {65, {0, 150, 0}},
                  {85, {0, 0, 0}},
                  {90, {0, 0, 0}}}));
    // Moved down by 150, the keys start at y 250 and run off the bottom of the picture.
    d.Layer("keypad", {Keypad(p, 110, 100, 4, 3, 40, 8)},
            Prop({{0, {0, 0, 0}},
                  {20, {0, 0, 0}},
                  {45, {0, 150, 0}},
                  {65, {0, 150, 0}},
                  {85, {0, 0, 0}},
                  {90, {0, 0, 0}}}));
    // Stays still beneath the other two, which uncover it as they slide. Its last line ends at y
    // 144, clear of the lowered display's top at 190.
    d.Layer("tape", {TapeLines(p, 100, 16, 6, 200, 24)});
    d.Layer("background", {Background(p)});
    return d;
}

// A number flies from the display into the memory key, which lights up.
Doc MakeMemory(const Palette& p) {
    Doc d{"intro_memory", 3, {}};
    // Drawn around its own origin, so the layer position is the chip's centre. It travels from the
    // display to within a unit of the middle of the lit key.
    d.Layer("number", {Group("chip", {Rect(-30, -10, 60, 20, 10), Fill(p.at("AppTextHl"))})},
            Prop({{0, {250, 58, 0}}, {18, {250, 58, 0}}, {48, {92, 190, 0}}, {90, {92, 190, 0}}}),
            Prop({{0, {0}}, {12, {0}}, {18, {100}}, {46, {100}}, {52, {0}}, {90, {0}}}));
    // Covers the first key of the keypad's second row: x 70, y 112 + 46 + 10 = 168. It lights up
    // from frame 48, when the chip arrives, while the chip fades over it.
    d.Layer("mkey-lit", {Group("m", {Rect(70, 168, 46, 46, 10), Fill(p.at("ButtonBkgHl"))})},
            Fixed({0, 0, 0}),
            Prop({{0, {0}}, {48, {0}}, {54, {100}}, {80, {100}}, {88, {0}}, {90, {0}}}));
    d.Layer("display", {Display(p, 70, 30, 260, 56),
                        Group("digits", {Rect(222, 50, 90, 16, 4), Fill(p.at("DisplayText"))})});
    d.Layer("keypad", {Keypad(p, 70, 112, 5, 2, 46, 10)});
    d.Layer("background", {Background(p)});
    return d;
}

// A handwritten sum is written, then framed by the selection.
Doc MakeScribble(const Palette& p) {
    Doc d{"intro_scribble", 4, {}};
    // Points are in writing order, as TrimEnd uncovers them from the first. The plus needs two
    // strokes because the pen lifts.
    std::vector<std::pair<double, double>> one = {{120, 170}, {140, 120}, {142, 190}};
    std::vector<std::pair<double, double>> plus = {{170, 160}, {210, 158}};
    std::vector<std::pair<double, double>> plus2 = {{190, 140}, {191, 180}};
    std::vector<std::pair<double, double>> two = {
        {230, 135}, {255, 122}, {272, 140}, {236, 188}, {282, 186}};
    auto stroke = [&](const std::string& name, const std::vector<std::pair<double, double>>& pts,
                      double from, double to) {
        // Each stroke is a layer of its own, drawn between frames from and to and then kept until
        // 120. Both must lie between 0 and 120, with from before to.
        d.Layer(name, {Group(name, {Path(pts),
                                    TrimEnd({{0, {0}}, {from, {0}}, {to, {100}}, {120, {100}}}),
                                    Stroke(p.at("DisplayText"), 5)})});
    };
    // In front of the strokes, which show through its 12% fill. It appears from frame 72, after
    // the last stroke ends at 62, and its box leaves room around the points.
    d.Layer("frame",
            {Group("frame", {Rect(100, 100, 200, 110, 8), Stroke(p.at("AppTextHl"), 3),
                             Fill(p.at("AppTextHl"), Fixed({12}))})},
            Fixed({0, 0, 0}), Prop({{0, {0}}, {72, {0}}, {80, {100}}, {112, {100}}, {120, {0}}}));
    stroke("one", one, 4, 18);
    stroke("plus-a", plus, 22, 30);
    stroke("plus-b", plus2, 31, 38);
    stroke("two", two, 42, 62);
    d.Layer("page", {Group("page", {Rect(40, 30, 320, 240, 14), Stroke(p.at("ButtonShadowDark"), 2),
                                    Fill(p.at("ButtonBkg"))})});
    d.Layer("background", {Background(p)});
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A trailing "--out" without a directory is passed over, so it ends in the usage message.
        // If the option is repeated, the last one counts.
        if (a == "--out" && i + 1 < argc) out = argv[++i];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: make-animations --out DIR\n");
        return 2;
    }
    const char* env = std::getenv("TALLIVO_RESOURCES");
    // An environment variable that is set but empty counts as unset, and the built-in directory is
    // used.
    std::string colors =
        std::string(env && *env ? env : TALLIVO_SOURCE_RESOURCES) + "/colors/theme-default.json";
    const std::vector<std::function<Doc(const Palette&)>> recipes = {MakeKeypad, MakeTape, MakeDrag,
                                                                     MakeMemory, MakeScribble};
    for (const char* style : {"light", "dark"}) {
        Palette palette;
        try {
            palette = LoadPalette(colors, style);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make-animations: cannot read %s: %s\n", colors.c_str(), e.what());
            return 1;
        }
        for (const auto& recipe : recipes) {
            Doc doc = recipe(palette);
            // The directory must already exist, since ofstream creates files but no folders. The
            // first recipe in light gives intro_keypad_light.json.
            std::string path = out + "/" + doc.name + "_" + style + ".json";
            // Binary mode keeps line ends as they are, so the bytes are the same on Windows too.
            std::ofstream file(path, std::ios::binary);
            file << doc.Text();
            if (!file) {
                std::fprintf(stderr, "make-animations: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
