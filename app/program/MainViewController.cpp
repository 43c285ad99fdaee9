/*
 * Runs the calculator's main screen: it assembles the view tree, connects the engine to display,
 * tape, settings and saved state, and answers input and layout changes. Buttons, key commands,
 * menu actions and hardware presses become short operation strings that PerformOperation hands to
 * the engine, after which RefreshDisplay copies the engine's state back to the label and keys.
 * LoadView must come first, since calc_, gestures_ and tapeMover_ are null until it has run. Views
 * are looked up by ViewRef when needed rather than stored, and callbacks that may outlive the
 * screen hold weak pointers.
 */
#include "app/program/MainViewController.h"

#include "app/controls/AppHaptics.h"
#include "app/controls/CalcButton.h"
#include "app/controls/CalcSwitch.h"
#include "app/controls/ControlBoxView.h"
#include "app/controls/ControlGestures.h"
#include "app/controls/DisplayView.h"
#include "app/controls/MemorizableLabel.h"
#include "app/controls/RootView.h"
#include "app/controls/SoundManager.h"
#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/engine/Calculator.h"
#include "app/export/DataExportVisualizer.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/program/AppContext.h"
#include "app/program/AppState.h"
#include "app/program/KeptAsideAlert.h"
#include "app/program/PageStoreAlert.h"
#include "app/program/SceneDelegate.h"
#include "app/screens/BuilderMain.h"
#include "app/scribble/ScribblePadView.h"
#include "app/scribble/UserNotice.h"
#include "app/settings/AppSettings.h"
#include "app/settings/Review.h"
#include "app/settings/SettingsPopoverController.h"
#include "app/settings/WhatsNew.h"
#include "app/tape/MemoryPopoverController.h"
#include "app/tape/PhysicsCtrlView.h"
#include "app/tape/TapeMovesController.h"
#include "app/tape/TapeView.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace program {

using layout::Layout;
using layout::LProp;
using layout::ViewRef;

namespace {

// The result can be null when no such key is there, so callers test it before use.
std::shared_ptr<controls::CalcButton> Key(ViewRef ref) {
    return Layout::View<controls::CalcButton>(ref);
}

}  // namespace

// Publishes the screen before its view exists. Calc() returns null until LoadView has run, so
// whoever reaches the screen through the shared pointer has to allow for that.
MainViewController::MainViewController(AppContext& context) : context_(context) {
    controls::MainScreen::SetShared(this);
}

// Defined here rather than in the header because tapeMover_ is a unique_ptr to a type the header
// only declares, and destroying it needs the full definition.
MainViewController::~MainViewController() = default;

engine::Calculator* MainViewController::Calc() {
    return calc_;
}

// Points at a member of the context, so unlike Calc() it is not null before the view loads.
controls::SoundManager* MainViewController::Sounds() {
    return &context_.sounds;
}

controls::AppHaptics* MainViewController::Haptics() {
    return &context_.haptics;
}

// ---- view load ------------------------------------------------------------------------------

