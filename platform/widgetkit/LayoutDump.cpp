/*
 * Answers queries about a laid-out widget and writes it as JSON. Items keep their drawing order in
 * the output. Texts carry their lines and runs, other kinds carry a colour instead, and numbers
 * are rounded so that small floating-point differences don't show.
 */
#include "platform/widgetkit/LayoutDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace wk {
namespace {

std::string Hex(const gfx::Color& c) {
    // Clamping first keeps each channel within two hex digits: 0.5 becomes 127.5, rounds to 128
    // and prints as 80.
    auto b = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
    return buf;
}

// Keeps three decimals, so 33.33333 is written as 33.333.
double Round(double v) {
    return std::round(v * 1000) / 1000;
}

nlohmann::json Frame(const gfx::Rect& r) {
    return {{"x", Round(r.X())},
            {"y", Round(r.Y())},
            {"width", Round(r.Width())},
            {"height", Round(r.Height())}};
}

}  // namespace

// The pointers lead into items and hold only while that vector is left unchanged.
std::vector<const LayoutDump::Item*> LayoutDump::Texts() const {
    std::vector<const Item*> out;
    for (const Item& i : items)
        if (i.kind == "text") out.push_back(&i);
    return out;
}

const LayoutDump::Item* LayoutDump::FindText(const std::string& text) const {
    for (const Item& i : items)
        if (i.kind == "text" && i.text == text) return &i;
    return nullptr;
}

std::string LayoutDump::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Item& i : items) {
        nlohmann::json j{{"kind", i.kind}, {"frame", Frame(i.frame)}};
        if (i.kind == "text") {
            j["text"] = i.text;
            j["lines"] = i.lines;
            j["truncated"] = i.truncated;
            nlohmann::json runs = nlohmann::json::array();
            for (const Run& r : i.runs) {
                nlohmann::json rj{{"text", r.text},
                                  {"fontSize", Round(r.fontSize)},
                                  {"weight", r.weight},
                                  {"color", Hex(r.color)}};
                // The symbol and inMask keys are written only when true, so a reader must take a
                // missing key as false.
                if (r.symbol) rj["symbol"] = true;
                runs.push_back(std::move(rj));
            }
            j["runs"] = std::move(runs);
        } else {
            j["color"] = Hex(i.color);
        }
        if (i.inMask) j["inMask"] = true;
        list.push_back(std::move(j));
    }
    nlohmann::json root{{"items", std::move(list)}};
    // The url key is present even without a URL, and is null then.
    root["url"] = url.empty() ? nlohmann::json(nullptr) : nlohmann::json(url);
    return root.dump(2) + "\n";
}

}  // namespace wk
