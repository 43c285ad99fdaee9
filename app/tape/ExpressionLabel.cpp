/*
 * Prepares a number label for the tape and keeps its font and colours current. Setup does the work
 * and may run again, which a label needs when its Value arrives after the first run. It takes a
 * shared pointer to the label, so it cannot run from a constructor.
 */
#include "app/tape/ExpressionLabel.h"

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/engine/Operations.h"
#include "app/layout/Sizing.h"
#include "platform/core/BindWeak.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace tape {

void ExpressionLabel::Setup() {
    // ExpressionView positions labels by setting their frames, so the frame has to stay in charge.
    SetTranslatesAutoresizingMaskIntoConstraints(true);
    SetFont(layout::Sizing::FontTape());
    SetAdjustsFontSizeToFitWidth(false);
    SetBackgroundColor(ui::Color::Clear());
    SetUserInteractionEnabled(Value.has_value());
    // doubleTap_ stands for both recognizers, which are created together; a label first set up
    // without a Value gets them on a later run.
    if (Value && !doubleTap_) {
        auto self = std::static_pointer_cast<ExpressionLabel>(SharedFromThis());
        auto tap = std::make_shared<ui::TapGestureRecognizer>(core::BindWeak(
            self, [](ExpressionLabel& l, ui::GestureRecognizer& r) { l.OnDoMemorize(r); }));
        tap->SetNumberOfTapsRequired(2);
        doubleTap_ = tap;
        AddGestureRecognizer(doubleTap_);
        longPress_ = std::make_shared<ui::LongPressGestureRecognizer>(core::BindWeak(
            self, [](ExpressionLabel& l, ui::GestureRecognizer& r) { l.OnDoMenu(r); }));
        AddGestureRecognizer(longPress_);
    }
    GetLayer().SetZPosition(1000);
    // Without this check each further Setup would subscribe again.
    if (!sizes_.IsActive()) {
        sizes_ = core::NotificationCenter::Default().Subscribe(
            "DisplaySizeChanged",
            core::BindWeak(
                std::static_pointer_cast<ExpressionLabel>(SharedFromThis()),
                [](ExpressionLabel& l, const core::Notification&) { l.ApplyNewSize(); }));
    }
    ApplyThemeSelf(controls::CurrentTheme());
}

num::BigFloat ExpressionLabel::GetNumber() {
    return Value ? *Value : engine::ErrorNumber();
}

void ExpressionLabel::ApplyNewSize() {
    // The font comes first because SizeToFit measures with it; ExpressionView then flows the label
    // by the resulting frame size.
    SetFont(layout::Sizing::FontTape());
    SizeToFit();
    LayoutIfNeeded();
}

void ExpressionLabel::ApplyThemeSelf(const std::string& theme) {
    SetBackgroundColor(ui::Color::Clear());
    SetTextColor(controls::ThemeColorTranslucent("ButtonText", theme));
}

}  // namespace tape