void MainViewController::LoadView() {
    auto root = ui::View::Make<controls::RootView>();
    // The root is set before anything is built, because later steps such as WindowSize() and
    // RootView() reach it through GetView().
    SetView(root);
    gestures_ = std::make_shared<controls::ControlGestures>();
    tapeMover_ = std::make_unique<tape::TapeMovesController>(root);

    // Build has to precede the Layout::View lookups below, which find the views it creates.
    layout::BuilderMain::Build(*root);
    auto pad = Layout::View<scribble::ScribblePadView>(ViewRef::kScribblePadView);
    if (pad) {
        // The strip may come later (a page store opened after the start).
        std::weak_ptr<scribble::ScribblePadView> weakPad = pad;
        // Both hooks look up the switcher and its current page at call time. With the pad, the
        // switcher or the page gone, the position reads as 0 and saving does nothing. The weak
        // pointer keeps the context's state, which outlives this screen, from holding the pad.
        context_.state.SetPageHooks({[weakPad]() -> int64_t {
                                         auto p = weakPad.lock();
                                         return p && p->Switcher && p->Switcher->CurrentPage
                                                    ? p->Switcher->CurrentPage->Position
                                                    : 0;
                                     },
                                     [weakPad] {
                                         auto p = weakPad.lock();
                                         if (p && p->Switcher && p->Switcher->CurrentPage)
                                             p->Switcher->CurrentPage->SavePage();
                                     }});
    }
    // shared_from_this needs the controller to be owned by a shared_ptr already, which is why this
    // wiring cannot move into the constructor.
    auto self = std::static_pointer_cast<MainViewController>(shared_from_this());
    // The switcher asks the screen for its window size and root through these hooks, so they are
    // set before Start.
    layout::LayoutSwitcher::SetHooks(std::weak_ptr<layout::SwitcherHooks>(self));
    Layout::ActivateBase();
    layout::LayoutSwitcher::Start();

    context_.haptics.Setup();
    auto display = Layout::View<controls::DisplayView>(ViewRef::kDisplayView);
    // The handlers below capture a raw pointer that tapeMover_ owns. It must not be replaced while
    // the display or the physics view can still call them.
    tape::TapeMovesController* mover = tapeMover_.get();
    display->AddGestureRecognizer(
        gestures_->MakePanDisplayGesture([mover](ui::GestureRecognizer& g) {
            mover->HandlePan(static_cast<ui::PanGestureRecognizer&>(g));
        }));
    display->SetUserInteractionEnabled(true);
    display->Setup();
    if (auto physics = Layout::View<tape::PhysicsCtrlView>(ViewRef::kPhysicsView)) {
        physics->Setup([mover](ui::View& view, tape::PhysicsCtrlView::EventType event) {
            mover->OnPhysicsEvent(view, event);
        });
    }

    // The context owns the calculator and calc_ merely borrows it, so the two must change together
    // or calc_ dangles.
    context_.calculator = std::make_unique<engine::Calculator>();
    calc_ = context_.calculator.get();
    context_.state.RegisterCalculator(calc_);
    calc_->Display.RoundType = engine::RoundingRule::kToNearestOrAwayFromZero;
    // Goes through the usual dispatch, which returns early while calc_ is null, so it has to
    // follow the assignment above.
    PerformOperation("_CE");
    std::weak_ptr<controls::DisplayView> weakDisplay = display;
    // The calculator belongs to the context and can outlive the display, hence the weak pointer.
    // An entry that arrives after the display is gone is dropped.
    calc_->History.DispAddVisualizer = [weakDisplay](const engine::CalcHistory::LastOpItem& entry) {
        if (auto d = weakDisplay.lock()) d->ShowLastOp(entry);
    };
    auto tapeView = Layout::View<tape::TapeView>(ViewRef::kTapeView);
    std::weak_ptr<MainViewController> weakScreen = self;
    // After every calculation: the widgets show it at once, the state file keeps it soon.
    tapeView->PublishWidgetData = [weakScreen](bool reload) {
        if (auto screen = weakScreen.lock()) {
            screen->UpdateWidgetData(reload);
            screen->context_.state.SaveSoon();
        }
    };
    tapeView->BindCalculator(*calc_);

    context_.settings = std::make_unique<settings::AppSettings>(root, *calc_);
    // A pen connected before is looked for again.
    if (core::UserDefaults::Standard().Bool("LAMYConnected")) context_.stylus.Enable();

    if (context_.keyCommands) {
        std::weak_ptr<MainViewController> weakSelf = self;
        // MakeCommands is given commandsForKeys_, the map in which KeyCommandWithSender later
        // finds the operation for an input and its modifiers. The handler therefore carries no
        // operation of its own.
        for (auto& c : context_.keyCommands->MakeCommands(AppKeyCommands::Group::kHidden,
                                                          &commandsForKeys_)) {
            c.handler = [weakSelf](const ui::KeyCommand& command) {
                if (auto s = weakSelf.lock()) s->KeyCommandWithSender(command);
            };
            AddKeyCommand(std::move(c));
        }
    }

    // Loading waits until the page hooks, calculator, tape and settings are in place. The steps
    // after it act on the layout, memory and angle mode as they stand once loading is done, so
    // they must not move above it.
    context_.state.Load();
    // Without a page store the pad's place would show nothing.
    if (!pad || !pad->IsBuilt()) {
        // Target is the layout about to be shown and is closed in any case. The saved value is
        // rewritten only if it says "open", so any other stored value stays as it was.
        Layout::Target()->Set(LProp::kScribblePad, "closed");
        if (Layout::Saved()->Get(LProp::kScribblePad) == "open")
            Layout::Saved()->Set(LProp::kScribblePad, "closed");
    }
    // The pad's first use: a picture over it offers the tutorial.
    if (pad && pad->IsBuilt() && Layout::Target()->Get(LProp::kScribblePad) == "open" &&
        core::UserDefaults::Standard().String("ScribblePadTutorialShown").value_or("0.0") == "0.0")
        pad->ShowTutorialOverlay();

    calc_->Memory.TrimToSize();
    // The switch has to be brought in line with a calculator already in radians. It moves on by
    // one item and its tap callback runs as if the user had pressed it.
    if (calc_->Mode == engine::Calculator::AngleMode::kRad) {
        if (auto sw = Layout::View<controls::CalcSwitch>(ViewRef::kDegRadSwitch)) {
            sw->SelectItem(sw->CurrentItem + 1, true, true);
            if (sw->OnTappedCallback) sw->OnTappedCallback(sw->CurrentItem);
            context_.haptics.Play(controls::AppHaptics::HapticEvent::kBasic);
        }
        // Set again because the tap callback may have changed the mode; whatever it did, the
        // calculator ends in radians.
        calc_->Mode = engine::Calculator::AngleMode::kRad;
    }
    std::weak_ptr<ui::View> weakRoot = root;
    // Queued so that the theme is applied after this load has returned, to the finished view tree.
    // If the root is gone by then, nothing happens.
    core::MainQueue::Main().Async([weakRoot] {
        if (auto r = weakRoot.lock()) controls::ApplyTheme(*r);
    });
    RefreshDisplay();
    tape::TapeMovesController::SetDisplayAtNormal();
}

