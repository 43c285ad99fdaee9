#pragma once

#include <memory>

namespace engine {
class Calculator;
}
namespace ui {
class View;
class ViewController;
}  // namespace ui
namespace tape {
class TapeMovesController;
}

namespace controls {

class AppHaptics;
class CalcButton;
class ControlGestures;
class SoundManager;

// What the controls and the tape need of the main screen controller, without depending on the
// program above them. The program's controller implements it and makes itself Shared() when it is
// constructed; tests install a small fake.
class MainScreen {
  public:
    MainScreen() = default;
    MainScreen(const MainScreen&) = delete;
    MainScreen& operator=(const MainScreen&) = delete;
    // A screen that is going away stops being the shared one.
    virtual ~MainScreen();

    // The one main screen, or null before it is made.
    static MainScreen* Shared();
    static void SetShared(MainScreen* screen);

    // The calculator; null until the screen has built it.
    virtual engine::Calculator* Calc() = 0;
    // The display label shows the calculator's display text; dual keys and memory keys follow.
    virtual void RefreshDisplay() = 0;
    // Memory keys are emphasised while the memory holds a value.
    virtual void UpdateMemoryButtons() = 0;
    // The memory changed outside a calculator key (memorize, the panel's clear): the memory keys
    // follow and, on the program's screen, the widgets and the state file learn of it as after a
    // tape change.
    virtual void MemoryChanged() { UpdateMemoryButtons(); }
    // Maker and delegate of the display pan, the display swipe and the tape drag.
    virtual ControlGestures* ControlGesturesManager() = 0;
    // Moves the display over the keypad to open and close the tape; null until made.
    virtual tape::TapeMovesController* TapeMover() = 0;
    // Publishes the widget data (last lines, memory, theme); `reload` also refreshes the widgets.
    virtual void UpdateWidgetData(bool reload) = 0;
    // The main screen's controller: its view ends editing, it presents alerts.
    virtual ui::ViewController* GetViewController() = 0;
    // True once the screen has appeared for the first time.
    virtual bool Initialized() const { return false; }
    // The keys' click sounds and haptics; null where a screen has none (the keys stay silent).
    virtual SoundManager* Sounds() { return nullptr; }
    virtual AppHaptics* Haptics() { return nullptr; }

    // What the keys and buttons of the screen builders run. The defaults do nothing, so a
    // test's small fake needs none of them.
    // A key's operation, then a display refresh; a key without an operation does nothing.
    virtual void PerformButtonOperation(CalcButton& /*button*/) {}
    // The memory panel as a popover at the key.
    virtual void ShowMemoryPopover(const std::shared_ptr<ui::View>& /*anchor*/) {}
    // Asks before clearing the tape.
    virtual void ConfirmClearTape() {}
    // The settings as a popover at the button that asked for them.
    virtual void ShowSettingsPopover(const std::shared_ptr<ui::View>& /*anchor*/) {}
};

}  // namespace controls
