/*
 * Lays the tape out as styled fixed-width rows in interData and paginates them into a PDF at the
 * end. Rows of tape lines, separators and rules all go through WriteLine, which also uses up the
 * prepared header lines, one per row, so BuildHeaderLines must come before the first row. AddText
 * gathers a line's values in sitLines, and EndItem turns them into rows. Finish adds the closing
 * rule, sets the paragraph style and moves the text into a page renderer, which RenderPDF draws
 * page by page.
 */
#include "app/export/ExporterPDF.h"

#include <algorithm>

#include "app/engine/Utf8.h"
#include "app/export/CustomPrintPageRenderer.h"
#include "platform/render/Canvas.h"
#include "platform/render/PdfDocument.h"
#include "platform/render/TextLayout.h"

namespace exports {

namespace {

constexpr const char* kSeparatorKey = "---";
// One less than the plain text's: the first row keeps a blank after its value.
constexpr int64_t kLineLimit = 47;

gfx::Font RowFont() {
    return gfx::Font::Monospaced(10);
}

gfx::AttributedString::Attributes In(const gfx::Font& font) {
    gfx::AttributedString::Attributes a;
    a.font = font;
    return a;
}

std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    // The bound includes text.size(), so a last line without a line feed is still taken. "A\n\nB"
    // gives "A" and "B"; the empty piece is dropped, as is the one after a final line feed.
    while (from <= text.size()) {
        size_t lf = text.find('\n', from);
        if (lf == std::string::npos) lf = text.size();
        if (lf > from) out.push_back(text.substr(from, lf - from));
        from = lf + 1;
    }
    return out;
}

constexpr int kRowCharacters = 50;

double Width(const gfx::AttributedString& text) {
    return gfx::TextLayout(text, RowFont(), gfx::Color::Black()).GetSize().width;
}

// A header line shares its row's line of the printable width. One that would wrap is set
// smaller: its wrapped end would stand as a row of its own between the tape's rows.
gfx::AttributedString BesideRow(const std::string& text, gfx::Font font, double printable) {
    const gfx::AttributedString row(std::string(kRowCharacters, '0'), In(RowFont()));
    // What the printable width leaves beside a full row of fifty characters; the zeros stand in
    // for any character of the monospaced face.
    const double room = printable - Width(row);
    for (int shrink = 0; shrink < 20; ++shrink) {
        gfx::AttributedString header(text, In(font));
        gfx::AttributedString line = row;
        line.Append(header);
        gfx::TextLayout layout(line, RowFont(), gfx::Color::Black());
        layout.SetWidth(printable);
        if (layout.LineCount() <= 1) return header;
        const double width = Width(header);
        // Scales by the overshoot, but by at least 3 percent a round, so that a near fit still
        // makes progress: room 150 for width 200 turns 10 pt into 7.5 pt, while 199 for 200 uses
        // 0.97 instead of 0.995. After twenty rounds the header is returned at the size reached,
        // even if it still wraps.
        font = font.WithSize(font.PointSize() * std::min(0.97, room / width));
    }
    return gfx::AttributedString(text, In(font));
}

}  // namespace

std::string ExporterPDF::RuleRow() {
    std::string rule = RuleLine();
    // Drops the line feed of RuleLine, since WriteLine ends each row with its own. The line feed
    // is one byte, so the last em dash stays whole.
    rule.pop_back();
    return rule;
}

void ExporterPDF::BuildHeaderLines() {
    auto [a, b] = HeaderTexts();
    const std::vector<std::string> pa = NonEmptyLines(a), pb = NonEmptyLines(b);
    const gfx::Font bold = RowFont().WithWeight(gfx::Font::Weight::kBold);
    std::string shortRule;
    for (int i = 0; i < 20; ++i) shortRule += "\u2014";
    const double printable = CustomPrintPageRenderer().PrintableRect().Width();
    // Lines a header text does not have are left out.
    headerLines.clear();
    auto add = [&](const std::vector<std::string>& pieces, size_t i, const std::string& indent,
                   const gfx::Font& font) {
        // The index check lets the calls below ask for fixed positions even when a header text has
        // fewer lines.
        if (i < pieces.size())
            headerLines.push_back(BesideRow(indent + pieces[i], font, printable));
    };
    add(pa, 0, "   ", bold);
    add(pa, 1, "   ", bold);
    add({shortRule}, 0, "   ", RowFont());
    add(pb, 0, "   ", RowFont());
    add(pb, 1, "    ", RowFont().WithSize(8));
    headerLinesPos = 0;
}