void MainViewController::ViewDidLoad() {
    if (auto tapeView = Layout::View<tape::TapeView>(ViewRef::kTapeView)) tapeView->ReloadData();
    std::weak_ptr<MainViewController> weakSelf =
        std::static_pointer_cast<MainViewController>(shared_from_this());
    // Both launch requests are queued rather than run here, so they act after loading has
    // finished. Typing is queued ahead of opening the memory panel.
    if (context_.typeOnLaunch) {
        core::MainQueue::Main().Async([weakSelf] {
            if (auto s = weakSelf.lock()) s->PerformTypeOnLaunch();
        });
    }
    if (context_.uiOnLaunch == "mem.open") {
        core::MainQueue::Main().Async([weakSelf] {
            if (auto s = weakSelf.lock()) s->OpenMemoryOnLaunch();
        });
    }
}

void MainViewController::PerformTypeOnLaunch() {
    // Tested again because this runs later from the queue and the value is dereferenced below.
    // Resetting it at the end makes the keys go in once.
    if (!context_.typeOnLaunch) return;
    if (calc_) calc_->TypeKeys(*context_.typeOnLaunch);
    RefreshDisplay();
    context_.typeOnLaunch.reset();
}

void MainViewController::OpenMemoryOnLaunch() {
    if (auto key = VisibleMemoryKey()) SceneDelegate::PressMemoryButton(key);
    // Cleared even when no memory key was found, so the request is not tried again.
    context_.uiOnLaunch.reset();
}

// Reads the applied layout, not the target, so the answer matches what is on screen even while a
// change is pending. "withScience" gives the science key and any other value the plain one.
std::shared_ptr<controls::CalcButton> MainViewController::VisibleMemoryKey() const {
    bool science = Layout::Applied()->Get(LProp::kVarCalc) == "withScience";
    return Key(science ? ViewRef::kSciMemoryKey : ViewRef::kExMemoryKey);
}

// ---- appearance -----------------------------------------------------------------------------

void MainViewController::ViewWillAppear(bool /*animated*/) {
    // Keyboard is a weak pointer, so both the box and the keyboard may be missing.
    if (auto box = Layout::View<controls::ControlBoxView>(ViewRef::kControlBox))
        if (auto kbd = box->Keyboard.lock()) kbd->SetNeedsLayout();
    layout::LayoutSwitcher::Relayout(WindowSize(), false, false);
    ViewSafeAreaInsetsDidChange();
}

