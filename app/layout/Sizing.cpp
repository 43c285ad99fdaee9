/*
 * Computes the sizes and fonts of the screen from named rules. Recompute drives it: UpdateSize
 * stores the window and derives the reference length, the key fonts are then made by evaluating
 * rules against those two values, and the etaloned guides and observers follow. The rule table is
 * built once and shared by all machines, while the measurements and fonts live in the current
 * LayoutMachine. Rules read the layout states when they are evaluated, so the same rule can give
 * another value after a switch even if the window is unchanged.
 */
#include "app/layout/Sizing.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/SRCustom.h"
#include "app/layout/SRLayoutMultipliers.h"
#include "app/layout/SRMultiplier.h"
#include "app/layout/SROtherSize.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace layout {
namespace {

using P = LProp;

// A condition with exactly these values: the rules are also read inside builder scopes, whose
// rules must not leak into them.
LG When(std::initializer_list<std::pair<P, const char*>> values) {
    LG c = LG::Create(true);
    for (const auto& [p, v] : values) c.Add(p, v);
    return c;
}

// Asks the target state, which can be ahead of what is on screen until Layout::Apply makes the two
// equal.
bool Holds(const LG& c) {
    return Layout::Matches(c, false);
}

// Asks the applied state, the one whose constraint groups are switched on.
bool HoldsApplied(const LG& c) {
    return Layout::Matches(c, true);
}

float BasicFont(gfx::Size window, double referenceLength) {
    const double w = window.width, h = window.height;
    // The phone font scales with the shorter side: 26 on a 375 by 667 window with a plain keypad
    // and the tape above, 22 with the science keypad.
    if (HoldsApplied(When({{P::kSize, "iphone"}}))) {
        float n = 26;
        if (Holds(When({{P::kVarTape, "aside"}})) || Holds(When({{P::kVarCalc, "withScience"}}))) {
            n = 22;
        }
        // Tested last, so with "noScience" it replaces whichever number was chosen above.
        if (Layout::CompactNotch() && Holds(When({{P::kVarCalc, "noScience"}}))) n = 25;
        return n / 375.0f * static_cast<float>(std::min(w, h));
    }
    float r = static_cast<float>(referenceLength);
    // The font is sized from half the reference length when the side tape or the stacked science
    // layout applies: 690 becomes 345.
    if (Holds(When({{P::kVarTape, "aside"}}))) {
        r = r * 0.5f;
    } else {
        LG stackedScience = When({{P::kVarCalc, "withScience"}, {P::kScribblePad, "closed"}});
        stackedScience.AddAll(P::kVarTape, {"above", "window"});
        if (HoldsApplied(stackedScience)) r = r * 0.5f;
    }
    float a;
    if (HoldsApplied(When({{P::kVarTape, "aside"}, {P::kVarCalc, "withScience"}}))) {
        a = std::min(r * 739.0f / 345.0f, static_cast<float>(h * 617.0 / 730.0)) * 0.8614458f *
            0.8452055f;
    } else {
        a = static_cast<float>(h) * 0.8614458f * 0.058715597f;
    }
    // The smaller of a height-based and a width-based size wins. At 438 pt reference length and
    // 768 pt height, with nothing halved, they are about 38.8 and 32, so the font is 32.
    return std::min(a, r * 0.07305936f);
}

float DegRadFont(gfx::Size window, double referenceLength) {
    // Phone size skips the basic font and scales the shorter side directly: 375 gives 12.
    // Otherwise a basic font of 32 gives about 14.8.
    if (HoldsApplied(When({{P::kSize, "iphone"}}))) {
        return static_cast<float>(std::min(window.width, window.height)) * 0.032f;
    }
    return BasicFont(window, referenceLength) * 0.46153846f;
}

using Rules = std::map<std::string, std::unique_ptr<SizingRule>>;

Rules MakeRules() {
    Rules rules;
    rules["BasicFont"] = std::make_unique<SRCustom>(BasicFont);
    // Evaluates BasicFont anew, so the ratio holds in every layout: 32 gives about 19.7.
    rules["ScienceFont"] = std::make_unique<SROtherSize>("BasicFont", 0.61538464f);
    rules["TapeFont"] = std::make_unique<SRCustom>(BasicFont);
    rules["DegRadFont"] = std::make_unique<SRCustom>(DegRadFont);
    rules["DisplayFont"] = std::make_unique<SRCustom>([](gfx::Size, double) { return 30.0f; });
    rules["CalcBottomOffsetBase"] = std::make_unique<SRMultiplier>(0.0f);
    rules["TapeItemViewSpacing"] = std::make_unique<SRCustom>(
        [](gfx::Size, double l) { return static_cast<float>(l) * 0.010666667f; });
    rules["TapeItemViewBottomSpace"] = std::make_unique<SRLayoutMultipliers>(
        std::vector<std::pair<LG, float>>{
            {When({{P::kSize, "iphone"}, {P::kVarCalc, "withScience"}}), 0.0053333333f},
            {When({{P::kSize, "ipad"}, {P::kVarCalc, "withScience"}}), 0.0053333333f}},
        0.0053333333f);
    rules["CopyMemPopupSize"] = std::make_unique<SRMultiplier>(0.48f);
    // The two conditions differ in size class, so their order does not matter. Without the science
    // keypad the default applies: 375 gives 18, against 10 for the science keypad at phone size.
    rules["MemoryPopupSizeChar"] = std::make_unique<SRLayoutMultipliers>(
        std::vector<std::pair<LG, float>>{
            {When({{P::kSize, "ipad"}, {P::kVarCalc, "withScience"}}), 0.021333333f},
            {When({{P::kSize, "iphone"}, {P::kVarCalc, "withScience"}}), 0.026666667f}},
        0.048f);
    rules["DegRadLabelOffset"] = std::make_unique<SRMultiplier>(0.008f);
    return rules;
}

// Built on first use and constant afterwards, so the pointers Rule returns stay valid as long as
// the table does.
const Rules& TheRules() {
    static const Rules rules = MakeRules();
    return rules;
}

LayoutMachine::Sizes& S() {
    return LayoutMachine::Current().sizes;
}

gfx::Font KeyFont(const std::string& rule) {
    return Sizing::WithAlternates(gfx::Font::System(Sizing::Get(rule), gfx::Font::Weight::kMedium));
}

}  // namespace

