#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/layout/SizingRule.h"
#include "platform/render/Font.h"
#include "platform/render/Size.h"

namespace layout {

// The sizes of the main screen that follow the window: the named size rules, the reference
// length, the display's digit budget and five shared fonts. The root view calls Recompute after
// every apply; views observe "DisplaySizeChanged" and read their sizes and fonts again.
// Main thread only.
class Sizing {
  public:
    // The value of a rule of the table. Any other name is a programming error: logged, then abort.
    static float Get(const std::string& name);
    // The rule of that name or null.
    static const SizingRule* Rule(const std::string& name);

    // Main container width and reference length, then digit budget, fonts, etaloned guides and
    // the "DisplaySizeChanged" post, every step every time.
    static void Recompute(gfx::Size window);
    static void UpdateSize(gfx::Size window);

    static gfx::Size CurrentSize();
    static double ReferenceLength();
    static double SmallFontFactor() { return 0.85; }
    static int DisplayLimit();

    static const gfx::Font& FontBasic();
    static const gfx::Font& FontBasicPressed();
    static const gfx::Font& FontScience();
    static const gfx::Font& FontSciencePressed();
    static const gfx::Font& FontTape();

    // The same font with the alternates ss01 and ss02 and case-sensitive forms.
    static gfx::Font WithAlternates(const gfx::Font& font);
};

}  // namespace layout