void MainViewController::ViewDidAppear(bool /*animated*/) {
    ViewSafeAreaInsetsDidChange();
    layout::LayoutSwitcher::Relayout(WindowSize(), false, true);
    // The block runs on the first appearance alone. Later ones just adjust the layout and take
    // first responder again. The flag is set at the top, so Initialized() is already true while
    // the alerts below are put up.
    if (!initialized_) {
        initialized_ = true;
        if (auto tapeView = Layout::View<tape::TapeView>(ViewRef::kTapeView)) {
            tapeView->shouldScrollDown = true;
            tapeView->SetNeedsLayout();
            tapeView->LayoutIfNeeded();
        }
        if (context_.checksVersion) settings::WhatsNew::CheckVersion(*this);
        // Above anything else shown at start: what could not be read and where it was kept, and
        // notes that could not be opened.
        TellPageStore();
        // Where ink went, told by an earlier run as it quit and not seen yet.
        scribble::UserNotice::ShowUnseen();
        auto& defaults = core::UserDefaults::Standard();
        if (!defaults.Bool("AlreadyRun")) defaults.Set("AlreadyRun", core::Value(true));
    }
    // Hardware presses and the "Cmd" actions are accepted only while this controller is first
    // responder, so without this call they would be turned down.
    BecomeFirstResponder();
}

void MainViewController::TellPageStore() {
    KeptAsideAlert::ShowPending(*this);
    if (context_.pageStoreError) PageStoreAlert::Show(*this, *context_.pageStoreError);
    // The error is dropped once shown, so a later call does not repeat it.
    context_.pageStoreError.reset();
}

void MainViewController::ViewWillTransitionToSize(gfx::Size size) {
    core::Log::Trace("VIEW WILL TRANSITION");
    // Takes the incoming size as an argument, since the root's bounds may still be the old ones at
    // this point.
    layout::LayoutSwitcher::Relayout(size, true, false);
    // A desktop window keeps its insets when resized, so nothing else calls the adjustment for
    // the new shape: run it now, after the switcher wrote the new target state.
    AdjustForSafeArea(size, SafeAreaInsets());
}

void MainViewController::TraitCollectionDidChange(const ui::TraitCollection& previous) {
    // Other trait changes leave the colours alone; only a different style is worth theming the
    // whole tree again.
    if (previous.style != Traits().style) {
        if (auto root = GetView()) controls::ApplyTheme(*root, controls::CurrentTheme());
    }
}

void MainViewController::ViewSafeAreaInsetsDidChange() {
    auto root = GetView();
    if (!root) return;
    AdjustForSafeArea(root->Bounds().size, SafeAreaInsets());
}

// Fits the layout to the insets for a given size, which callers pass because it can differ from
// the root's current bounds. It reads the target layout, so it must run after the switcher has
// written the new target.
void MainViewController::AdjustForSafeArea(gfx::Size size, const gfx::Insets& insets) {
    auto target = Layout::Target();
    bool phone = target->Get(LProp::kSize) == "iphone";
    // Upright, a 390 by 844 screen with a top inset of 59 counts as compact, while one 430 wide
    // does not, as the limit is exclusive. Sideways, both side inset checks must pass and the
    // height must be under 430. A square size takes the sideways branch, and on anything but a
    // phone the flag is left untouched.
    if (phone) {
        if (size.width < size.height)
            Layout::SetCompactNotch(insets.top > 50 && size.width < 430);
        else
            Layout::SetCompactNotch(insets.left > 50 && insets.right > 50 && size.height < 430);
    }
    // A bottom inset above 10 already leaves room, so 34 gives a spacer of 0. With an inset of 0,
    // a phone showing the science keys or the tape aside gets 8, and all other cases keep 18.
    double spacer = 18;
    if (insets.bottom > 10)
        spacer = 0;
    else if (phone && (target->Get(LProp::kVarCalc) == "withScience" ||
                       target->Get(LProp::kVarTape) == "aside"))
        spacer = 8;
    // Named constraints may be absent, so each is tested before its constant is set.
    if (auto c = Layout::Named("bottomSpacer_const_height")) c->SetConstant(spacer);
    if (auto c = Layout::Named("kbdframe_bottom_pos")) c->SetConstant(0);
    if (auto c = Layout::Named("cbox_bottom_pos")) c->SetConstant(0);
    ScrollTapeToTop();
}

