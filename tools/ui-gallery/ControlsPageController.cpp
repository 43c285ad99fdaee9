/*
 * Builds one calculator screen from the app's controls. LoadView first makes and configures a
 * private layout, then creates the keypads and fills them from tables of keys, adds the switches,
 * display and grips, and applies the layout last. Colours follow in ViewDidAppear, once the whole
 * view tree exists, and again when the light or dark style changes. The constructor registers the
 * page as the shared main screen, so that is in place before LoadView makes the first control.
 */
#include "tools/ui-gallery/ControlsPageController.h"

#include <vector>

#include "app/controls/AppHaptics.h"
#include "app/controls/CalcButton.h"
#include "app/controls/CalcSwitch.h"
#include "app/controls/DisplayView.h"
#include "app/controls/DoubleLineControl.h"
#include "app/controls/MemorizableLabel.h"
#include "app/controls/RootView.h"
#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace {

using controls::CalcButton;

// One row of a keypad table. A key shows either its title or its symbol, and the other string is
// empty. The pointers refer to string literals, so entries can be copied freely and own nothing.
struct KeyEntry {
    const char* title;
    const char* symbol;  // asset symbol, or ""
    // Handed to CalcButton, and also the last part of the key's accessibility identifier, so it
    // has to be unique within a keypad for a lookup to find the right key.
    const char* op;
    // Zero-based cell, with rows counted from the bottom: in the basic keypad "0" is at row 0 and
    // "AC" at row 4.
    int column, row;
    bool hl;
};

}  // namespace

ControlsPageController::ControlsPageController() {
    SetShared(this);
}

// Adds a keypad at a fixed frame and has it build its grid between four edge guides. Key
// identifiers begin with the pad's own identifier, and the search for "BASE _5" in ViewDidAppear
// relies on that being the name passed here.
std::shared_ptr<controls::KeyboardView> ControlsPageController::AddKeypad(ui::View& root,
                                                                          const gfx::Rect& frame,
                                                                          int columns, int rows,
                                                                          const std::string& name) {
    auto pad = ui::View::Make<controls::KeyboardView>();
    pad->SetFrame(frame);
    root.AddSubview(pad);
    // The grid fills the keypad: zero-thickness guides along its edges are its neighbours.
    auto edge = [&] {
        auto g = std::make_shared<ui::LayoutGuide>();
        pad->AddLayoutGuide(g);
        return g;
    };
    auto top = edge(), trailing = edge(), bottom = edge(), leading = edge();
    // Each guide is pinned on one axis only: top and bottom get a vertical position and no height,
    // the sides a horizontal position and no width. That is all a neighbour of the grid needs.
    ui::LayoutConstraint::Activate({
        top->TopAnchor().ConstraintEqualTo(pad->TopAnchor()),
        top->HeightAnchor().ConstraintEqualToConstant(0),
        bottom->BottomAnchor().ConstraintEqualTo(pad->BottomAnchor()),
        bottom->HeightAnchor().ConstraintEqualToConstant(0),
        leading->LeadingAnchor().ConstraintEqualTo(pad->LeadingAnchor()),
        leading->WidthAnchor().ConstraintEqualToConstant(0),
        trailing->TrailingAnchor().ConstraintEqualTo(pad->TrailingAnchor()),
        trailing->WidthAnchor().ConstraintEqualToConstant(0),
    });
    pad->MakeGrid(*top, *trailing, *bottom, *leading, columns, rows, name);
    return pad;
}