const SizingRule* Sizing::Rule(const std::string& name) {
    const Rules& rules = TheRules();
    auto it = rules.find(name);
    return it == rules.end() ? nullptr : it->second.get();
}

float Sizing::Get(const std::string& name) {
    const SizingRule* rule = Rule(name);
    // An unknown name ends the process here, whereas SROtherSize calls Rule directly and falls
    // back to 1.
    if (!rule) {
        core::Log::Warning("layout: no size rule named \"" + name + "\"");
        std::abort();
    }
    return rule->Value(S().currentSize, S().referenceLength);
}

void Sizing::UpdateSize(gfx::Size window) {
    const double w = window.width;
    double width;
    if (HoldsApplied(When(
            {{P::kVarCalc, "noScience"}, {P::kPosTape, "above"}, {P::kScribblePad, "closed"}}))) {
        // The cap is reached at a 516 pt window; a narrower one keeps the ratio, so 258 gives 219.
        width = std::min(w * 438 / 516, 438.0);
    } else {
        // A 768 pt window gives 690, and the cap of 920 is reached at 1024.
        width = std::min(w * 690 / 768, 920.0);
    }
    // An open pad halves the container, so 690 becomes 345.
    if (HoldsApplied(When({{P::kScribblePad, "open"}}))) width = width * 0.5;
    if (auto c = Layout::Named("maincont_width")) c->SetConstant(width);
    // Comes after the constraint is set: at phone size the reference length is the full window
    // width, while the container keeps the width computed above.
    if (Holds(When({{P::kSize, "iphone"}}))) width = w;
    S().currentSize = window;
    S().referenceLength = width;
}

void Sizing::Recompute(gfx::Size window) {
    // Must be first, since every rule read through KeyFont uses the window and reference length
    // stored here.
    UpdateSize(window);
    LayoutMachine::Sizes& s = S();
    // Any keypad value other than "noScience", even an empty one, gives 24.
    s.displayLimit = Layout::Target()->Get(P::kVarCalc) == "noScience" ? 12 : 24;
    s.basic = KeyFont("BasicFont");
    s.science = KeyFont("ScienceFont");
    s.tape = KeyFont("TapeFont");
    // The pressed fonts are scaled from the fonts just made, so they have to follow them.
    s.basicPressed = s.basic->WithSize(s.basic->PointSize() * SmallFontFactor());
    s.sciencePressed = s.science.WithSize(s.science.PointSize() * SmallFontFactor());
    Layout::UpdateEtalonedGuides(s.referenceLength);
    // Posted last, so that observers reading sizes, fonts or guides find the new values.
    core::NotificationCenter::Default().Post("DisplaySizeChanged");
}

gfx::Size Sizing::CurrentSize() {
    return S().currentSize;
}

double Sizing::ReferenceLength() {
    return S().referenceLength;
}

int Sizing::DisplayLimit() {
    return S().displayLimit;
}

const gfx::Font& Sizing::FontBasic() {
    LayoutMachine::Sizes& s = S();
    // Before the first Recompute this uses the machine's initial 100 by 100 size and reference
    // length 100; Recompute then replaces the font.
    if (!s.basic) s.basic = KeyFont("BasicFont");
    return *s.basic;
}

const gfx::Font& Sizing::FontBasicPressed() {
    return S().basicPressed;
}

const gfx::Font& Sizing::FontScience() {
    return S().science;
}

const gfx::Font& Sizing::FontSciencePressed() {
    return S().sciencePressed;
}

const gfx::Font& Sizing::FontTape() {
    return S().tape;
}

gfx::Font Sizing::WithAlternates(const gfx::Font& font) {
    return font.WithFeatures({"ss01", "ss02", "case"});
}

}  // namespace layout