// ---- display --------------------------------------------------------------------------------

void MainViewController::RefreshDisplay() {
    // Layout code can ask for a refresh before the calculator exists, in which case there is
    // nothing to show.
    if (!calc_) return;
    if (auto display = Layout::View<controls::DisplayView>(ViewRef::kDisplayView))
        if (auto label = display->DisplayLabel.lock())
            label->SetText(calc_->Display.DisplayText(display->ShownBudget()));
    // Both keypad variants are updated, whichever is showing, so the hidden one is right when the
    // layout switches. A missing key arrives as null and is ignored.
    SwitchClearKey(Key(ViewRef::kExBackKey).get(), calc_->Display.ClearOnAppend);
    SwitchClearKey(Key(ViewRef::kBaseBackKey).get(), calc_->Display.ClearOnAppend);
    UpdateMemoryButtons();
}

void MainViewController::SwitchClearKey(controls::CalcButton* key, bool clearOnAppend) {
    if (!key) return;
    // The key's own operation serves as its state, so the symbol is redrawn only on a real change.
    // A "_b" key with clearOnAppend true turns into "_CE"; a second call with true then does
    // nothing. Keys with any other operation are left alone.
    if (key->calcOperation == "_b" && clearOnAppend) {
        key->calcOperation = "_CE";
        key->SetSymbol("clear", false, true);
    } else if (key->calcOperation == "_CE" && !clearOnAppend) {
        key->calcOperation = "_b";
        key->SetSymbol("delete.left", false, true);
    }
}

void MainViewController::UpdateMemoryButtons() {
    if (!calc_) return;
    bool filled = !calc_->Memory.memData.empty();
    // Both memory keys follow the registers, so a change of keypad variant needs no extra refresh.
    for (ViewRef ref : {ViewRef::kExMemoryKey, ViewRef::kSciMemoryKey}) {
        if (auto key = Key(ref)) {
            key->isHl = filled;
            controls::ApplyTheme(*key, controls::CurrentTheme());
        }
    }
}

void MainViewController::MemoryChanged() {
    UpdateMemoryButtons();
    // The memory widget shows the registers at once; the state file keeps them soon.
    UpdateWidgetData(true);
    context_.state.SaveSoon();
}

void MainViewController::UpdateWidgetData(bool reload) {
    context_.state.UpdateWidgetData(reload);
}

// ---- operations -----------------------------------------------------------------------------

void MainViewController::PerformOperation(const std::string& operation) {
    if (!calc_) return;
    // The first character picks the route and is stripped: "_mr2" presses key "mr2", "|12" types
    // "12", and "plus" goes whole to ProcessOperation. An empty string also ends there, the checks
    // above keeping operation[0] from being read as a prefix.
    if (!operation.empty() && operation[0] == '_')
        calc_->ProcessKey(std::string_view(operation).substr(1));
    else if (!operation.empty() && operation[0] == '|')
        calc_->TypeKeys(std::string_view(operation).substr(1));
    else
        calc_->ProcessOperation(operation);
}

void MainViewController::PerformButtonOperation(controls::CalcButton& button) {
    // A button without an operation does nothing, not even a refresh.
    if (button.calcOperation.empty()) return;
    PerformOperation(button.calcOperation);
    RefreshDisplay();
}

void MainViewController::KeyCommandWithSender(const ui::KeyCommand& command) {
    auto it = commandsForKeys_.find({command.input, command.modifiers});
    // A command not found in the map becomes an empty operation, and the display is refreshed all
    // the same.
    PerformOperation(it == commandsForKeys_.end() ? std::string() : it->second);
    RefreshDisplay();
}

// ---- clear tape -----------------------------------------------------------------------------

