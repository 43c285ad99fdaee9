/*
 * Builds the keyboard frame with its three keypads (BASE, EX and SCI) and switches them between
 * the layouts with and without science keys. The keypads are filled from tables: each key is
 * created, placed in the grid, linked to the shared main screen and then set up. BuildFrame stacks
 * the keypads, creates the reveal transitions and passes one callback to both constraint methods,
 * so that positions and visibility change under the same conditions. Once laid out, the "1" key
 * also passes its measurements to the control box through constraints named in Layout.
 */
#include "app/screens/BuilderKeyboard.h"

#include <vector>

#include "app/controls/AppHaptics.h"
#include "app/controls/CalcButton.h"
#include "app/controls/CalcSwitch.h"
#include "app/controls/DistributionView.h"
#include "app/controls/KeyboardView.h"
#include "app/controls/MainScreen.h"
#include "app/controls/SoundManager.h"
#include "app/engine/Calculator.h"
#include "app/layout/Builder.h"
#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/screens/RevealTransition.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {

namespace {

using CC = ConstraintChain;
using controls::CalcButton;

// Rows count from the bottom: row 0 holds "0" and row 4 holds "AC". The operation serves both as
// the command and as the end of the accessibility identifier; an empty one marks a memory key.
struct KeyEntry {
    int column;
    int row;
    const char* title;
    const char* symbol;  // asset symbol, "" for none
    const char* operation;
};

// A keypad with its spacers and grid (Part of every keypad: half-gap margins at the sides and
// the top, none at the bottom).
std::shared_ptr<controls::KeyboardView> MakeKeypad(int columns, int rows, const char* name) {
    auto pad = ui::View::Make<controls::KeyboardView>();
    pad->SetTranslatesAutoresizingMaskIntoConstraints(false);
    pad->SetBackgroundColor(ui::Color::Clear());
    auto leading = Builder::VSpacer(*pad);
    Layout::AddEtalonedGuide(leading, EtalonedGuide::Dimension::kWidth, 0.5);
    auto trailing = Builder::VSpacer(*pad);
    Layout::AddEtalonedGuide(trailing, EtalonedGuide::Dimension::kWidth, 0.5);
    auto top = Builder::HSpacer(*pad);
    Layout::AddEtalonedGuide(top, EtalonedGuide::Dimension::kHeight, 0.5);
    auto bottom = Builder::HSpacer(*pad);
    CC(bottom->HeightAnchor().ConstraintEqualToConstant(0)).Always();
    CC(leading->LeadingAnchor().ConstraintEqualTo(pad->LeadingAnchor())).Always();
    CC(trailing->TrailingAnchor().ConstraintEqualTo(pad->TrailingAnchor())).Always();
    CC(top->TopAnchor().ConstraintEqualTo(pad->TopAnchor())).Always();
    CC(bottom->BottomAnchor().ConstraintEqualTo(pad->BottomAnchor())).Always();
    // The grid is built on these four guides, so they have to be pinned to the pad beforehand. The
    // pad must also have its grid before any key can be placed.
    pad->MakeGrid(*top, *trailing, *bottom, *leading, columns, rows, name);
    return pad;
}

// Calculator keys run their operation on the main screen when the touch ends inside.
void TargetOperation(CalcButton& key) {
    // The screen is looked up at each touch, so keys can be built before one exists and do nothing
    // without it. The cast holds because the handler is only added to a CalcButton.
    key.AddAction(ui::kTouchUpInside, [](ui::Control& sender) {
        if (auto* screen = controls::MainScreen::Shared())
            screen->PerformButtonOperation(static_cast<CalcButton&>(sender));
    });
}

// Memory keys open the memory panel at themselves, on the primary action.
void TargetMemory(CalcButton& key) {
    key.manualButtonRelease = true;
    key.AddAction(ui::kPrimaryActionTriggered, [](ui::Control& sender) {
        if (auto* screen = controls::MainScreen::Shared())
            screen->ShowMemoryPopover(sender.SharedFromThis());
    });
}

// The identifier joins pad and operation, so "7" on BASE becomes "key.base._7". The pad name keeps
// keys apart that run the same operation, such as "(" on EX and SCI. Memory keys have an empty
// operation and would end in a bare dot, so their callers set another identifier.
std::shared_ptr<CalcButton> MakeKey(controls::KeyboardView& pad, const char* padName,
                                    const KeyEntry& k, int decimalMode = 0) {
    auto key = CalcButton::Make(pad, k.title, decimalMode, k.symbol, "", false, k.operation);
    key->SetAccessibilityIdentifier(std::string("key.") + padName + "." + k.operation);
    return key;
}

}  // namespace

