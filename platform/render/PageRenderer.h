#pragma once

#include <memory>
#include <vector>

#include "platform/render/AttributedString.h"
#include "platform/render/Rect.h"

namespace gfx {

class Canvas;
class TextLayout;

// Lays text out on pages of paper and draws them, for PDF files and printing. The paper
// rectangle is the whole sheet; text flows in the printable rectangle below the header and above
// the footer. The text formatter: the text is split at line feeds, each paragraph is wrapped at
// the printable width (by word, then by character), and lines stack at a pitch of natural line
// height × the paragraph's line-height multiple + its line spacing. A line that does not fit
// starts the next page; a line is never split. A background colour fills the whole pitch behind
// its characters, so the rows of one band touch.
class PageRenderer {
  public:
    PageRenderer();
    virtual ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    const Rect& PaperRect() const { return paper_; }
    const Rect& PrintableRect() const { return printable_; }
    double HeaderHeight() const { return header_; }
    double FooterHeight() const { return footer_; }
    void SetPaperRect(const Rect& rect);
    void SetPrintableRect(const Rect& rect);
    void SetHeaderHeight(double height);
    void SetFooterHeight(double height);

    // Adds text that flows from page `startPage` (counted from 0) on.
    void AddText(AttributedString text, int startPage);
    int NumberOfPages();
    // Draws page `index` with the paper's top-left at the top-left of `rect`.
    void DrawPage(int index, Canvas& canvas, const Rect& rect);

  private:
    struct Band {
        int start, end;  // byte indices in the paragraph
        Color color;
    };
    struct Paragraph {
        std::unique_ptr<TextLayout> layout;
        std::vector<Band> bands;
        ParagraphStyle style;
    };
    struct Line {
        size_t paragraph;
        int index;  // line of the paragraph's layout
        int page;
        double top;  // from the top of the text area
        double pitch;
        double baseline;  // from the line's top
    };
    struct Flow {
        AttributedString text;
        int startPage;
    };

    void Paginate();
    void Discard();

    Rect paper_;
    Rect printable_;
    double header_ = 0;
    double footer_ = 0;
    std::vector<Flow> flows_;
    bool laidOut_ = false;
    std::vector<Paragraph> paragraphs_;
    std::vector<Line> lines_;  // in page order
    int pages_ = 0;
};

}  // namespace gfx
