#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/MainScreen.h"
#include "app/layout/SwitcherHooks.h"
#include "app/program/AppKeyCommands.h"
#include "platform/ui/ViewController.h"

namespace engine {
class Calculator;
}
namespace controls {
class CalcButton;
class ControlGestures;
}  // namespace controls
namespace tape {
class MemoryPopoverController;
class TapeMovesController;
}  // namespace tape

namespace program {

class AppContext;

// The one controller of the main window: builds the calculator screen when its view loads, owns
// the engine, and turns keypad presses, hardware keys, menu commands and deep links into
// calculator operations followed by a display refresh.
class MainViewController : public ui::ViewController,
                           public controls::MainScreen,
                           public layout::SwitcherHooks {
  public:
    // A hidden key command by its input and modifiers.
    using CommandKey = AppKeyCommands::CommandKey;

    // Becomes MainScreen::Shared(). Makes the context's calculator and settings when its view
    // loads; the context outlives it.
    explicit MainViewController(AppContext& context);
    ~MainViewController() override;

    // ---- the main screen, as the controls and the tape reach it ----
    engine::Calculator* Calc() override;
    void RefreshDisplay() override;
    void UpdateMemoryButtons() override;
    void MemoryChanged() override;
    controls::ControlGestures* ControlGesturesManager() override { return gestures_.get(); }
    tape::TapeMovesController* TapeMover() override { return tapeMover_.get(); }
    void UpdateWidgetData(bool reload) override;
    ui::ViewController* GetViewController() override { return this; }
    bool Initialized() const override { return initialized_; }
    controls::SoundManager* Sounds() override;
    controls::AppHaptics* Haptics() override;
    void PerformButtonOperation(controls::CalcButton& button) override;
    void ShowMemoryPopover(const std::shared_ptr<ui::View>& anchor) override;
    // The settings popover at the tapped button; the top bar's settings button stays
    // highlighted while it shows.
    void ShowSettingsPopover(const std::shared_ptr<ui::View>& anchor) override;
    void ConfirmClearTape() override;

    // ---- operations ----
    // "_k" presses key k, "|text" types text, anything else is a named operation. No refresh.
    void PerformOperation(const std::string& operation);
    void ClearTape();
    // The dual clear/backspace key follows the display: clear-entry while the next digit starts
    // a new number, backspace while typing.
    static void SwitchClearKey(controls::CalcButton* key, bool clearOnAppend);
    // The memory key of the keypad variant in use.
    std::shared_ptr<controls::CalcButton> VisibleMemoryKey() const;
    std::map<CommandKey, std::string>& CommandsForKeys() { return commandsForKeys_; }
    bool IsInitialized() const { return initialized_; }
    std::shared_ptr<tape::MemoryPopoverController> MemoryPopover() const { return memoryPopover_; }
    // A hidden key command: its operation string, then a refresh.
    void KeyCommandWithSender(const ui::KeyCommand& command);
    // Tells, in alerts, what opening the page store kept aside and why it could not open.
    void TellPageStore();

    // ---- view life ----
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillTransitionToSize(gfx::Size size) override;
    void TraitCollectionDidChange(const ui::TraitCollection& previous) override;
    void ViewSafeAreaInsetsDidChange() override;

    // ---- responder ----
    bool CanBecomeFirstResponder() const override { return true; }
    void TouchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    // The export action: the tape's formats as an action sheet at the sender.
    static constexpr const char* kExportAction = "actExportWithSender:";
    bool CanPerformAction(const std::string& action, const ui::Responder* sender) const override;
    bool PerformAction(const std::string& action, ui::Responder* sender) override;
    void PressesBegan(const std::vector<ui::Press>& presses) override;

    // ---- what the layout switcher asks of the screen ----
    gfx::Size WindowSize() override;
    std::shared_ptr<ui::View> RootView() override;
    void SetPendingWindowSize(gfx::Size size) override;
    void SetTapeState(TapeState state) override;
    void ReloadTape() override;
    void ScrollTapeToTop() override;
    void SetDisplayGesturesEnabled(bool enabled) override;
    void ReanchorMemoryPopover(const std::shared_ptr<ui::View>& anchor) override;
    void UpdateTopBar(bool scienceOn, const std::string& symbol) override;

  private:
    void AdjustForSafeArea(gfx::Size size, const gfx::Insets& insets);
    void PerformTypeOnLaunch();
    void OpenMemoryOnLaunch();

    AppContext& context_;
    // The context's calculator once made, for brevity.
    engine::Calculator* calc_ = nullptr;
    std::shared_ptr<controls::ControlGestures> gestures_;
    std::unique_ptr<tape::TapeMovesController> tapeMover_;
    std::shared_ptr<tape::MemoryPopoverController> memoryPopover_;
    bool initialized_ = false;
    std::map<CommandKey, std::string> commandsForKeys_;
};

}  // namespace program
