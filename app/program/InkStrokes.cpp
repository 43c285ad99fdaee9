#include "app/program/InkStrokes.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

std::optional<std::vector<InkStrokes::Stroke>> InkStrokes::Load(const std::string& path,
                                                                std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read \"" + path + "\"";
        return std::nullopt;
    }
    auto json = nlohmann::json::parse(in, nullptr, false);
    auto bad = [&](const std::string& what) -> std::optional<std::vector<Stroke>> {
        *error = "\"" + path + "\": " + what;
        return std::nullopt;
    };
    if (json.is_discarded() || !json.is_object() || !json.contains("strokes") ||
        !json["strokes"].is_array())
        return bad("expected {\"strokes\": [[[x, y, t_ms], ...], ...]}");
    std::vector<Stroke> strokes;
    for (const auto& s : json["strokes"]) {
        if (!s.is_array() || s.empty()) return bad("a stroke is not a list of points");
        Stroke stroke;
        for (const auto& p : s) {
            if (!p.is_array() || p.size() < 3 || !p[0].is_number() || !p[1].is_number() ||
                !p[2].is_number())
                return bad("a point is not [x, y, t_ms]");
            double x = p[0].get<double>(), y = p[1].get<double>(), t = p[2].get<double>();
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(t) || t < 0)
                return bad("a point has a coordinate or time out of range");
            stroke.push_back({{x, y}, t / 1000});
        }
        strokes.push_back(std::move(stroke));
    }
    if (strokes.empty()) return bad("no strokes");
    return strokes;
}

std::vector<InkStrokes::Stroke> InkStrokes::Fit(const std::vector<Stroke>& strokes,
                                                const gfx::Rect& rect) {
    double inf = std::numeric_limits<double>::infinity();
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    for (const auto& s : strokes) {
        for (const auto& [p, t] : s) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    if (!(x1 >= x0)) return strokes;
    double w = x1 - x0, h = y1 - y0;
    // A single dot or a straight line keeps its size along the missing axis.
    double scale = std::min(w > 0 ? rect.Width() / w : inf, h > 0 ? rect.Height() / h : inf);
    if (!std::isfinite(scale)) scale = 1;
    double ox = rect.MinX() + (rect.Width() - w * scale) / 2,
           oy = rect.MinY() + (rect.Height() - h * scale) / 2;
    std::vector<Stroke> out = strokes;
    for (auto& s : out)
        for (auto& [p, t] : s) p = {ox + (p.x - x0) * scale, oy + (p.y - y0) * scale};
    return out;
}

InkStrokes::Stroke InkStrokes::Spread(const std::vector<gfx::Point>& points, double seconds,
                                      double step) {
    Stroke out;
    if (points.empty()) return out;
    size_t segments = points.size() - 1;
    int steps = std::max(1, static_cast<int>(std::lround(seconds / step)));
    for (int i = 0; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps * segments;  // segment index and fraction
        size_t k = std::min(static_cast<size_t>(f), segments ? segments - 1 : 0);
        double u = segments ? f - k : 0;
        gfx::Point a = points[k], b = points[std::min(k + 1, points.size() - 1)];
        out.push_back({{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u}, seconds * i / steps});
    }
    return out;
}