void ControlsPageController::LoadView() {
    auto root = ui::View::Make<controls::RootView>();
    SetView(root);
    // Has to come before Target() is dereferenced and before the first keypad is made. A second
    // emplace would destroy the earlier machine and start an empty one.
    layout_.emplace();
    auto& target = *layout::Layout::Target();
    // These properties are set ahead of ActivateBase and Apply at the end, so the layout is
    // applied with them in place.
    target.Set(layout::LProp::kSize, "ipad");
    target.Set(layout::LProp::kVarCalc, "withScience");
    target.Set(layout::LProp::kVarTape, "above");
    target.Set(layout::LProp::kScribblePad, "closed");
    controls::SelectTheme("default");
    haptics_.Setup();

    // All key rows are 112 high: 560 / 5 for the two large keypads and the single row of "EX".
    // "EX" ends at 420 + 112 = 532, where "BASE" starts, so the two read as one block.
    auto sci = AddKeypad(*root, {24, 420, 470, 560}, 5, 5, "SCI");
    auto ex = AddKeypad(*root, {530, 420, 470, 112}, 4, 1, "EX");
    auto base = AddKeypad(*root, {530, 532, 470, 560}, 4, 5, "BASE");
    // The scientific keypad's bottom-left cell holds the angle-mode switch on the main screen.
    const std::vector<KeyEntry> sciKeys = {
        {"(", "", "(", 0, 4, false},
        {")", "", ")", 1, 4, false},
        {"x²", "", "x^2", 2, 4, false},
        {"xʸ", "", "x^y", 3, 4, false},
        {"", "inverse", "1/x", 4, 4, false},
        {"sin", "", "sin", 0, 3, false},
        {"cos", "", "cos", 1, 3, false},
        {"tan", "", "tan", 2, 3, false},
        {"", "x.squareroot", "sqrt", 3, 3, false},
        {"", "cuberoot", "cbrt", 4, 3, false},
        {"ln", "", "ln", 0, 2, false},
        {"log", "", "log", 1, 2, false},
        {"eˣ", "", "e^x", 2, 2, false},
        {"", "yroot", "yroot", 3, 2, false},
        {"x!", "", "x!", 4, 2, false},
        {"π", "", "pi", 0, 1, false},
        {"e", "", "e", 1, 1, false},
        {"EE", "", "EE", 2, 1, false},
        {"%", "", "%", 3, 1, false},
        {"Rand", "", "rand", 4, 1, false},
        {"mc", "", "mc", 1, 0, false},
        {"m+", "", "m+", 2, 0, false},
        {"m−", "", "m-", 3, 0, false},
        {"mr", "", "mr", 4, 0, true},
    };
    const std::vector<KeyEntry> exKeys = {
        {"C", "", "C", 0, 0, false},
        {"", "plus.slash.minus", "+/-", 1, 0, false},
        {"M", "", "mem", 2, 0, false},
        {"", "delete.left", "back", 3, 0, false},
    };
    const std::vector<KeyEntry> baseKeys = {
        {"AC", "", "AC", 0, 4, false},  {"(", "", "(", 1, 4, false},  {")", "", ")", 2, 4, false},
        {"÷", "", "/", 3, 4, false},    {"7", "", "_7", 0, 3, false}, {"8", "", "_8", 1, 3, false},
        {"9", "", "_9", 2, 3, false},   {"×", "", "*", 3, 3, false},  {"4", "", "_4", 0, 2, false},
        {"5", "", "_5", 1, 2, false},   {"6", "", "_6", 2, 2, false}, {"−", "", "-", 3, 2, false},
        {"1", "", "_1", 0, 1, false},   {"2", "", "_2", 1, 1, false}, {"3", "", "_3", 2, 1, false},
        {"+", "", "+", 3, 1, false},    {"0", "", "_0", 0, 0, false}, {".", "", "_.", 1, 0, false},
        {"00", "", "|00", 2, 0, false}, {"=", "", "=", 3, 0, true},
    };
    auto addKeys = [](controls::KeyboardView& pad, const std::vector<KeyEntry>& entries,
                      bool science) {
        for (const KeyEntry& s : entries) {
            // Wrapping op in std::string compares the text; comparing the two char pointers would
            // compare addresses.
            auto key = CalcButton::Make(pad, s.title, std::string(s.op) == "_." ? 1 : 0, s.symbol,
                                        "", s.hl, s.op);
            // The science flag and the grid cell are both set before Setup, so Setup runs on a key
            // that already has them.
            key->isScience = science;
            key->SetAccessibilityIdentifier(pad.AccessibilityIdentifier() + " " + s.op);
            pad.Place(*key, s.column, s.row);
            key->Setup();
        }
    };
    addKeys(*sci, sciKeys, true);
    addKeys(*ex, exKeys, false);
    addKeys(*base, baseKeys, false);

    // The angle switch in the scientific keypad's free cell, on Deg as on the main screen, and a
    // second one on Rad beside the display.
    auto deg = controls::CalcSwitch::Make({"Deg", "Rad"}, {}, false, [](int) {});
    deg->SetAccessibilityIdentifier("SCI degrad");
    sci->AddSubview(deg);
    // Otherwise the switch's frame would be turned into constraints of its own, beside the ones
    // that hold it in its grid cell.
    deg->SetTranslatesAutoresizingMaskIntoConstraints(false);
    sci->Place(*deg, 0, 0);
    auto rad = controls::CalcSwitch::Make({"Deg", "Rad"}, {}, false, [](int) {});
    rad->SetAccessibilityIdentifier("degrad on Rad");
    // This switch stays on a plain frame, between the display, which ends at 240, and the keypads,
    // which start at 420.
    rad->SetFrame({24, 270, 90, 112});
    root->AddSubview(rad);
    // Index 1 is "Rad" in the list of titles above.
    rad->SelectItem(1, false, true);

    // The display with a grouped number and the pending operation's symbol, its grip heading
    // up, and a second grip heading down below it.
    auto display = ui::View::Make<controls::DisplayView>();
    display->SetFrame({24, 60, 976, 180});
    root->AddSubview(display);
    auto number = ui::View::Make<controls::MemorizableLabel>();
    auto equals = ui::View::Make<ui::Label>();
    auto grip = ui::View::Make<controls::DoubleLineControl>();
    // These frames are in the display's coordinates. The grip's centre is 468 + 20 = 488, half of
    // the display's width of 976.
    number->SetFrame({70, 10, 890, 140});
    equals->SetFrame({12, 10, 48, 140});
    grip->SetFrame({468, 166, 40, 8});
    // The casts give the braced list a single element type; three different pointer types would
    // not compile here.
    for (const auto& v :
         {std::static_pointer_cast<ui::View>(number), std::static_pointer_cast<ui::View>(equals),
          std::static_pointer_cast<ui::View>(grip)})
        display->AddSubview(v);
    // The display gets all three parts before Setup runs on them.
    display->DisplayLabel = number;
    display->EqualsLabel = equals;
    display->DoubleLines = grip;
    display->Setup();
    number->SetText("1,234,567.89");
    equals->SetText("+");
    auto down = ui::View::Make<controls::DoubleLineControl>();
    down->SetAccessibilityIdentifier("grip heading down");
    // The centre is 492 + 20 = 512, in line with the display's own grip at 24 + 488.
    down->SetFrame({492, 260, 40, 8});
    root->AddSubview(down);
    down->SetHeadingDown(true);

    // Runs only after every keypad has its keys, so the layout is applied to complete grids.
    layout::Layout::ActivateBase();
    layout::Layout::Apply();
    // The size is given by hand, not read from a window. It matches the frames above: the
    // right-hand keypads end at 1000, leaving the same margin of 24 as on the left.
    root->CurrWndSize = gfx::Size{1024, 1366};
    root->SetNeedsUpdateConstraints();
}

void ControlsPageController::ViewDidAppear(bool) {
    controls::ApplyTheme(*GetView());
    // One pressed key shows the sunk look.
    if (auto five = std::dynamic_pointer_cast<CalcButton>(
            GetView()->FindByAccessibilityIdentifier("BASE _5")))
        five->SetHighlighted(true);
}

void ControlsPageController::TraitCollectionDidChange(const ui::TraitCollection& previous) {
    // Other trait changes, such as a new size class, need no new colours. The loaded check keeps
    // GetView from being used before LoadView has run.
    if (previous.style != Traits().style && IsViewLoaded()) controls::ApplyTheme(*GetView());
}
