/*
 * Supplies glyphs as pen strokes from SVG fonts, parsed into memory by AddSvgFolder, and from
 * Hershey fonts, loaded through libhersheyfont when first asked for. Glyph takes the strokes from
 * RawGlyph, brings them to a common size with Scale and removes doubled lines with Thin. An SVG
 * font hides a Hershey font of the same name. Const calls fill the caches of loaded fonts and
 * scales, so a shelf shared between threads needs outside locking.
 */
#include "tools/hw-model/FontShelf.h"

extern "C" {
#include <hersheyfont.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/core/Utf8.h"

namespace hwmodel {
namespace {

// The text of an XML attribute value with its character references resolved.
std::string Unescape(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '&') {
            out += v[i];
            continue;
        }
        auto semi = v.find(';', i);
        // An ampersand with no semicolon after it is kept as plain text.
        if (semi == std::string::npos) {
            out += v[i];
            continue;
        }
        std::string ref = v.substr(i + 1, semi - i - 1);
        // Continues behind the semicolon once the loop has stepped on. A named reference not
        // listed below adds nothing to the output.
        i = semi;
        if (ref == "amp")
            out += '&';
        else if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (!ref.empty() && ref[0] == '#') {
            // Hexadecimal and decimal forms: "&#x41;" and "&#65;" both give "A".
            char32_t cp = static_cast<char32_t>(ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X')
                                                    ? std::stoul(ref.substr(2), nullptr, 16)
                                                    : std::stoul(ref.substr(1)));
            core::Utf8::Append(out, cp);
        }
    }
    return out;
}

// A path of absolute M, L and C commands (the only ones these fonts use) as strokes; curves
// sampled.
FontShelf::Strokes ParsePath(const std::string& d) {
    FontShelf::Strokes out;
    const char* p = d.c_str();
    char command = 'M';
    // Leaves p where it was when no number follows; the caller then stops and returns the strokes
    // read so far. An unsupported command letter ends the path this way.
    auto number = [&](double& v) {
        while (*p == ' ' || *p == ',') ++p;
        char* end = nullptr;
        v = std::strtod(p, &end);
        if (end == p) return false;
        p = end;
        return true;
    };
    for (;;) {
        while (*p == ' ' || *p == ',') ++p;
        if (!*p) break;
        if (*p == 'M' || *p == 'L' || *p == 'C') {
            // The command stays in force for the numbers that follow, so one letter can serve
            // several points.
            command = *p++;
            continue;
        }
        double x = 0, y = 0;
        if (command == 'C') {
            double x1, y1, x2, y2;
            if (!number(x1) || !number(y1) || !number(x2) || !number(y2) || !number(x) ||
                !number(y) || out.empty())
                break;
            // The curve starts at the stroke's last point. It is copied, as a reference into the
            // vector could dangle once emplace_back reallocates.
            auto [x0, y0] = out.back().back();
            // Starts at k = 1 because the start point is already in the stroke; k = 8 gives t = 1,
            // exactly the end point.
            for (int k = 1; k <= 8; ++k) {
                double t = k / 8.0, u = 1 - t;
                out.back().emplace_back(
                    u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x,
                    u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y);
            }
            continue;
        }
        if (!number(x) || !number(y)) break;
        if (command == 'M' || out.empty()) out.emplace_back();
        out.back().emplace_back(x, y);
        // Further pairs after an M are lines: "M0 0 10 0 10 5" is one stroke of three points.
        if (command == 'M') command = 'L';
    }
    return out;
}

// Drops strokes that run beside strokes already kept (the second and third lines of a thick
// glyph), so every glyph is drawn once along its centre.
FontShelf::Strokes Thin(FontShelf::Strokes strokes, double reach) {
    FontShelf::Strokes kept;
    // Whether p lies within reach of a kept stroke, measured to the nearest point of each segment
    // and not just to its vertices.
    auto near = [&](std::pair<double, double> p) {
        for (const auto& s : kept)
            for (std::size_t k = 0; k < s.size(); ++k) {
                // The last point is paired with itself, so a stroke of a single point still
                // counts, as a segment of length 0.
                auto a = s[k], b = k + 1 < s.size() ? s[k + 1] : s[k];
                double dx = b.first - a.first, dy = b.second - a.second, len2 = dx * dx + dy * dy;
                double u =
                    len2 > 0
                        ? std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / len2,
                                     0.0, 1.0)
                        : 0;
                if (std::hypot(a.first + u * dx - p.first, a.second + u * dy - p.second) <= reach)
                    return true;
            }
        return false;
    };
    // The longest first: the stroke kept is the full one.
    auto length = [](const std::vector<std::pair<double, double>>& s) {
        double l = 0;
        for (std::size_t k = 1; k < s.size(); ++k)
            l += std::hypot(s[k].first - s[k - 1].first, s[k].second - s[k - 1].second);
        return l;
    };
    std::vector<std::size_t> order(strokes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable, so strokes of equal length are tried in the font's order.
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return length(strokes[a]) > length(strokes[b]); });
    std::vector<bool> keep(strokes.size(), false);
    for (auto i : order) {
        const auto& s = strokes[i];
        std::size_t inside = 0, all = 0;
        for (std::size_t k = 0; k < s.size(); ++k) {  // every half unit along the stroke
            auto a = s[k], b = k + 1 < s.size() ? s[k + 1] : s[k];
            // A segment 3.2 long gets 6 samples, a very short one still gets 1. Sampling by length
            // keeps closely set vertices from outweighing a long straight run.
            int steps = std::max(
                1, static_cast<int>(std::hypot(b.first - a.first, b.second - a.second) / 0.5));
            for (int j = 0; j < steps; ++j, ++all)
                inside += near({a.first + (b.first - a.first) * j / steps,
                                a.second + (b.second - a.second) * j / steps});
        }
        // Kept while less than 70% of its samples lie beside kept strokes: 6 of 10 stays, 7 of 10
        // goes. A stroke that merely crosses another has few samples within reach and survives.
        if (kept.empty() || inside * 10 < all * 7) {
            keep[i] = true;
            kept.push_back(s);
        }
    }
    // Back to the font's stroke order, since the loop above went by length.
    FontShelf::Strokes out;
    for (std::size_t i = 0; i < strokes.size(); ++i)
        if (keep[i]) out.push_back(std::move(strokes[i]));
    return out;
}

}  // namespace

