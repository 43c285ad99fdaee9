#pragma once

#include <memory>

#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/Size.h"
#include "platform/widgetkit/Environment.h"
#include "platform/widgetkit/LayoutDump.h"
#include "platform/widgetkit/View.h"

namespace wk {

// Lays out a widget's view tree for a family and size and draws it with Cairo and Pango.
// Layout is by proposal and answer: a parent proposes a size (infinity: open), the child answers
// the size it takes, and the parent places it. The content sits inside the family's margins
// (unless they are off), and the picture is clipped to the family's shape; nothing drawn is
// transparent.
class Renderer {
  public:
    Renderer(Environment env, gfx::Size size, bool contentMargins = true);

    // The laid-out tree of a view.
    LayoutDump Dump(const View& root) const;
    // Draws with the widget's top left at the canvas origin.
    void Draw(const View& root, gfx::Canvas& canvas) const;
    // A new bitmap of the widget at the environment's scale.
    std::unique_ptr<gfx::Bitmap> Render(const View& root) const;

    // The size a view answers for a proposal (infinity on an axis: open).
    static gfx::Size Measure(const View& view, gfx::Size proposal);

  private:
    Environment env_;
    gfx::Size size_;
    bool margins_;
};

}  // namespace wk
