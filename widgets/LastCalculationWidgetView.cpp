/*
 * Turns the stored calculation lines into the widget's view tree. Body picks the circular face,
 * the lockscreen tape or the desktop tape from family and rendering mode; LinesCount sets the
 * number of rows and LinesToShow supplies that many lines in stored order, the last being the
 * result row. The desktop tape sizes its fonts inside a GeometryReader, where the height is known,
 * while lockscreen rows use a fixed size. The Op values "_LINE" and "_COPIED" are markers and are
 * not printed as operators.
 */
#include "widgets/LastCalculationWidgetView.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/core/Localization.h"
#include "platform/core/Utf8.h"
#include "widgets/NumberText.h"
#include "widgets/Symbols.h"
#include "widgets/WidgetBackground.h"
#include "widgets/WidgetColors.h"

namespace widgets {

using shared::CalcHistoryLine;
using wk::View;

namespace {

// Byte offsets of every character of the text, and its end.
std::vector<size_t> CharacterOffsets(const std::string& text) {
    // Characters here are code points, and the end offset makes the list one longer than their
    // count: "5×3" gives 0, 1, 3, 4 because × takes two bytes.
    std::vector<size_t> offsets;
    for (size_t i = 0; i < text.size();) {
        offsets.push_back(i);
        char32_t cp;
        size_t n = core::Utf8::DecodeAt(text, i, cp);
        // A byte that does not decode counts as one character; without the step of 1 the loop
        // would never end.
        i += n ? n : 1;
    }
    offsets.push_back(text.size());
    return offsets;
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // Overflow needs two operands of the same sign, so the sign of b alone tells which limit to
    // return.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return r;
}

bool IsMarker(const std::string& op) {
    return !op.empty() && op[0] == '_';
}

}  // namespace

LastCalculationWidgetView::LastCalculationWidgetView(SimpleEntry entry, wk::Environment env)
    : entry_(std::move(entry)), env_(env) {}

gfx::Color LastCalculationWidgetView::Theme(const std::string& name) const {
    return WidgetColors::Theme(entry_.Theme, name, env_.dark);
}

// Solves for s so that n - 1 rows at s, one result row at 1.33 s and n - 1 gaps of 9 fill the
// height: 130 with 5 rows gives (130 - 36) / 5.33, about 17.6. A height too small for the gaps
// makes s negative, which the minimum catches.
double LastCalculationWidgetView::FontSize(double h, int n) {
    double s = (std::max(h, 0.0) - (n - 1) * rowSpacing) / ((n - 1) + displayFontRatio);
    return std::max(s, kMinimumFontSize);
}

View LastCalculationWidgetView::Body() const {
    using wk::Family;
    if (env_.family == Family::kAccessoryCircular) return CircularView(LinesToShow(1).back());
    std::string style = "desktop";
    if (env_.family == Family::kAccessoryRectangular ||
        (env_.family == Family::kSystemSmall && env_.mode == wk::RenderingMode::kVibrant))
        style = "lockscreen";
    return StyledView(style, LinesCount(style));
}

// The count depends on style and family together: a small widget has 5 desktop rows but 6
// lockscreen ones. An unknown style gets 3 rows, and StyledView draws it as desktop.
int LastCalculationWidgetView::LinesCount(const std::string& style) const {
    using wk::Family;
    if (style == "desktop") {
        if (env_.family == Family::kSystemSmall || env_.family == Family::kSystemMedium) return 5;
        if (env_.family == Family::kSystemLarge) return 12;
        return 3;
    }
    if (style == "lockscreen") return env_.family == Family::kSystemSmall ? 6 : 3;
    return 3;
}

View LastCalculationWidgetView::StyledView(const std::string& style, int n) const {
    return style == "lockscreen" ? LockscreenView(n) : DesktopView(n);
}

// Takes lines from the end of the history and pads the front, so real lines stay at the bottom:
// one stored line "7" with n = 3 becomes "--", "--", "7". An n below 1 counts as 1, so the result
// is never empty and callers may use back().
std::vector<CalcHistoryLine> LastCalculationWidgetView::LinesToShow(int n) const {
    const auto& all = entry_.LastLines;
    const size_t want = static_cast<size_t>(std::max(n, 1));
    std::vector<CalcHistoryLine> lines(
        all.end() - static_cast<std::ptrdiff_t>(std::min(want, all.size())), all.end());
    // This has to come before the padding: an empty history then ends in "0" as its result row,
    // not in a placeholder.
    if (lines.empty()) lines.push_back({"", "0", {}});
    while (lines.size() < want) lines.insert(lines.begin(), CalcHistoryLine{"", "--", {}});
    return lines;
}

// A lone "0" with no operator counts as no result; it is the same line LinesToShow makes up for an
// empty history. Only the desktop face asks, the others show the "0".
bool LastCalculationWidgetView::IsEmpty() const {
    const auto& l = entry_.LastLines;
    return l.empty() || (l.size() == 1 && l[0].Op.empty() && l[0].Expr == "0");
}

View LastCalculationWidgetView::DesktopView(int n) const {
    if (IsEmpty()) return NoResultsView(n);
    std::vector<CalcHistoryLine> lines = LinesToShow(n);
    // The builder captures a copy, not this: the view made in the widget's configuration is a
    // temporary, gone once Body has returned.
    auto self = *this;
    View tape = View::GeometryReader([self, lines, n](gfx::Size size) {
        const double s = FontSize(size.height, n);
        std::vector<View> rows;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            rows.push_back(self.DesktopRow(lines[i], false, s));
            rows.push_back(View::Spacer(0));
        }
        rows.push_back(self.DesktopRow(lines.back(), true, s));
        return View::VStack(std::move(rows));
    });
    return WidgetBackground(tape, Theme("AppBkg"));
}