std::shared_ptr<controls::KeyboardView> BuilderKeyboard::BuildBase() {
    auto pad = MakeKeypad(4, 5, "BASE Kbd");
    Layout::SetView(ViewRef::kBaseKeypad, pad);
    std::shared_ptr<CalcButton> back, divide;
    // Column 3 holds only the backspace key here. The rest of that column belongs to the
    // operators, which are built separately below because their rows change with the variant.
    static const KeyEntry kKeys[] = {
        {0, 4, "AC", "", "_C"},     {1, 4, "+/-", "plus.slash.minus", "_+-"},
        {2, 4, "%", "", "percent"}, {3, 4, "\u2190", "delete.left", "_b"},
        {0, 3, "7", "", "_7"},      {1, 3, "8", "", "_8"},
        {2, 3, "9", "", "_9"},      {0, 2, "4", "", "_4"},
        {1, 2, "5", "", "_5"},      {2, 2, "6", "", "_6"},
        {0, 1, "1", "", "_1"},      {1, 1, "2", "", "_2"},
        {2, 1, "3", "", "_3"},      {0, 0, "0", "", "_0"},
        {1, 0, ".", "", "_."},      {2, 0, "=", "", "="},
    };
    for (const KeyEntry& k : kKeys) {
        std::string op = k.operation;
        // Only the decimal point key gets decimal mode 1; the others get 0.
        auto key = MakeKey(*pad, "base", k, op == "_." ? 1 : 0);
        pad->Place(*key, k.column, k.row);
        // Sounds, haptics, highlighting and callbacks are assigned before Setup runs at the end of
        // the loop.
        if (op == "_C") {
            key->soundEvent = controls::SoundManager::SoundEvent::kAc;
            key->hapEvent = controls::AppHaptics::HapticEvent::kFadeout;
        } else if (op == "=") {
            key->isHl = true;
            key->soundEvent = controls::SoundManager::SoundEvent::kEquals;
            key->hapEvent = controls::AppHaptics::HapticEvent::kImportant;
        } else if (op == "_b") {
            Layout::SetView(ViewRef::kBaseBackKey, key);
            // Kept for the reveal transition at the end of this method, which pairs it with the
            // divide key.
            back = key;
        } else if (op == "_1") {
            Layout::SetView(ViewRef::kKeyOne, key);
            // The "1" key reports its size after layout. It sits directly above the bottom row, so
            // its lower edge shows how high that row is.
            key->onLayouted = [](CalcButton& b) { OnKeyOneLayouted(b); };
        }
        TargetOperation(*key);
        key->Setup();
    }

    // The operator column: rows depend on the keypad variant.
    struct Operator {
        const char* title;
        const char* operation;
        int rowNoScience;
        int rowWithScience;
    };
    // Without science keys the three operators take rows 4, 3 and 2, and plus spans rows 1 and 0.
    // With science keys each moves down one row and plus shrinks to row 0, which frees the top
    // cell for backspace.
    static const Operator kOperators[] = {
        {"\u00F7", "div", 4, 3}, {"\u00D7", "times", 3, 2}, {"\u2212", "minus", 2, 1}};
    const LG noScience = Builder::When({{LProp::kVarCalc, "noScience"}});
    const LG withScience = Builder::When({{LProp::kVarCalc, "withScience"}});
    // Separator guides outnumber the cells by one: row r lies between rows[r] below it and rows[r
    // + 1] above it, and column c between cols[c] and cols[c + 1]. Five rows therefore use indices
    // 0 to 5, and four columns 0 to 4.
    auto& rows = pad->Distr->rowsepGuides;
    auto& cols = pad->Distr->colsepGuides;
    for (const Operator& o : kOperators) {
        auto key = CalcButton::Make(*pad, o.title, 0, "", "", true, o.operation);
        key->SetAccessibilityIdentifier(std::string("key.base.") + o.operation);
        key->PlaceInColumn(3);
        // Row 4 without science keys is the backspace key's cell, so the operator found there is
        // the one that covers it.
        if (o.rowNoScience == 4) divide = key;
        for (auto [cond, row] :
             {std::pair{noScience, o.rowNoScience}, std::pair{withScience, o.rowWithScience}}) {
            // Both vertical positions are registered, each under its own condition. For divide
            // this means between rows[4] and rows[5] without science keys, and between rows[3] and
            // rows[4] with them. The column is the same in both, so PlaceInColumn sets it once.
            CC(key->TopAnchor().ConstraintEqualTo(rows[row + 1]->BottomAnchor())).In(cond);
            CC(key->BottomAnchor().ConstraintEqualTo(rows[row]->TopAnchor())).In(cond);
        }
        TargetOperation(*key);
        key->Setup();
    }
    auto plus = CalcButton::Make(*pad, "+", 0, "", "", true, "plus");
    plus->SetAccessibilityIdentifier("key.base.plus");
    CC(plus->LeadingAnchor().ConstraintEqualTo(cols[3]->TrailingAnchor())).Always();
    CC(plus->TrailingAnchor().ConstraintEqualTo(cols[4]->LeadingAnchor())).Always();
    CC(plus->BottomAnchor().ConstraintEqualTo(rows[0]->TopAnchor())).Always();
    // Only the top edge differs between the variants: rows[2] makes the key two rows high, rows[1]
    // makes it one. Place isn't used because it puts a key in a single cell.
    CC(plus->TopAnchor().ConstraintEqualTo(rows[2]->BottomAnchor())).In(noScience);
    CC(plus->TopAnchor().ConstraintEqualTo(rows[1]->BottomAnchor())).In(withScience);
    TargetOperation(*plus);
    plus->Setup();

    // The backspace key shares its cell with "÷" without the scientific keys: "÷" uncovers it
    // from the cell's top as it moves down a row, and covers it again as it comes back.
    auto backShow = RevealTransition::Make(back, divide, [](const gfx::Rect&, const gfx::Rect& d) {
        // An empty rectangle along the divide key's top edge, with the key's full width. For a
        // divide key at (300, 10) measuring 70 by 60 it is (300, 10, 70, 0), so backspace grows
        // downward from that line.
        return gfx::Rect{d.MinX(), d.MinY(), d.Width(), 0};
    });
    // On a change one condition turns off and the other on, and both handlers then ask for the
    // same result: turning science on gives Show(true) from each. The order in which they run
    // doesn't matter.
    Layout::AddHandler(noScience, [backShow](bool active) { backShow->Show(!active); });
    Layout::AddHandler(withScience, [backShow](bool active) { backShow->Show(active); });
    return pad;
}

