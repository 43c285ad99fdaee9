#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controls/AppHaptics.h"
#include "app/controls/ControlGestures.h"
#include "app/controls/KeyboardView.h"
#include "app/controls/MainScreen.h"
#include "app/engine/Calculator.h"
#include "app/layout/LayoutMachine.h"
#include "platform/ui/ViewController.h"

// The calculator's own controls in the shipped theme: the scientific, extra and basic keypads
// with raised keys and one pressed key, the display with a number and the "+" symbol, the grip in
// both headings and the angle switch on Deg and on Rad. The page stands in for the main screen, so
// layer colours follow the window's light or dark appearance.
class ControlsPageController : public ui::ViewController, public controls::MainScreen {
  public:
    ControlsPageController();

    void LoadView() override;
    void ViewDidAppear(bool animated) override;
    void TraitCollectionDidChange(const ui::TraitCollection& previous) override;

    engine::Calculator* Calc() override { return &calc_; }
    void RefreshDisplay() override {}
    void UpdateMemoryButtons() override {}
    controls::ControlGestures* ControlGesturesManager() override { return gestures_.get(); }
    tape::TapeMovesController* TapeMover() override { return nullptr; }
    void UpdateWidgetData(bool) override {}
    ui::ViewController* GetViewController() override { return this; }
    controls::AppHaptics* Haptics() override { return &haptics_; }

  private:
    std::shared_ptr<controls::KeyboardView> AddKeypad(ui::View& root, const gfx::Rect& frame,
                                                      int columns, int rows,
                                                      const std::string& name);

    engine::Calculator calc_;
    controls::AppHaptics haptics_;
    // The page's keypads register in a layout of their own, made when the view loads.
    std::optional<layout::LayoutMachine> layout_;
    std::shared_ptr<controls::ControlGestures> gestures_ =
        std::make_shared<controls::ControlGestures>();
};