View LastCalculationWidgetView::NoResultsView(int n) const {
    auto self = *this;
    View view = View::GeometryReader([self, n](gfx::Size size) {
        const double s = FontSize(size.height, n);
        return self
            .NoResultsText(gfx::Font::System(s), gfx::Font::System(s, gfx::Font::Weight::kSemibold))
            .Frame(size.width, size.height);
    });
    return WidgetBackground(view, Theme("AppBkg"));
}

View LastCalculationWidgetView::NoResultsText(const gfx::Font& regular,
                                              const gfx::Font& semibold) const {
    View::TextOptions caption{.lineLimit = 0,
                              .multilineAlignment = wk::Alignment::Horizontal::kCenter};
    return View::VStack({View::Spacer(),
                         View::Text(core::Localization::Tr("No results yet in", "desktop widget"),
                                    regular, Theme("TapeLine"), caption)
                             .MaxFrame(View::kInfinity, std::nullopt),
                         View::Text(core::Localization::Tr("Tallivo", "desktop widget"), semibold,
                                    Theme("AppTextHl"), caption)
                             .MaxFrame(View::kInfinity, std::nullopt),
                         View::Spacer()});
}

// Only the main text grows on the result row; the operator keeps size s in a column 20 wide, so
// operators line up down the tape.
View LastCalculationWidgetView::DesktopRow(const CalcHistoryLine& line, bool result,
                                           double s) const {
    const gfx::Color highlight = Theme("AppTextHl");
    gfx::Color textColor = Theme(result ? "DisplayText" : "ButtonText");
    const gfx::Font main =
        result ? gfx::Font::System(s * displayFontRatio, gfx::Font::Weight::kSemibold)
               : gfx::Font::System(s);
    const double mainHeight = main.PointSize();
    const gfx::Font opFont = gfx::Font::System(s);
    std::string op = line.Op, expr = line.Expr;
    bool copied = false;
    if (line.Op == "_LINE") {
        op.clear();
        textColor = Theme("TapeLine");
    }
    if (line.Op == "_COPIED") {
        op.clear();
        textColor = highlight;
        copied = true;
    } else if (line.Expr == "--") {
        // A placeholder row is drawn with empty texts rather than dropped, so it still takes its
        // place and the tape keeps its n rows.
        op.clear();
        expr.clear();
    }
    // The copied marker's word is set in the result's large font: it shrinks rather than being
    // cut ("KOPIERT" in a small widget).
    View::TextOptions fit;
    if (copied) fit.minimumScaleFactor = 0.5;
    std::vector<wk::TextRun> runs =
        HighlightedText(expr, line.HlInfo, main, textColor, highlight, copied);
    // A number too long for the row is rounded to fit, in the colour it has.
    View::ShorterForms shorter;
    // Several runs mean a partial highlight, whose offsets fit only the full text, so no rounded
    // forms are offered. A single run may be highlighted throughout, hence the colour is read from
    // the run and not from textColor.
    if (!copied && runs.size() == 1)
        shorter = NumberText::ShorterForms(expr, {}, main, runs.front().color);
    return View::HStack(
        {View::Text(op, opFont, highlight).MaxFrame(20, s, wk::Alignment::Leading()),
         View::Text(std::move(runs), fit, std::move(shorter))
             .MaxFrame(View::kInfinity, mainHeight, wk::Alignment::Trailing())},
        2);
}

