#include "app/controls/DisplayView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/controls/ControlGestures.h"
#include "app/controls/MainScreen.h"
#include "app/controls/ThemeColor.h"
#include "app/engine/Calculator.h"
#include "app/engine/Operations.h"
#include "app/engine/ParseNumberText.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Pasteboard.h"
#include "platform/number/NumberLocale.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Control.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace controls {

namespace {

// Text copied from a terminal line or a spreadsheet cell ends with a line break.
std::string TrimBlanks(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

void DisplayView::Setup() {
    auto label = DisplayLabel.lock();
    auto equals = EqualsLabel.lock();
    if (label) {
        label->RetrieveNumberCallback = core::BindWeak(*this, &DisplayView::RetrieveNumber);
        label->PasteHandler = core::BindWeak(*this, &DisplayView::OnPasteText);
    }
    SetClipsToBounds(true);
    SetBackgroundColor(ui::Color::Clear());

    if (label) {
        label->SetBackgroundColor(ui::Color::Clear());
        label->SetText("");
        label->SetFont(layout::Sizing::WithAlternates(
            gfx::Font::System(layout::Sizing::Get("DisplayFont"), gfx::Font::Weight::kMedium)));
        label->SetAlignment(ui::TextAlignment::kRight);
        label->SetAdjustsFontSizeToFitWidth(true);
        label->SetBaselineAdjustment(ui::Label::BaselineAdjustment::kAlignCenters);
        label->SetMinimumScaleFactor(0.4);
        label->SetLineBreakMode(ui::LineBreakMode::kTruncateMiddle);
        label->SetNumberOfLines(1);
    }
    if (equals) {
        equals->SetBackgroundColor(ui::Color::Clear());
        equals->SetText("");
        equals->SetFont(layout::Sizing::FontBasic());
        equals->SetAlignment(ui::TextAlignment::kLeft);
        equals->SetBaselineAdjustment(ui::Label::BaselineAdjustment::kAlignCenters);
    }

    if (label) {
        label->SetUserInteractionEnabled(true);
        auto twoTaps = std::make_shared<ui::TapGestureRecognizer>(
            core::BindWeak(*label, &MemorizableLabel::OnDoMemorize));
        twoTaps->SetNumberOfTapsRequired(2);
        label->AddGestureRecognizer(twoTaps);
        label->AddGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(
            core::BindWeak(*label, &MemorizableLabel::OnDoMenu)));
        // On the label, not on this view: the display pan, which the program adds to this view,
        // waits for this swipe to fail.
        if (MainScreen* screen = MainScreen::Shared()) {
            if (auto gestures = screen->ControlGesturesManager()) {
                label->AddGestureRecognizer(gestures->MakeBackspaceGesture(
                    core::BindWeak(*this, &DisplayView::SwipeHandler)));
            }
        }
    }

    sizeChanged_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(*this,
                       [](DisplayView& self, const core::Notification&) { self.ApplyFontSize(); }));
}

void DisplayView::ApplyFontSize() {
    if (auto equals = EqualsLabel.lock())
        equals->SetFont(equals->Font().WithSize(layout::Sizing::Get("BasicFont")));
    SetNeedsLayout();
}

void DisplayView::LayoutSubviews() {
    ui::View::LayoutSubviews();
    // The glyphs may use the label's whole height; long texts then shrink to 40 % before they
    // are cut in the middle.
    auto label = DisplayLabel.lock();
    if (!label) return;
    gfx::Font font = label->Font().WithSize(label->Bounds().Height() + 3);
    // The label reaches past the display's margins, so in a short display that size would put
    // the digits' tops or bottoms outside the band the equals label spans. The label centres
    // its line box (ascent over descent), and every metric grows with the size: the largest
    // size that fits follows.
    auto equals = EqualsLabel.lock();
    if (equals && font.PointSize() > 0) {
        const double size = font.PointSize();
        const double baseline =
            (font.Ascender() - font.Descender()) / 2 / size;    // below the centre
        const double top = baseline - font.CapHeight() / size;  // negative: above the centre
        const double centre = label->Frame().MidY();
        const gfx::Rect band = equals->Frame();
        double fits = size;
        if (top < 0) fits = std::min(fits, (centre - band.Y()) / -top);
        if (baseline > 0) fits = std::min(fits, (band.MaxY() - centre) / baseline);
        if (fits < size) font = font.WithSize(std::max(1.0, std::floor(fits)));
    }
    label->SetFont(font);
    // A new width or font can change how many characters a result may take.
    const int shown = ShownBudget();
    MeasureFitting(*label);
    if (ShownBudget() != shown)
        if (MainScreen* screen = MainScreen::Shared()) screen->RefreshDisplay();
}

int DisplayView::ShownBudget() const {
    MainScreen* screen = MainScreen::Shared();
    engine::Calculator* calc = screen ? screen->Calc() : nullptr;
    const int limit = calc ? calc->Display.DisplayLimit : 0;
    return fitting_ > 0 ? std::min(fitting_, limit) : limit;
}