std::shared_ptr<controls::KeyboardView> BuilderKeyboard::BuildEx() {
    auto pad = MakeKeypad(4, 1, "EX Kbd");
    static const KeyEntry kKeys[] = {{0, 0, "M", "", ""},
                                     {1, 0, "(", "", "("},
                                     {2, 0, ")", "", ")"},
                                     {3, 0, "\u2190", "delete.left", "_b"}};
    for (const KeyEntry& k : kKeys) {
        auto key = MakeKey(*pad, "ex", k);
        pad->Place(*key, k.column, k.row);
        // The memory key is recognised by its column here, so it has to stay in column 0 of the
        // table. It opens a panel instead of running an operation.
        if (k.column == 0) {
            key->SetAccessibilityIdentifier("key.ex.M");
            Layout::SetView(ViewRef::kExMemoryKey, key);
            TargetMemory(*key);
        } else {
            if (k.column == 3) Layout::SetView(ViewRef::kExBackKey, key);
            TargetOperation(*key);
        }
        key->Setup();
    }
    return pad;
}

std::shared_ptr<controls::KeyboardView> BuilderKeyboard::BuildSci() {
    auto pad = MakeKeypad(5, 5, "SCI Kbd");
    // Cell (0, 0) is missing on purpose: the 24 keys leave it free for the angle switch placed
    // after the loop.
    static const KeyEntry kKeys[] = {
        {0, 4, "M", "", ""},
        {1, 4, "EE", "", "EE"},
        {2, 4, "1/x", "inverse", "inv"},
        {3, 4, "(", "", "("},
        {4, 4, ")", "", ")"},
        {0, 3, "x!", "", "factorial"},
        {1, 3, "x\u00B2", "", "sqr"},
        {2, 3, "x\u00B3", "", "pow3"},
        {3, 3, "x\u02B8", "", "power"},
        {4, 3, "e\u02E3", "", "epowx"},
        {0, 2, "log", "", "log10"},
        {1, 2, "\u221Ax", "x.squareroot", "sqrt"},
        {2, 2, "\u221Bx", "cuberoot", "root3"},
        {3, 2, "\u02B8\u221Ax", "yroot", "root"},
        {4, 2, "e", "", "e"},
        {0, 1, "ln", "", "ln"},
        {1, 1, "sin", "", "sin"},
        {2, 1, "cos", "", "cos"},
        {3, 1, "tan", "", "tan"},
        {4, 1, "\u03C0", "", "pi"},
        {1, 0, "asin", "", "arcsin"},
        {2, 0, "acos", "", "arccos"},
        {3, 0, "atan", "", "arctan"},
        {4, 0, "Rand", "", "rand"},
    };
    for (const KeyEntry& k : kKeys) {
        auto key = MakeKey(*pad, "sci", k);
        pad->Place(*key, k.column, k.row);
        // Set on each key of this pad, memory included, before Setup runs.
        key->isScience = true;
        if (std::string(k.operation).empty()) {
            key->SetAccessibilityIdentifier("key.sci.M");
            Layout::SetView(ViewRef::kSciMemoryKey, key);
            TargetMemory(*key);
        } else {
            TargetOperation(*key);
        }
        key->Setup();
    }
    // The order of the labels is a contract with OnAngleSwitchTapped, which reads index 0 as
    // degrees and any other index as radians.
    auto angle = controls::CalcSwitch::Make({"Deg", "Rad"}, {}, false,
                                            [](int index) { OnAngleSwitchTapped(index); });
    angle->SetAccessibilityIdentifier("key.sci.degrad");
    // Keys receive their pad when they are made, but the switch doesn't, so it has to be added by
    // hand before it can be placed in the grid.
    pad->AddSubview(angle);
    angle->SetTranslatesAutoresizingMaskIntoConstraints(false);
    pad->Place(*angle, 0, 0);
    Layout::SetView(ViewRef::kDegRadSwitch, angle);
    return pad;
}