std::vector<wk::TextRun> LastCalculationWidgetView::HighlightedText(
    const std::string& expr, const std::vector<shared::CalcHLItem>& ranges, const gfx::Font& font,
    const gfx::Color& textColor, const gfx::Color& highlightColor, bool copied) {
    std::vector<wk::TextRun> runs;
    if (copied) {
        runs.push_back({"", font, highlightColor, Symbols::CopyArrow()});
        runs.push_back({" ", font, highlightColor, nullptr});
    }
    // Pos and Len count characters, not bytes, and are mapped through these offsets: "12+345" with
    // Pos 3 and Len 2 gives "12+", then "34" highlighted, then "5".
    const std::vector<size_t> at = CharacterOffsets(expr);
    const auto length = static_cast<std::int64_t>(at.size() - 1);
    auto slice = [&](std::int64_t from, std::int64_t to) {
        return expr.substr(at[static_cast<size_t>(from)],
                           at[static_cast<size_t>(to)] - at[static_cast<size_t>(from)]);
    };
    std::int64_t cursor = 0;
    for (const shared::CalcHLItem& r : ranges) {
        // Starting no earlier than cursor keeps a character from showing twice: after a range
        // covering 0 to 3, one with Pos 1 and Len 4 adds only 3 to 5. std::clamp needs ordered
        // bounds, which holds because cursor and a never exceed length.
        const std::int64_t a = std::clamp(r.Pos, cursor, length);
        // The end is taken from the raw Pos, so a negative Pos shortens the range: as the first
        // range, Pos -2 with Len 3 highlights one character. The sum saturates so that a huge Len
        // stops at the end of the text instead of wrapping round.
        const std::int64_t b = std::clamp(SaturatingAdd(r.Pos, r.Len), a, length);
        // Ranges that are empty, negative in length, past the end or wholly covered already all
        // collapse to a == b.
        if (a == b) continue;
        if (a > cursor) runs.push_back({slice(cursor, a), font, textColor, nullptr});
        runs.push_back({slice(a, b), font, highlightColor, nullptr});
        cursor = b;
    }
    // Empty text still gets one run, unless the copy arrow has already supplied some, so callers
    // never receive an empty list.
    if (cursor < length || runs.empty())
        runs.push_back({slice(cursor, length), font, textColor, nullptr});
    return runs;
}

// There is no IsEmpty check on this path: an empty history shows blank rows above a "0".
View LastCalculationWidgetView::LockscreenView(int n) const {
    std::vector<CalcHistoryLine> lines = LinesToShow(n);
    std::vector<View> rows;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        rows.push_back(LockscreenRow(lines[i], false));
        rows.push_back(View::Spacer(0));
    }
    rows.push_back(LockscreenRow(lines.back(), true));
    return WidgetBackground(View::VStack(std::move(rows)).Offset(0, -1), gfx::Color::Clear());
}