void DisplayView::MeasureFitting(ui::Label& label) {
    const num::NumberLocale locale = num::NumberLocale::Current();
    FitInputs inputs{label.Bounds().Width(), label.Font(), label.MinimumScaleFactor(),
                     locale.decimal + "|" + locale.grouping};
    if (fitInputs_ == inputs) return;
    fitInputs_ = inputs;
    fitting_ = 0;
    if (inputs.width <= 0 || inputs.font.PointSize() <= 0) return;
    // Measured at the label's own size, whose font is loaded for drawing anyway: without hinted
    // metrics text widths scale with the font, and a tenth of a point is kept for rounding.
    const double scale = inputs.minimumScale > 0 ? inputs.minimumScale : 1;
    const double room = (inputs.width - 0.1) / scale;
    // The widest character a formatted result can hold, measured in one line of them all.
    std::vector<std::string> characters{locale.decimal, locale.grouping, "-", "e"};
    for (char digit = '0'; digit <= '9'; ++digit) characters.emplace_back(1, digit);
    std::string line;
    std::vector<size_t> starts;
    for (const std::string& c : characters) {
        if (c.empty()) continue;
        starts.push_back(line.size());
        line += c;
    }
    starts.push_back(line.size());
    gfx::TextLayout all(gfx::AttributedString(line), inputs.font, gfx::Color::Black());
    std::string widest;
    double widestWidth = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const double w = all.CaretRect(starts[i + 1]).X() - all.CaretRect(starts[i]).X();
        if (w > widestWidth) {
            widestWidth = w;
            widest = line.substr(starts[i], starts[i + 1] - starts[i]);
        }
    }
    if (widestWidth <= 0 || room <= 0) return;
    fitting_ = std::max(1, static_cast<int>(room / widestWidth));
    // A line of them can come out a little wider than the sum: the line decides.
    auto fits = [&](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += widest;
        gfx::TextLayout layout(gfx::AttributedString(text), inputs.font, gfx::Color::Black());
        return layout.GetSize().width <= room;
    };
    while (fitting_ > 1 && !fits(fitting_)) --fitting_;
}

num::BigFloat DisplayView::RetrieveNumber() {
    MainScreen* screen = MainScreen::Shared();
    engine::Calculator* calc = screen ? screen->Calc() : nullptr;
    return calc ? calc->Display.CurrentValue() : engine::ErrorNumber();
}

void DisplayView::PasteFromClipboard() {
    auto label = DisplayLabel.lock();
    if (!label || !label->PasteHandler) return;
    label->PasteHandler(core::Pasteboard::General().String().value_or(""));
}

void DisplayView::OnPasteText(const std::string& text) {
    MainScreen* screen = MainScreen::Shared();
    engine::Calculator* calc = screen ? screen->Calc() : nullptr;
    if (!calc) return;
    num::BigFloat number = engine::ParseNumberText(TrimBlanks(text));
    if (number.IsNaN()) {
        auto alert = std::make_shared<ui::AlertController>(
            core::Localization::Tr("Not a Number", "number pasting"),
            core::Localization::Tr("You can paste numbers only.", "number pasting"));
        alert->AddAction(std::make_shared<ui::AlertAction>(
            core::Localization::Tr("OK", "number pasting"), ui::AlertAction::Style::kDefault));
        if (ui::ViewController* controller = screen->GetViewController())
            controller->Present(alert, true);
        return;
    }
    calc->EnterValue(number);
    screen->RefreshDisplay();
}

void DisplayView::SwipeHandler(ui::GestureRecognizer& recognizer) {
    auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&recognizer);
    if (!swipe || recognizer.GetState() != ui::GestureRecognizer::State::kEnded) return;
    if (!(swipe->GetDirection() & ui::SwipeGestureRecognizer::kRight)) return;
    // A hidden key still performs its actions: its sound, haptic and current operation.
    if (auto key = layout::Layout::View<ui::Control>(layout::ViewRef::kExBackKey))
        key->SendActions(ui::kTouchUpInside);
}

void DisplayView::ShowLastOp(const engine::CalcHistory::LastOpItem& entry) {
    auto equals = EqualsLabel.lock();
    if (!equals) return;
    const gfx::Rect frame = equals->Frame();
    LastOpText = entry.OpKey.empty() ? std::string() : engine::Operations::Symbol(entry.OpKey);
    ui::Animator::Animate(
        0.15, 0, ui::AnimationCurve::kEaseIn,
        [&] {
            equals->SetFrame({-50, frame.Y(), frame.Width(), frame.Height()});
        },
        core::BindWeak(*this, [](DisplayView& self, bool finished) {
            auto equals = self.EqualsLabel.lock();
            if (!finished || !equals) return;
            // Read now, so a burst of operations ends on the newest symbol.
            equals->SetText(self.LastOpText);
            self.SetNeedsLayout();
            ui::Animator::Animate(0.15, 0, ui::AnimationCurve::kEaseOut,
                                  [&self] { self.LayoutIfNeeded(); });
        }));
}

void DisplayView::ApplyThemeSelf(const std::string& theme) {
    Themable::ApplyThemeSelf(theme);
    if (auto equals = EqualsLabel.lock()) equals->SetTextColor(ThemeColor("AppTextHl", theme));
    if (auto label = DisplayLabel.lock())
        label->SetTextColor(ThemeColorTranslucent("DisplayText", theme));
    if (auto grip = DoubleLines.lock()) grip->ApplyThemeSelf(theme);
}

}  // namespace controls