std::shared_ptr<ui::View> BuilderKeyboard::BuildFrame() {
    auto frame = ui::View::Make<ui::View>();
    frame->SetTranslatesAutoresizingMaskIntoConstraints(false);
    frame->SetAccessibilityIdentifier("Keyboard frame");
    frame->SetBackgroundColor(ui::Color::Clear());
    Layout::SetView(ViewRef::kKeyboardFrame, frame);
    auto base = BuildBase();
    auto ex = BuildEx();
    auto sci = BuildSci();
    frame->AddSubview(base);
    frame->AddSubview(ex);
    frame->AddSubview(sci);
    // Sending EX back first and SCI second leaves the order SCI, EX, BASE from back to front. BASE
    // must stay in front, because its moving edges are what appears to cover and uncover the other
    // two.
    frame->SendSubviewToBack(ex.get());
    frame->SendSubviewToBack(sci.get());
    // BASE keeps its bottom right corner in every variant. Its leading and top edges belong to the
    // two constraint methods, and moving them makes room for the other keypads.
    CC(base->BottomAnchor().ConstraintEqualTo(frame->BottomAnchor())).Always();
    CC(base->TrailingAnchor().ConstraintEqualTo(frame->TrailingAnchor())).Always();
    CC(ex->TopAnchor().ConstraintEqualTo(frame->TopAnchor())).Always();
    CC(ex->LeadingAnchor().ConstraintEqualTo(frame->LeadingAnchor())).Always();
    CC(ex->TrailingAnchor().ConstraintEqualTo(frame->TrailingAnchor())).Always();
    CC(sci->TopAnchor().ConstraintEqualTo(frame->TopAnchor())).Always();
    CC(sci->LeadingAnchor().ConstraintEqualTo(frame->LeadingAnchor())).Always();
    // BASE's edges uncover and cover the keypads that come and go: EX from the frame's top edge
    // above BASE as BASE is without it, SCI from BASE's edge that faces it, the leading one beside
    // BASE, the top one above it (BASE meets the frame's trailing and bottom edges).
    auto exShow = RevealTransition::Make(ex, base, [](const gfx::Rect&, const gfx::Rect& b) {
        // EX starts as a line of no height at the frame's top, with BASE's horizontal position and
        // width.
        return gfx::Rect{b.MinX(), 0, b.Width(), 0};
    });
    auto sciShow =
        RevealTransition::Make(sci, base, [](const gfx::Rect& shown, const gfx::Rect& b) {
            // BASE begins at half the frame's width when SCI is beside it and at 0 when SCI is
            // above it; the threshold of 0.5 absorbs rounding. If BASE alone covers (0, 40, 375,
            // 280), SCI opens from (0, 0, 0, 320) when beside it and from (0, 40, 375, 0) when
            // above it.
            const bool beside = shown.MinX() > 0.5;
            return beside ? gfx::Rect{b.MinX(), 0, 0, b.MaxY()}
                          : gfx::Rect{0, b.MinY(), b.MaxX(), 0};
        });
    // EX and SCI are never requested together: each call shows one and hides the other. The lambda
    // holds the transitions by shared pointer, so the handlers that copy it keep them alive.
    auto showScience = [exShow, sciShow](bool science) {
        exShow->Show(!science);
        sciShow->Show(science);
    };
    ConstrainNoScience(*base, *sci, *ex, *frame, showScience);
    ConstrainWithScience(*base, *sci, *ex, *frame, showScience);
    return frame;
}

