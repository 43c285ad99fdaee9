#pragma once

#include <memory>
#include <string>

namespace ui {
class LayoutGuide;
class View;
}  // namespace ui
namespace controls {
class CalcButton;
}

namespace layout {

// The whole main window on the root view: the bottom spacer, the main container, the scribble
// pad's place and the tablet top bar (science toggle, layout menu, settings).
class BuilderMain {
  public:
    static void Build(ui::View& root);
    // The scribble pad (identifier "scribblepad"), registered as ViewRef::kScribblePadView;
    // left empty while the page store is not open.
    static void PlaceScribblePad(ui::View& root, ui::View& container);
    static void BuildTopBar(ui::View& root, ui::LayoutGuide& guide);
    static std::shared_ptr<controls::CalcButton> MakeTopBarButton(ui::View& root,
                                                                  ui::LayoutGuide& guide,
                                                                  const std::string& symbol,
                                                                  const std::string& title);
    static void ToggleScience(controls::CalcButton& toggle);
    static void ShowCalculatorOnly();
    static void ShowSideTape();
    static void ShowScribblePad();
    // A button whose screen is not built yet: placed and themed, but disabled and drawn faint.
    static void MarkUnavailable(controls::CalcButton& button);
    static constexpr double kUnavailableAlpha = 0.35;
};

}  // namespace layout