void ExporterPDF::WriteLine(const std::string& row, bool grey) {
    gfx::AttributedString::Attributes attributes = In(RowFont());
    if (grey) attributes.background = gfx::Color{0.9, 0.9, 0.9, 1};
    gfx::AttributedString line(PadRight(row, kRowCharacters), attributes);
    // The header is appended after the row has its attributes, so the grey band covers the row's
    // fifty columns and not the header.
    if (headerLinesPos < headerLines.size()) line.Append(headerLines[headerLinesPos++]);
    line.Append("\n", In(RowFont()));
    interData.Append(line);
}

void ExporterPDF::BeginItem(const std::string& opText, const engine::CalcHistory::Item* line) {
    if (line && line->OpKey == kSeparatorKey) {
        // A separator becomes a row at once. With the operator cleared and no tokens added,
        // EndItem then returns early and itemCount stays put, so the grey banding continues as if
        // the separator were not there.
        WriteLine(RuleRow(), false);
        thisItemOp.clear();
        lastWasLine = true;
        return;
    }
    thisItemOp = opText;
    lastWasLine = false;
}

void ExporterPDF::AddText(const std::string& text, const engine::CalcHistory::Subitem* token) {
    AddToLines(sitLines, text, token, kLineLimit);
}

void ExporterPDF::EndItem() {
    if (thisItemOp.empty() && sitLines.empty()) return;
    // An operator without a value still gets its row, and sitLines[0] below needs an element to
    // exist.
    if (sitLines.empty()) sitLines.emplace_back();
    const bool grey = itemCount % 2 == 1;
    // Three operator columns plus 47 value columns fill the row: "+" and "12" give " + ", then 44
    // blanks and "12 ". Wrapped value rows reuse the same grey, so a tape line keeps one shade.
    WriteLine(PadRight(" " + thisItemOp, 3) + PadLeft(sitLines[0] + " ", 47), grey);
    for (size_t i = 1; i < sitLines.size(); ++i) WriteLine(PadLeft(sitLines[i], 50), grey);
    sitLines.clear();
    thisItemOp.clear();
    ++itemCount;
}

std::optional<std::filesystem::path> ExporterPDF::Finish(std::string_view extension) {
    if (!lastWasLine) WriteLine(RuleRow(), false);
    gfx::AttributedString::Attributes style;
    style.paragraph = gfx::ParagraphStyle{2, 1.2};
    // Comes after the last WriteLine so that the range takes in the closing rule too.
    interData.SetAttributes(0, interData.Length(), style);
    std::optional<std::filesystem::path> url = FileURL(TapeName(), extension);
    if (!url) return std::nullopt;
    CustomPrintPageRenderer renderer;
    renderer.AddText(std::move(interData), 0);
    // A moved-from text has no state to rely on, so the member is set to a fresh empty one.
    interData = gfx::AttributedString();
    return RenderPDF(renderer, *url);
}

std::optional<std::filesystem::path> ExporterPDF::RenderPDF(gfx::PageRenderer& renderer,
                                                            const std::filesystem::path& url) {
    gfx::PdfDocument pdf;
    const gfx::Rect paper = renderer.PaperRect();
    for (int page = 0; page < renderer.NumberOfPages(); ++page) {
        gfx::Canvas& canvas = pdf.BeginPage(paper.size);
        renderer.DrawPage(page, canvas, {0, 0, paper.Width(), paper.Height()});
    }
    std::optional<std::string> bytes = pdf.Finish();
    if (!bytes) return std::nullopt;
    return WriteFile(url, *bytes);
}

}  // namespace exports
