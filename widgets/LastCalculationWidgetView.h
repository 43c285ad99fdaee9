#pragma once

#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/widgetkit/Environment.h"
#include "platform/widgetkit/TextRun.h"
#include "platform/widgetkit/View.h"
#include "shared/CalcHistoryLine.h"
#include "widgets/SimpleEntry.h"

namespace widgets {

// The last-calculation widget's face: a small tape on the home screen ("desktop"), a three- or
// six-row tape on the lock screen ("lockscreen"), or the newest value in the circular slot.
class LastCalculationWidgetView {
  public:
    static constexpr int rowSpacing = 9;
    static constexpr double displayFontRatio = 1.33;
    // Rows never get a smaller font, however small the widget.
    static constexpr double kMinimumFontSize = 4;

    LastCalculationWidgetView(SimpleEntry entry, wk::Environment env);

    wk::View Body() const;

    int LinesCount(const std::string& style) const;
    wk::View StyledView(const std::string& style, int n) const;
    std::vector<shared::CalcHistoryLine> LinesToShow(int n) const;
    bool IsEmpty() const;

    wk::View DesktopView(int n) const;
    wk::View NoResultsView(int n) const;
    wk::View NoResultsText(const gfx::Font& regular, const gfx::Font& semibold) const;
    wk::View DesktopRow(const shared::CalcHistoryLine& line, bool result, double s) const;
    // The expression as runs: the ranges in the highlight colour, the rest in the text colour,
    // after the copy arrow when copied. Ranges are clipped to what is left of the text, in list
    // order; the text always shows whole, each character once.
    static std::vector<wk::TextRun> HighlightedText(const std::string& expr,
                                                    const std::vector<shared::CalcHLItem>& ranges,
                                                    const gfx::Font& font,
                                                    const gfx::Color& textColor,
                                                    const gfx::Color& highlightColor, bool copied);

    wk::View LockscreenView(int n) const;
    wk::View LockscreenRow(const shared::CalcHistoryLine& line, bool result) const;
    wk::View CircularView(const shared::CalcHistoryLine& line) const;

    // The base font size of n rows filling height h.
    static double FontSize(double h, int n);

  private:
    gfx::Color Theme(const std::string& name) const;

    SimpleEntry entry_;
    wk::Environment env_;
};

}  // namespace widgets
