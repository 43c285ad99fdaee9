#pragma once

#include <memory>
#include <string>

#include "app/controls/AppHaptics.h"
#include "app/controls/ControlGestures.h"
#include "app/controls/MainScreen.h"
#include "app/controls/SoundManager.h"
#include "app/engine/Calculator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace controls::testing {

// The main screen as the controls see it: a real calculator, the gesture manager, sounds and
// haptics (silent until a test selects a set and sets the generators up) and a plain controller.
// RefreshDisplay shows the display text on the label it is given, if any, and counts.
class FakeMainScreen : public MainScreen {
  public:
    FakeMainScreen()
        : gestures(std::make_shared<ControlGestures>()),
          controller(std::make_shared<ui::ViewController>()) {
        SetShared(this);
    }

    std::unique_ptr<engine::Calculator> calc = std::make_unique<engine::Calculator>();
    std::shared_ptr<ControlGestures> gestures;
    std::shared_ptr<ui::ViewController> controller;
    std::weak_ptr<ui::Label> displayLabel;
    SoundManager sounds;
    AppHaptics haptics;
    int refreshes = 0;
    int memoryUpdates = 0;
    int widgetUpdates = 0;

    engine::Calculator* Calc() override { return calc.get(); }
    void RefreshDisplay() override {
        ++refreshes;
        if (auto label = displayLabel.lock(); label && calc)
            label->SetText(calc->Display.DisplayText());
    }
    void UpdateMemoryButtons() override { ++memoryUpdates; }
    ControlGestures* ControlGesturesManager() override { return gestures.get(); }
    tape::TapeMovesController* TapeMover() override { return nullptr; }
    void UpdateWidgetData(bool) override { ++widgetUpdates; }
    ui::ViewController* GetViewController() override { return controller.get(); }
    SoundManager* Sounds() override { return &sounds; }
    AppHaptics* Haptics() override { return &haptics; }
};

}  // namespace controls::testing
