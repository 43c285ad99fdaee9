#pragma once

#include "platform/ink/Ink.h"
#include "platform/render/Color.h"

namespace ink {

// The pen. Its width is kept within 0.5 … 25 drawing units (a thinner line would be a fraction
// of a pixel at every zoom the canvas uses); a width that is not finite becomes the default.
class InkingTool {
  public:
    static constexpr float kMinWidth = 0.5f;
    static constexpr float kMaxWidth = 25.0f;
    static constexpr float kDefaultWidth = 2.0f;

    InkingTool(const gfx::Color& color, double width);

    const gfx::Color& Color() const { return color_; }
    float Width() const { return width_; }
    ink::Ink Ink() const { return ink::Ink::Pen(color_, width_); }
    // The width at a sample pressed with `force`: force 1 (a normal press, and what the mouse and
    // fingers report) draws the chosen width, lighter down to half, harder up to one and a half.
    float SizeForForce(double force) const;

    friend bool operator==(const InkingTool&, const InkingTool&) = default;

  private:
    gfx::Color color_;
    float width_;
};

}  // namespace ink