// EX lies across the top and BASE fills everything below it. SCI is hidden but still gets its
// remaining edges, so it has a defined frame to be revealed from.
void BuilderKeyboard::ConstrainNoScience(ui::View& base, ui::View& sci, ui::View& ex,
                                         ui::View& frame, const ShowScience& showScience) {
    Builder::When({{LProp::kVarCalc, "noScience"}}).Scope([&] {
        Layout::AddInScope(base.LeadingAnchor().ConstraintEqualTo(frame.LeadingAnchor()));
        Layout::AddInScope(base.TopAnchor().ConstraintEqualTo(ex.BottomAnchor()));
        Layout::AddInScope(sci.BottomAnchor().ConstraintEqualTo(frame.BottomAnchor()));
        Layout::AddInScope(sci.TrailingAnchor().ConstraintEqualTo(frame.TrailingAnchor()));
        Builder::When({{LProp::kVarTape, "above"}, {LProp::kVarTape, "window"}}).Scope([&] {
            // Only the phone ratio depends on the tape. In a frame 508 high EX gets 66 with the
            // tape above or in a window, and 80 with the tape aside.
            SetExHeight(ex, frame, 16.5 / 127);
        });
        Builder::When({{LProp::kVarTape, "aside"}}).Scope([&] {
            SetExHeight(ex, frame, 20.0 / 127);
        });
        // The callback expects whether science keys are shown, the opposite of this scope's
        // condition, hence the negation.
        Layout::AddHandlerInScope([showScience](bool active) { showScience(!active); });
    });
}