void MainViewController::ConfirmClearTape() {
    using core::Localization;
    auto alert = std::make_shared<ui::AlertController>(
        Localization::Tr("Clear The Tape?", "Erase tape dialog"),
        Localization::Tr("All tape items will be deleted permanently.",
                         "Erase tape dialog message"));
    auto cancel = std::make_shared<ui::AlertAction>(Localization::Tr("Cancel", "Erase tape dialog"),
                                                    ui::AlertAction::Style::kDefault);
    cancel->SetTitleColor(controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
    std::weak_ptr<MainViewController> weakSelf =
        std::static_pointer_cast<MainViewController>(shared_from_this());
    // Clearing happens from this action alone. The weak pointer makes it do nothing if the screen
    // has gone while the alert was up.
    auto clear = std::make_shared<ui::AlertAction>(Localization::Tr("Clear", "Erase tape dialog"),
                                                   ui::AlertAction::Style::kDestructive,
                                                   [weakSelf](ui::AlertAction&) {
                                                       if (auto s = weakSelf.lock()) s->ClearTape();
                                                   });
    alert->AddAction(cancel);
    alert->AddAction(clear);
    Present(alert, true);
    // ButtonFor is asked after presenting and may return null, so the identifiers are set only on
    // buttons that exist.
    if (auto b = alert->ButtonFor(*cancel)) b->SetAccessibilityIdentifier("alert.Cancel");
    if (auto b = alert->ButtonFor(*clear)) b->SetAccessibilityIdentifier("alert.Clear");
}

void MainViewController::ClearTape() {
    if (!calc_) return;
    // Pending operations, their priority offset and the repeat operation go together; any one left
    // behind could carry into the next calculation. The memory registers are not touched.
    calc_->Stack.Stack.clear();
    calc_->Stack.PriorityOffset = 0;
    calc_->Stack.RepeatOp.clear();
    calc_->Display.SetResult(num::BigFloat(0), true);
    // These flags are set after SetResult so that they have the last word: the zero counts as a
    // cleared display, not as a result.
    calc_->Display.Cleared = true;
    calc_->Display.isResult = false;
    calc_->History.ClearTape();
    RefreshDisplay();
    settings::Review::RequestIfDue();
}

// ---- settings popover -----------------------------------------------------------------------

void MainViewController::ShowSettingsPopover(const std::shared_ptr<ui::View>& anchor) {
    auto popover = settings::SettingsPopoverController::Make();
    popover->SetModalPresentationStyle(ui::ModalPresentationStyle::kPopover);
    if (auto p = popover->GetPopoverPresentationController()) {
        p->SetSourceView(anchor);
        p->SetCanOverlapSourceViewRect(false);
    }
    // The highlight goes to the top bar's own button, even when the popover is anchored at another
    // view.
    if (auto button =
            layout::Layout::View<controls::CalcButton>(layout::ViewRef::kSettingsButton)) {
        button->SetHighlighted(true);
        controls::ApplyTheme(*button, std::nullopt);
    }
    Present(popover, true);
}

// ---- memory popover -------------------------------------------------------------------------

void MainViewController::ShowMemoryPopover(const std::shared_ptr<ui::View>& anchor) {
    auto root = GetView();
    // Pending layout is finished first, so the anchor has its final frame when the popover is
    // placed.
    root->SetNeedsLayout();
    root->LayoutIfNeeded();
    auto popover = std::make_shared<tape::MemoryPopoverController>();
    std::weak_ptr<MainViewController> weakSelf =
        std::static_pointer_cast<MainViewController>(shared_from_this());
    popover->OnButton = [weakSelf](tape::MemoryPopoverView::Variant variant) {
        auto s = weakSelf.lock();
        // Only the filled variant of the button clears memory; a press in any other variant is
        // ignored.
        if (!s || !s->calc_ || variant != tape::MemoryPopoverView::Variant::kFilled) return;
        s->calc_->Memory.memData.clear();
        // The registers were emptied directly, so this call updates the key highlight, the widgets
        // and the saved state.
        s->MemoryChanged();
    };
    popover->OnNumber = [weakSelf](const num::BigFloat& number) {
        auto s = weakSelf.lock();
        if (!s || !s->calc_) return;
        // As a new entry, and the tape learns the operand.
        s->calc_->EnterValue(number);
        s->RefreshDisplay();
    };
    // The popover stores this callback, so capturing it strongly would make it own itself and
    // never be freed.
    std::weak_ptr<tape::MemoryPopoverController> weakPopover = popover;
    popover->OnDismiss = [weakSelf, weakPopover] {
        auto s = weakSelf.lock();
        // A panel that gave way to a newer one leaves the key pressed for it.
        if (!s || s->memoryPopover_ != weakPopover.lock()) return;
        s->memoryPopover_.reset();
        // Both keys are released because the keypad variant may have changed while the panel was
        // open. canRelease is set first so that the highlight can be taken off.
        for (ViewRef ref : {ViewRef::kExMemoryKey, ViewRef::kSciMemoryKey}) {
            if (auto key = Key(ref)) {
                key->canRelease = true;
                key->SetHighlighted(false);
            }
        }
    };
    popover->PrepareAsPopover(anchor);
    // Stored before presenting, so that if an older panel is dismissed on the way, its OnDismiss
    // finds a different popover here and leaves the key pressed.
    memoryPopover_ = popover;
    Present(popover, true);
}

// ---- responder ------------------------------------------------------------------------------

void MainViewController::TouchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    if (auto root = GetView()) root->EndEditing(true);
    ui::ViewController::TouchesBegan(touches, event);
}