const std::vector<std::string>& FontShelf::LatinHershey() {
    static const std::vector<std::string> fonts = {"rowmans", "rowmand", "rowmant", "futural",
                                                   "futuram", "scripts", "scriptc", "cursive",
                                                   "timesr",  "timesi",  "timesrb", "timesib"};
    return fonts;
}

const std::vector<std::string>& FontShelf::OtherHershey() {
    static const std::vector<std::string> fonts = {
        "greek",   "greekc",  "greeks",    "timesg",    "cyrillic",  "cyrilc_1",
        "gothgbt", "gothgrt", "gothiceng", "gothicger", "gothicita", "gothitt"};
    return fonts;
}

FontShelf::FontShelf() = default;

// The shelf owns the loaded fonts; copying is deleted in the header, so each is freed once. A null
// entry records a failed load.
FontShelf::~FontShelf() {
    for (auto& [name, f] : hershey_)
        if (f) hershey_font_free(f);
}

std::size_t FontShelf::AddSvgFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With ec passed, a folder that cannot be opened yields no entries, and the result is 0.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".svg") files.push_back(e.path());
    // Directory order is unspecified; sorting gives SvgFonts() the same order on every machine.
    std::sort(files.begin(), files.end());
    // Expects unicode, horiz-adv-x and d in this order within one tag. As [^>] cannot cross the
    // tag's end, a glyph without a d attribute is passed over and does not borrow the next one's
    // path.
    static const std::regex glyph(
        R"re(<glyph\s+unicode="([^"]*)"[^>]*?horiz-adv-x="([0-9.]+)"[^>]*?\sd="([^"]*)")re");
    std::size_t read = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        std::string name = file.stem().string();
        auto& glyphs = svg_[name];
        for (std::sregex_iterator it(s.begin(), s.end(), glyph), end; it != end; ++it)
            glyphs[Unescape((*it)[1])] = {std::stod((*it)[2]), ParsePath((*it)[3])};
        // The lookup above has already created the entry; left in place, an empty one would hide a
        // Hershey font of that name in RawGlyph.
        if (glyphs.empty()) {
            svg_.erase(name);
            continue;
        }
        svgNames_.push_back(name);
        ++read;
    }
    return read;
}

