#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/widgetkit/TextRun.h"
#include "platform/widgetkit/View.h"

namespace widgets {

// A number as the calculator publishes it ("-1,234.5", "3.2384626e-15", with the locale's
// separators), read back so that a widget can show it in fewer characters by the display's rules:
// rounded to fewer decimals (to nearest, ties away from zero), or in scientific form when the
// integer digits do not fit or a small number's first significant digit would not show. It works
// on the published digits, so it shows no more of them than were published.
class NumberText {
  public:
    // nullopt unless the whole text is one number in that form.
    static std::optional<NumberText> Read(std::string_view text, std::string_view decimal,
                                          std::string_view grouping);
    // The same with the current locale's separators.
    static std::optional<NumberText> Read(std::string_view text);

    // The number in at most `characters` characters (the separators count one each); nullopt
    // when even its shortest scientific form is longer.
    std::optional<std::string> Text(int characters) const;

    // The shorter forms of a text view showing `text` after the `prefix` runs: the number in
    // fewer characters, in `font` and `color`; none when the text is no number.
    static wk::View::ShorterForms ShorterForms(const std::string& text,
                                               std::vector<wk::TextRun> prefix,
                                               const gfx::Font& font, const gfx::Color& color);

  private:
    std::string Positional(int decimals) const;
    // One leading digit, at most `room` characters for the digits and the sign.
    std::optional<std::string> Scientific(int characters, long long room) const;

    bool negative_ = false;
    std::string digits_;   // every digit, integer ones first, without leading zeros ("" for zero)
    long long point_ = 0;  // where the decimal point falls among digits_ (may be outside them)
    std::string minus_ = "-";
    std::string decimal_;
    std::string grouping_;
};

}  // namespace widgets