View LastCalculationWidgetView::LockscreenRow(const CalcHistoryLine& line, bool result) const {
    gfx::Color color = gfx::Color::White(1);
    if (!result)
        color = env_.mode == wk::RenderingMode::kFullColor ? WidgetColors::Blue()
                                                           : WidgetColors::Grey();
    const gfx::Font font =
        gfx::Font::System(15, result ? gfx::Font::Weight::kSemibold : gfx::Font::Weight::kRegular);
    std::string op = line.Op, expr = line.Expr;
    std::vector<wk::TextRun> exprRuns;
    if (line.Op == "_LINE") {
        op.clear();
    } else if (line.Op == "_COPIED") {
        // The copy marker reads as on the home-screen tape, in this rendering's colour.
        op.clear();
        exprRuns = HighlightedText(expr, {}, font, color, color, true);
    } else if (line.Expr == "--") {
        op.clear();
        expr.clear();
    }
    View::ShorterForms shorter;
    // Still empty means no copy marker, as HighlightedText returns at least the arrow and a space
    // when copied. Only a plain value is offered in rounded forms.
    if (exprRuns.empty()) {
        exprRuns.push_back({expr, font, color, nullptr});
        shorter = NumberText::ShorterForms(expr, {}, font, color);
    }
    View row =
        View::HStack({View::Text(op, font, color).MaxFrame(15, std::nullopt),
                      View::Text(std::move(exprRuns), {}, std::move(shorter))
                          .MaxFrame(View::kInfinity, std::nullopt, wk::Alignment::Trailing())},
                     2)
            .Padding(gfx::Insets{0, 4, 0, 4});
    if (!result) return row;
    View background = env_.family == wk::Family::kSystemSmall
                          ? View::Color(gfx::Color::White(1, 0.25))
                          : View::AccessoryBackground();
    return row.Background(background.ClipShape(wk::Shape::RoundedRectangle(3)));
}

View LastCalculationWidgetView::CircularView(const CalcHistoryLine& line) const {
    View view = View::GeometryReader([line](gfx::Size size) {
        const double w = size.width, h = size.height;
        // A marker ("_COPIED", "_LINE") is never an operation symbol.
        const bool opShown = !line.Op.empty() && line.Op != " " && !IsMarker(line.Op);
        View backdrop = View::AccessoryBackground();
        if (opShown) {
            // The spacer pins the circle to the top and its size follows the slot: at w = 50 it is
            // 19.5 across with an offset of -6. The operator below is pinned the same way with an
            // offset of -5, so change the two together.
            View hole = View::VStack({View::Fill(wk::Shape::Circle(), gfx::Color::Black())
                                          .Frame(0.39 * w, 0.39 * h)
                                          .Offset(0, -0.12 * w),
                                      View::Spacer()})
                            .Frame(w, std::nullopt)
                            .Background(View::Color(gfx::Color::White(1)));
            backdrop = backdrop.Mask(hole);
        }
        const gfx::Font valueFont = gfx::Font::System(20, gfx::Font::Weight::kSemibold);
        const bool copied = line.Op == "_COPIED";
        std::vector<wk::TextRun> value =
            copied
                ? HighlightedText(line.Expr, {}, valueFont, gfx::Color::White(1),
                                  gfx::Color::White(1), true)
                : std::vector<wk::TextRun>{{line.Expr, valueFont, gfx::Color::White(1), nullptr}};
        View::ShorterForms shorter;
        if (!copied)
            shorter = NumberText::ShorterForms(line.Expr, {}, valueFont, gfx::Color::White(1));
        std::vector<View> layers{backdrop};
        if (opShown)
            layers.push_back(View::VStack(
                {View::Text(line.Op, gfx::Font::System(15, gfx::Font::Weight::kSemibold),
                            WidgetColors::Grey())
                     .Offset(0, -0.1 * w),
                 View::Spacer()}));
        layers.push_back(View::VStack(
            {View::Text(std::move(value), {.minimumScaleFactor = 0.5}, std::move(shorter))
                 .Padding(gfx::Insets{0, 4, 0, 4})
                 .Frame(w, std::nullopt)}));
        return View::ZStack(std::move(layers)).Frame(w, h);
    });
    return WidgetBackground(view, gfx::Color::Clear());
}

}  // namespace widgets