hershey_font* FontShelf::Hershey(const std::string& name) const {
    auto it = hershey_.find(name);
    if (it != hershey_.end()) return it->second;
    // A null from a failed load is stored too, so it is not tried again on each call.
    return hershey_[name] = hershey_font_load(name.c_str());
}

FontShelf::Strokes FontShelf::RawGlyph(const std::string& font, const std::string& character,
                                       double* width) const {
    Strokes out;
    *width = 0;
    if (auto f = svg_.find(font); f != svg_.end()) {
        auto g = f->second.find(character);
        if (g == f->second.end()) return out;
        *width = g->second.first;
        return g->second.second;
    }
    // Hershey glyphs are looked up by a single byte, so a character such as "×", two bytes in
    // UTF-8, comes back empty with width 0.
    if (character.size() != 1) return out;
    hershey_font* f = Hershey(font);
    if (!f) return out;
    hershey_glyph* g = hershey_font_glyph(f, static_cast<unsigned char>(character[0]));
    if (!g) return out;
    *width = g->width;
    for (hershey_path* p = g->paths; p; p = p->next) {
        std::vector<std::pair<double, double>> s;
        for (int i = 0; i < p->nverts; ++i) s.emplace_back(p->verts[i].x, p->verts[i].y);
        if (!s.empty()) out.push_back(std::move(s));
    }
    return out;
}

// The factor that makes the font's "H" 21 high: an H reaching 700 gives 0.03. Without a usable H
// the factor is 1. The result is cached per font.
double FontShelf::Scale(const std::string& font) const {
    auto it = scale_.find(font);
    if (it != scale_.end()) return it->second;
    double w = 0, top = 0;
    for (const auto& s : RawGlyph(font, "H", &w))
        for (const auto& [x, y] : s) top = std::max(top, y);
    return scale_[font] = top > 0 ? 21 / top : 1;
}

FontShelf::Strokes FontShelf::Glyph(const std::string& font, const std::string& character,
                                    double* width) const {
    double advance = 0;
    Strokes s = RawGlyph(font, character, &advance);
    *width = 0;
    if (s.empty()) return s;
    double scale = Scale(font);
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (const auto& stroke : s)
        for (const auto& [x, y] : stroke) {
            left = std::min(left, x), right = std::max(right, x);
            bottom = std::min(bottom, y), top = std::max(top, y);
        }
    double dy = 0;
    // A digit is sized by its own box, not by the H: one reaching from -200 to 500 gets scale 21 /
    // 700 = 0.03 and dy = 200, and so stands from 0 to 21. The test top > bottom avoids dividing
    // by zero.
    if (character.size() == 1 && character[0] >= '0' && character[0] <= '9' && top > bottom) {
        scale = 21 / (top - bottom);
        dy = -bottom;
    }
    // The left edge of the ink goes to x = 1, and the width adds 1 on either side in place of the
    // font's advance: ink from 100 to 400 at 0.03 runs from 1 to 10, width 11.
    for (auto& stroke : s)
        for (auto& [x, y] : stroke) {
            x = (x - left) * scale + 1;
            y = (y + dy) * scale;
        }
    *width = (right - left) * scale + 2;
    // Thinning comes after scaling, so that the reach of 2 means the same for fonts of different
    // units.
    return Thin(std::move(s), 2.0);
}

}  // namespace hwmodel