bool MainViewController::CanPerformAction(const std::string& action,
                                          const ui::Responder* sender) const {
    // The rfind call with position 0 is a prefix test for "Cmd". These actions are refused while
    // another responder, such as a field being edited, has the focus.
    if (action == AppKeyCommands::kKeyCommandAction || action.rfind("Cmd", 0) == 0)
        return IsFirstResponder();
    if (action == kExportAction) return true;
    return ui::ViewController::CanPerformAction(action, sender);
}

bool MainViewController::PerformAction(const std::string& action, ui::Responder* sender) {
    // The values use the notation of PerformOperation: "_b" presses a key, "plus" names an
    // operation.
    static const std::map<std::string, std::string> kOperations = {
        {"CmdPlus", "plus"},      {"CmdMinus", "minus"},     {"CmdTimes", "times"},
        {"CmdDiv", "div"},        {"CmdPercent", "percent"}, {"CmdEquals", "="},
        {"CmdBackspace", "_b"},   {"CmdAllClear", "_C"},     {"CmdPasteMem1", "_mr1"},
        {"CmdPasteMem2", "_mr2"}, {"CmdPasteMem3", "_mr3"},  {"CmdPasteMem4", "_mr4"},
        {"CmdPasteMem5", "_mr5"},
    };
    // Operations and refreshes go to the context's main screen if there is one, otherwise to this
    // controller. The export sheet is still presented from this one.
    auto shared = context_.MainScreen();
    MainViewController& target = shared ? *shared : *this;
    if (action == kExportAction) {
        // The tape's formats as an action sheet at the sender.
        std::shared_ptr<ui::View> source;
        // The sender is checked to be a view before the static cast. For any other sender the
        // source stays null.
        if (sender && dynamic_cast<ui::View*>(sender))
            source = std::static_pointer_cast<ui::View>(sender->weak_from_this().lock());
        auto self = std::static_pointer_cast<ui::ViewController>(weak_from_this().lock());
        auto visualizer = std::make_shared<exports::DataExportVisualizer>(self);
        Present(visualizer->ActionSheet(source), true);
        return true;
    }
    if (auto it = kOperations.find(action); it != kOperations.end()) {
        target.PerformOperation(it->second);
        target.RefreshDisplay();
        return true;
    }
    if (action == "CmdCopy" || action == "CmdMemorize" || action == "CmdPaste") {
        if (auto display = Layout::View<controls::DisplayView>(ViewRef::kDisplayView)) {
            if (action == "CmdPaste") {
                display->PasteFromClipboard();
            } else if (auto label = display->DisplayLabel.lock()) {
                if (action == "CmdCopy")
                    label->CopyNumber();
                else
                    label->Memorize();
            }
        }
        // The action counts as handled and the display is refreshed even when there was no display
        // or label to act on.
        target.RefreshDisplay();
        return true;
    }
    return ui::ViewController::PerformAction(action, sender);
}

