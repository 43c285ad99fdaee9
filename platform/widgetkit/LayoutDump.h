#pragma once

#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Rect.h"

namespace wk {

// What a laid-out widget shows, for tests and inspection: every text and every filled shape in
// drawing order, with frames in points (offsets applied), and the widget URL.
struct LayoutDump {
    struct Run {
        std::string text;  // a symbol's name for a symbol run
        double fontSize = 0;
        int weight = 400;
        gfx::Color color;
        bool symbol = false;
    };
    struct Item {
        std::string kind;  // "text", "rectangle", "circle", "roundedRectangle",
                           // "accessoryBackground", "containerBackground"
        gfx::Rect frame;
        gfx::Color color;  // shapes
        std::string text;  // texts: the characters, symbols left out
        std::vector<Run> runs;
        int lines = 0;           // texts: lines drawn
        bool truncated = false;  // texts: cut with "…"
        bool inMask = false;     // part of a mask, not drawn itself
    };
    std::vector<Item> items;
    std::string url;

    // Texts in drawing order.
    std::vector<const Item*> Texts() const;
    // The first text whose characters equal `text`; nullptr when none.
    const Item* FindText(const std::string& text) const;
    std::string ToJson() const;
};

}  // namespace wk
