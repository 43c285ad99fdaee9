#pragma once

#include <memory>

namespace ui {
class View;
}

namespace layout {

// The main container: the calculator column with the tape, the display, the keyboard frame,
// the control box and the physics view, placed for every layout state.
class BuilderContainer {
  public:
    // Not yet in a superview. `root` is only an anchor: hidden pieces wait below its bottom.
    static std::shared_ptr<ui::View> Build(ui::View& root);
    // Tape above the display.
    static void ConstrainTapeAbove(ui::View& c, ui::View& t, ui::View& d, ui::View& k, ui::View& b);
    // Tape in a side column.
    static void ConstrainTapeAside(ui::View& c, ui::View& t, ui::View& d, ui::View& k, ui::View& b);
};

}  // namespace layout