void MainViewController::PressesBegan(const std::vector<ui::Press>& presses) {
    // Without first responder status, the presses pass on untouched to the base class.
    if (!IsFirstResponder()) return ui::ViewController::PressesBegan(presses);
    bool handled = false;
    for (const auto& p : presses) {
        if (p.phase != ui::Press::Phase::kBegan) continue;
        std::string op;
        // The character test comes before the key codes, so a press that yields "*" is a
        // multiplication whatever its code.
        if (p.characters == "*")
            op = "times";
        else if (p.keyCode == 88)
            op = "=";
        else if (p.keyCode == 83)
            op = "_C";
        else
            continue;
        handled = true;
        PerformOperation(op);
        RefreshDisplay();
    }
    // One recognised press claims the whole batch; the base class sees it only when none was
    // recognised.
    if (!handled) ui::ViewController::PressesBegan(presses);
}

// ---- switcher hooks -------------------------------------------------------------------------

gfx::Size MainViewController::WindowSize() {
    // Falls back step by step: the context's window, the window the root sits in, the root's own
    // bounds, and an empty size when no view is loaded.
    if (auto w = context_.window.lock()) return w->Bounds().size;
    if (auto root = GetView())
        if (auto w = root->GetWindow()) return w->Bounds().size;
    return GetView() ? GetView()->Bounds().size : gfx::Size{};
}

std::shared_ptr<ui::View> MainViewController::RootView() {
    return GetView();
}

void MainViewController::SetPendingWindowSize(gfx::Size size) {
    auto root = std::dynamic_pointer_cast<controls::RootView>(GetView());
    if (!root) return;
    root->CurrWndSize = size;
    // This only marks the constraints as stale; the stored size is there for the next constraint
    // pass to use.
    root->SetNeedsUpdateConstraints();
}

void MainViewController::SetTapeState(TapeState state) {
    if (auto tapeView = Layout::View<tape::TapeView>(ViewRef::kTapeView))
        tapeView->SetState(state == TapeState::kFull ? tape::TapeView::TapeState::kFull
                                                     : tape::TapeView::TapeState::kShort,
                           false);
}

void MainViewController::ReloadTape() {
    if (auto tapeView = Layout::View<tape::TapeView>(ViewRef::kTapeView)) tapeView->ReloadData();
}

void MainViewController::ScrollTapeToTop() {
    auto tapeView = Layout::View<tape::TapeView>(ViewRef::kTapeView);
    // The row check avoids scrolling to row 0 of an empty tape. The qualified call uses the
    // table's own NumberOfRows and bypasses any version TapeView defines.
    if (tapeView && tapeView->ui::TableView::NumberOfRows(0) > 0)
        tapeView->ScrollToRow(ui::IndexPath::ForRow(0), ui::TableView::ScrollPosition::kTop, false);
}

void MainViewController::SetDisplayGesturesEnabled(bool enabled) {
    // gestures_ is null until LoadView, and each recogniser may be missing on its own, so each is
    // tested.
    if (!gestures_) return;
    if (gestures_->PanDisplayGesture) gestures_->PanDisplayGesture->SetEnabled(enabled);
    if (gestures_->BackspaceGesture) gestures_->BackspaceGesture->SetEnabled(enabled);
    if (gestures_->TapeDragGesture) gestures_->TapeDragGesture->SetEnabled(enabled);
}

void MainViewController::ReanchorMemoryPopover(const std::shared_ptr<ui::View>& anchor) {
    // An open panel follows its key when the layout swaps keypads. After a dismissal the pointer
    // is null and nothing happens.
    if (memoryPopover_) memoryPopover_->SetSource(anchor);
}

void MainViewController::UpdateTopBar(bool scienceOn, const std::string& symbol) {
    if (auto toggle = Key(ViewRef::kScienceToggle)) {
        // canRelease is set before the highlight is removed, as when the memory panel closes.
        // Turning science on leaves it unchanged.
        if (!scienceOn) toggle->canRelease = true;
        toggle->SetHighlighted(scienceOn);
        toggle->isHl = scienceOn;
        controls::ApplyTheme(*toggle);
    }
    if (auto menu = Key(ViewRef::kLayoutMenuButton)) menu->SetSymbol(symbol, false, true);
}

}  // namespace program
