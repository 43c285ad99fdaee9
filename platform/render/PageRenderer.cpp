/*
 * Breaks attributed text into lines with Pango, stacks the lines on pages and paints one page at a
 * time onto a Canvas. The setters and AddText only store their input and drop the layout; the next
 * NumberOfPages or DrawPage rebuilds it through Paginate. That leaves a flat list of lines sorted
 * by page, each naming its paragraph by index, which drawing searches for the wanted page.
 */
#include "platform/render/PageRenderer.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/render/Canvas.h"
#include "platform/render/TextLayout.h"

namespace gfx {

PageRenderer::PageRenderer() = default;
PageRenderer::~PageRenderer() = default;

// Keeps flows_, from which Paginate rebuilds the rest. pages_ must go back to 0, as Paginate only
// ever raises it.
void PageRenderer::Discard() {
    laidOut_ = false;
    paragraphs_.clear();
    lines_.clear();
    pages_ = 0;
}

void PageRenderer::SetPaperRect(const Rect& rect) {
    paper_ = rect;
    Discard();
}
void PageRenderer::SetPrintableRect(const Rect& rect) {
    printable_ = rect;
    Discard();
}
void PageRenderer::SetHeaderHeight(double height) {
    header_ = height;
    Discard();
}
void PageRenderer::SetFooterHeight(double height) {
    footer_ = height;
    Discard();
}

void PageRenderer::AddText(AttributedString text, int startPage) {
    flows_.push_back({std::move(text), std::max(0, startPage)});
    Discard();
}

int PageRenderer::NumberOfPages() {
    Paginate();
    return pages_;
}

void PageRenderer::Paginate() {
    if (laidOut_) return;
    laidOut_ = true;
    const double width = printable_.Width();
    const double height = printable_.Height() - header_ - footer_;
    for (const Flow& flow : flows_) {
        int page = flow.startPage;
        double y = 0;
        Font lastFont;
        for (AttributedString& text : flow.text.SplitLines()) {
            Paragraph p;
            if (!text.Runs().empty()) {
                if (auto style = text.Runs().front().attributes.paragraph) p.style = *style;
                if (auto font = text.Runs().back().attributes.font) lastFont = *font;
            }
            // Bands are drawn here over the whole pitch, so Pango must not draw its own.
            for (const auto& run : text.Runs()) {
                if (!run.attributes.background) continue;
                // Offsets are taken before `text` is moved into the layout below.
                p.bands.push_back({static_cast<int>(text.ByteOffset(run.start)),
                                   static_cast<int>(text.ByteOffset(run.start + run.length)),
                                   *run.attributes.background});
            }
            text.RemoveBackground(0, text.Length());
            // An empty line takes the height of the font before it.
            p.layout = std::make_unique<TextLayout>(std::move(text), lastFont, Color::Black());
            p.layout->SetWidth(width);
            p.layout->SetWrap(TextLayout::Wrap::kWord);
            PangoLayoutIter* it = pango_layout_get_iter(p.layout->Pango());
            int index = 0;
            do {
                PangoRectangle logical;
                pango_layout_iter_get_line_extents(it, nullptr, &logical);
                const double natural = logical.height / double(PANGO_SCALE);
                const double ascent =
                    (pango_layout_iter_get_baseline(it) - logical.y) / double(PANGO_SCALE);
                // Natural height 14 with ascent 11, multiple 1.5 and spacing 2 give a line height
                // of 21, a pitch of 23 and a baseline 21 - 14 + 11 = 18 below the line's top.
                const double lineHeight = natural * p.style.lineHeightMultiple;
                const double pitch = lineHeight + p.style.lineSpacing;
                // With height 100 and pitch 30, lines go at 0, 30 and 60, and the fourth opens the
                // next page. A line at y 0 stays even if too tall, since a new page would give it
                // no more room.
                if (y > 0 && y + pitch > height) {
                    ++page;
                    y = 0;
                }
                // Extra height from the multiple goes above the text.
                lines_.push_back(
                    {paragraphs_.size(), index++, page, y, pitch, lineHeight - natural + ascent});
                y += pitch;
            } while (pango_layout_iter_next_line(it));
            pango_layout_iter_free(it);
            // Added after its lines, which recorded paragraphs_.size() as the index it gets here.
            paragraphs_.push_back(std::move(p));
        }
        // Empty text counts only the pages before its start page: start page 2 gives 2, where one
        // line of text gives 3.
        pages_ = std::max(pages_, flow.text.Empty() ? flow.startPage : page + 1);
    }
    // A later flow may start on an earlier page, and DrawPage's binary search needs page order.
    // The stable sort keeps lines of one page in layout order.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const Line& a, const Line& b) { return a.page < b.page; });
}

void PageRenderer::DrawPage(int index, Canvas& canvas, const Rect& rect) {
    Paginate();
    auto first = std::lower_bound(lines_.begin(), lines_.end(), index,
                                  [](const Line& l, int page) { return l.page < page; });
    cairo_t* cr = canvas.Cairo();
    const double left = rect.X() + printable_.X();
    const double top = rect.Y() + printable_.Y() + header_;
    for (auto line = first; line != lines_.end() && line->page == index; ++line) {
        Paragraph& p = paragraphs_[line->paragraph];
        PangoLayoutLine* pl = pango_layout_get_line_readonly(p.layout->Pango(), line->index);
        const double y = top + line->top;
        for (const Band& band : p.bands) {
            // A band of bytes 10 to 40 on a line holding 25 to 55 fills 25 to 40.
            const int from = std::max(band.start, pl->start_index);
            const int to = std::min(band.end, pl->start_index + pl->length);
            if (to <= from) continue;
            int x0, x1;
            pango_layout_line_index_to_x(pl, from, FALSE, &x0);
            pango_layout_line_index_to_x(pl, to, FALSE, &x1);
            // In right-to-left text the later byte lies further left, hence min and abs.
            canvas.FillRect({left + std::min(x0, x1) / double(PANGO_SCALE), y,
                             std::abs(x1 - x0) / double(PANGO_SCALE), line->pitch},
                            band.color);
        }
        PangoRectangle logical;
        pango_layout_line_get_extents(pl, nullptr, &logical);
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, left + logical.x / double(PANGO_SCALE), y + line->baseline);
        pango_cairo_show_layout_line(cr, pl);
        cairo_restore(cr);
    }
}

}  // namespace gfx