// Has to be called within a tape scope, which keeps the two registrations apart. The tablet ratio
// is the same in both calls: a frame 830 high gives EX 115.
void BuilderKeyboard::SetExHeight(ui::View& ex, ui::View& frame, double phoneRatio) {
    CC(ex.HeightAnchor().ConstraintEqualTo(frame.HeightAnchor(), 23.0 / 166, 0))
        .In(Builder::When({{LProp::kVarCalc, "noScience"}, {LProp::kSize, "ipad"}}));
    CC(ex.HeightAnchor().ConstraintEqualTo(frame.HeightAnchor(), phoneRatio, 0))
        .In(Builder::When({{LProp::kVarCalc, "noScience"}, {LProp::kSize, "iphone"}}));
}

// SCI is placed beside BASE or above it. EX is hidden in both cases but still needs a height: its
// width is that of the frame, so the 2 to 1 ratio gives 345 in a frame 690 wide.
void BuilderKeyboard::ConstrainWithScience(ui::View& base, ui::View& sci, ui::View& ex,
                                           ui::View& frame, const ShowScience& showScience) {
    Builder::When({{LProp::kVarCalc, "withScience"}}).Scope([&] {
        const LG sideBySide = Builder::When({{LProp::kVarTape, "above"},
                                             {LProp::kVarTape, "window"},
                                             {LProp::kScribblePad, "closed"}});
        // Each keypad gets half the width and the full height. A frame 690 by 345, the shape
        // BuilderContainer gives at tablet size with the pad closed, holds two squares of 345.
        Layout::AddAll(sideBySide,
                       {
                           base.LeadingAnchor().ConstraintEqualTo(sci.TrailingAnchor()),
                           base.TopAnchor().ConstraintEqualTo(frame.TopAnchor()),
                           ex.WidthAnchor().ConstraintEqualTo(ex.HeightAnchor(), 2, 0),
                           sci.WidthAnchor().ConstraintEqualTo(frame.WidthAnchor(), 0.5, 0),
                           sci.BottomAnchor().ConstraintEqualTo(frame.BottomAnchor()),
                       });
        // One set of constraints under two conditions: on while either holds.
        std::vector<std::shared_ptr<ui::LayoutConstraint>> stacked = {
            base.LeadingAnchor().ConstraintEqualTo(frame.LeadingAnchor()),
            base.TopAnchor().ConstraintEqualTo(sci.BottomAnchor()),
            ex.WidthAnchor().ConstraintEqualTo(ex.HeightAnchor(), 2, 0),
            sci.TrailingAnchor().ConstraintEqualTo(frame.TrailingAnchor()),
            sci.HeightAnchor().ConstraintEqualTo(frame.HeightAnchor(), 310.0 / 739, 0),
        };
        // Stacked, SCI takes 310 of every 739 units of height and BASE the 429 below it.
        Layout::AddAll(Builder::When({{LProp::kVarTape, "aside"}}), stacked);
        Layout::AddAll(Builder::When({{LProp::kScribblePad, "open"}}), stacked);
        Layout::AddHandlerInScope([showScience](bool active) { showScience(active); });
    });
}

void BuilderKeyboard::OnAngleSwitchTapped(int index) {
    auto* screen = controls::MainScreen::Shared();
    // Without a screen or a calculator the tap has no effect on the calculation.
    if (!screen || !screen->Calc()) return;
    screen->Calc()->ProcessKey(index == 0 ? "deg" : "rad");
}

// Runs after layout of the "1" key, so the control box follows the real key size in each state,
// not a fixed number.
void BuilderKeyboard::OnKeyOneLayouted(CalcButton& key) {
    auto pad = key.Superview();
    if (!pad) return;
    gfx::Rect f = key.Frame();
    // The distance from the key's lower edge to the pad's bottom covers the last row and its gaps:
    // a pad 430 high with the edge at 344 gives 86. The lookup can come back empty, since
    // BuilderContainer builds the keyboard before the control box and registers "cbox_height"
    // later still.
    if (auto c = Layout::Named("cbox_height")) c->SetConstant(pad->Bounds().Height() - f.MaxY());
    // Changes the export button's width, which the other two control box buttons copy.
    if (auto c = Layout::Named("cbox_button_width")) c->SetConstant(f.Width());
}

}  // namespace layout
