#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/ink/Stroke.h"

namespace ink::testing {

// The strokes of a file in the recognizer tools' format ({"text": …, "strokes": [[[x, y, t_ms],
// …], …]}) as black 2-unit pen strokes, their points in drawing units as recorded; empty when
// the file is missing or malformed. `text` gets the file's expected reading.
inline std::vector<Stroke> HandwritingFixture(const std::string& path,
                                              std::string* text = nullptr) {
    std::ifstream in(path);
    std::stringstream buf;
    buf << in.rdbuf();
    auto doc = core::Json::Parse(buf.str());
    std::vector<Stroke> strokes;
    if (!doc || !doc->is_object()) return strokes;
    if (text && doc->contains("text")) *text = (*doc)["text"].get<std::string>();
    for (const auto& s : (*doc)["strokes"]) {
        StrokePath path;
        for (const auto& p : s)
            path.points.push_back(
                {p[0].get<float>(), p[1].get<float>(), p[2].get<float>() / 1000.0f, 2.0f});
        strokes.emplace_back(Ink::Pen(gfx::Color::Black(), 2), std::move(path));
    }
    return strokes;
}

}  // namespace ink::testing
