#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class View;
}
namespace controls {
class CalcButton;
class KeyboardView;
}  // namespace controls

namespace layout {

// The keyboard frame and its three keypads: BASE (digits and arithmetic), EX (memory, brackets,
// backspace; shown above BASE in the simple variant) and SCI (the scientific functions and the
// angle switch). Which keypad shows and where the operators sit is registered under layout
// conditions; nothing is decided here.
class BuilderKeyboard {
  public:
    // Not yet in a superview; kept in Layout's keyboard frame reference.
    static std::shared_ptr<ui::View> BuildFrame();
    static std::shared_ptr<controls::KeyboardView> BuildBase();
    static std::shared_ptr<controls::KeyboardView> BuildEx();
    static std::shared_ptr<controls::KeyboardView> BuildSci();
    // Shows SCI (true) or EX (false), uncovered from BASE's edge inside the switch's animation.
    using ShowScience = std::function<void(bool science)>;
    static void ConstrainNoScience(ui::View& base, ui::View& sci, ui::View& ex, ui::View& frame,
                                   const ShowScience& showScience);
    static void ConstrainWithScience(ui::View& base, ui::View& sci, ui::View& ex, ui::View& frame,
                                     const ShowScience& showScience);
    // The EX height rule for tablet and phone size under the open scope.
    static void SetExHeight(ui::View& ex, ui::View& frame, double phoneRatio);
    // The angle switch's callback: "deg" for item 0, "rad" for any other.
    static void OnAngleSwitchTapped(int index);
    // The "1" key sizes the control box: its distance to the keypad's bottom, its width.
    static void OnKeyOneLayouted(controls::CalcButton& key);
};

}  // namespace layout
