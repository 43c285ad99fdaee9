/*
 * Sets up the page geometry for printing once, in the constructor, and traces both rectangles to
 * the log.
 */
#include "app/export/CustomPrintPageRenderer.h"

#include <sstream>

#include "platform/core/Log.h"
#include "platform/render/Paper.h"

namespace exports {

namespace {

std::string Describe(const gfx::Rect& r) {
    std::ostringstream out;
    out << "(" << r.X() << ", " << r.Y() << ", " << r.Width() << ", " << r.Height() << ")";
    return out.str();
}

}  // namespace

CustomPrintPageRenderer::CustomPrintPageRenderer() {
    const gfx::Size paper = gfx::Paper::Default();
    const gfx::Rect paperRect{0, 0, paper.width, paper.height};
    core::Log::Trace("paper rect " + Describe(paperRect));
    // The inset comes off both sides of each dimension: at about 72.57 points, a 612 by 792 paper
    // keeps about 466.9 by 646.9.
    const gfx::Rect printable = paperRect.InsetBy(kInset, kInset);
    core::Log::Trace("printable rect " + Describe(printable));
    SetPaperRect(paperRect);
    SetPrintableRect(printable);
    SetHeaderHeight(0);
    SetFooterHeight(0);
}

}  // namespace exports
