#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/Insets.h"
#include "platform/ui/DamageRegion.h"
#include "platform/ui/DamageTracker.h"
#include "platform/ui/MenuHost.h"
#include "platform/ui/Press.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/TraitCollection.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutEngine.h"

namespace ui {

class MenuOverlayView;
class PanGestureRecognizer;
class Presentation;
class ViewController;

// The root of a view tree: shows one root view controller's view filling it, keeps the first
// responder, the environment traits and safe-area insets, and takes the host's input.
class Window : public View, public MenuHost {
  public:
    Window();
    explicit Window(const gfx::Rect& frame);
    ~Window() override;

    std::shared_ptr<ViewController> RootViewController() const { return root_; }
    void SetRootViewController(std::shared_ptr<ViewController> controller);
    // Loads and shows the root controller's view (will/did appear).
    void MakeKeyAndVisible();
    bool IsVisible() const { return visible_; }

    // Environment set by the host; changes reach every view and controller.
    TraitCollection BaseTraits() const { return traits_; }
    void SetBaseTraits(const TraitCollection& traits);
    void SetInterfaceStyle(InterfaceStyle style);
    gfx::Insets WindowSafeAreaInsets() const override { return safeArea_; }
    void SetSafeAreaInsets(const gfx::Insets& insets);
    // A new window size: the root controller hears ViewWillTransitionToSize first; when a size
    // class changes, WillTransitionToTraitCollection before and TraitCollectionDidChange after.
    void Resize(gfx::Size size);
    // The size classes of a window of `size` with `idiom`.
    static TraitCollection WithSizeClasses(TraitCollection traits, gfx::Size size);

    // First responder.
    std::shared_ptr<Responder> FirstResponder() const { return firstResponder_.lock(); }
    // The old first responder resigns first; false when it refuses.
    bool MakeFirstResponder(std::shared_ptr<Responder> responder);
    // Focus is never lost: without a successor it goes back to the root view controller when
    // that accepts it.
    void ClearFirstResponder();

    // The first responder along the chain from the first responder (the root view controller
    // when there is none) whose CanPerformAction accepts `action`; null when none does.
    std::shared_ptr<Responder> TargetForAction(const std::string& action,
                                               const Responder* sender) const override;
    // Performs `action` on that target; false when there is none.
    bool SendAction(const std::string& action, Responder* sender) override;

    // ---- Presentations (driven by PresentationController) ----
    // Shown presentations, bottom to top; their containers live in the presentation layer, a
    // view above the root view that only takes touches on its subviews.
    const std::vector<std::shared_ptr<Presentation>>& Presentations() const {
        return presentations_;
    }
    std::shared_ptr<Presentation> TopPresentation() const {
        return presentations_.empty() ? nullptr : presentations_.back();
    }
    void AddPresentation(std::shared_ptr<Presentation> presentation);
    void RemovePresentation(const Presentation* presentation);
    // Gives `responder` keyboard focus without asking the current first responder (an alert).
    void TakeFocus(std::shared_ptr<Responder> responder);
    // `holder` lets go of focus: back to `previous` when it is still in this window and accepts,
    // else to the root view controller.
    void ReturnFocus(const Responder* holder, std::shared_ptr<Responder> previous);

    // A pencil's double-tap: every enabled PencilInteraction of a view in this window hears it,
    // in the order they were attached.
    void HandlePencilDoubleTap();

    // ---- Menus ----
    // The layer above the presentations that holds open menus and the edit menu.
    View& MenuLayer() override { return OverlayLayer(menuLayer_, 1); }
    View& HostView() override { return *this; }
    // The open popup menu or menu bar (one at a time); null when none.
    std::shared_ptr<MenuOverlayView> OpenMenu() const { return openMenu_.lock(); }
    void ShowMenu(std::shared_ptr<MenuOverlayView> menu);
    void MenuClosed(const MenuOverlayView* menu);
    // Closes the open menu and the edit menu.
    void CloseMenus();
    // Shows the main menu's bar over the top of the window (F10, a lone Alt), or hides it.
    void ToggleMenuBar();

    // ---- Input from the host (window coordinates, clock seconds) ----
    // A pen also reports its altitude (radians above the surface) and azimuth.
    void HandleTouch(long id, Touch::Phase phase, gfx::Point location, double timestamp,
                     Touch::Type type = Touch::Type::kDirect, double force = 1.0,
                     double altitude = 1.5707963267948966, double azimuth = 0);
    // The secondary (right) mouse button: a long press decided at once at that point.
    void HandleSecondaryClick(Touch::Phase phase, gfx::Point location, double timestamp);
    // The mouse moved with no button down; open menus highlight the row under it.
    void HandleHover(gfx::Point location);
    // A key went down or up. Key commands of the responder chain are tried first (on key down),
    // then the press goes to the first responder. Returns whether a key command ran.
    bool HandleKey(const Press& press);
    // Typed text for the first responder, if it takes text.
    void HandleText(const std::string& text);
    // The input method's composition for the first responder, if it takes text (empty: the
    // composition ended); `cursor` is a byte offset into it.
    void HandlePreedit(const std::string& text, size_t cursor);
    // The first responder's caret in window points while it takes text; none otherwise.
    std::optional<gfx::Rect> TextInputRect() const override;
    // A responder dropped a composition the input method still shows; the host clears it there.
    void CancelComposition() { compositionCancelled_ = true; }
    bool TakeCompositionCancelled() { return std::exchange(compositionCancelled_, false); }
    // The end of a loop turn: a text-input first responder that is no longer shown (hidden
    // itself or through an ancestor) resigns; typing into text nobody sees is never wanted.
    void FinishTurn();
    // Wheel or touchpad scrolling over `location`, in notches (touchpads give fractions):
    // positive dy shows what lies lower on the screen, positive dx what lies to the right. Each
    // notch is kWheelStep points in window axes. Events less than
    // PanGestureRecognizer::kScrollSequenceGap apart are one sequence. At its first event, from
    // the view under the pointer outwards, the first enabled pan that accepts scroll input and
    // may begin takes the whole sequence, as the two-finger pan it stands for (translation is
    // minus the scroll). Otherwise the sequence goes to ScrollWheel of the view under the
    // pointer, which passes it up the responder chain to the first scroll view that can move.
    void HandleScroll(gfx::Point location, double dx, double dy, double timestamp);
    static constexpr double kWheelStep = 40;
    // Gesture timers; the main loop calls it every turn.
    void Tick();
    TouchDispatcher& Dispatcher() { return *dispatcher_; }

    // The window's constraint layout; its LayoutIfNeeded() (also reached through the
    // window's or any subview's LayoutIfNeeded()) is the pass the host runs every loop turn.
    LayoutEngine& GetLayoutEngine() { return *engine_; }
    // Draws the whole window (presented values) into the canvas, filling with the background
    // (PNG snapshots). The damage stays for the host's frame.
    void Render(gfx::Canvas& canvas);
    // Redraws only the damaged region into the host's persistent frame (the canvas holds the
    // previous frame): moves the pixels of scrolled content (DamageTracker::ApplyScrolls),
    // clears what is left with the background, draws the layers that reach into it, and returns
    // what changed in the frame, drawn or moved (empty: nothing). The damage is then cleared.
    DamageRegion RenderDamage(gfx::Canvas& canvas);
    // What must be redrawn (window coordinates, from presented values), collected since the
    // last RenderDamage.
    DamageTracker& Damage() { return *damage_; }
    // Idle time, which the host gives once a frame has drawn all damage and nothing animates:
    // makes the bitmaps that layers cached at idle (Layer::SetCachedAtIdle) and shown in the
    // window lack. At least one, then more until `seconds` of real time have passed or
    // `interrupted` (input waiting) says so; then touched memory for the next bitmaps
    // (LayerCache::KeepSpare). Returns whether some are left for a later turn.
    bool RenderIdle(double seconds, const std::function<bool()>& interrupted = nullptr);

    std::shared_ptr<Responder> NextResponder() const override { return nullptr; }
    std::shared_ptr<Window> ResponderWindow() const override;

    void LayoutSubviews() override;

  private:
    // The root controller and the presented ones, bottom to top.
    std::vector<std::shared_ptr<ViewController>> ShownControllers() const;
    // A view of the window above the root view that passes through touches nothing in it takes.
    View& OverlayLayer(std::shared_ptr<View>& slot, int rank);
    // The window's pass hook: containers fill the window and presentations re-place their content.
    void LayoutPresentations();
    bool HandlePresentationKey(const Press& press);
    bool HandleMenuKeys(const Press& press);
    bool CoveredBySubview() const;
    // `r` (window points) in the canvas's device pixels.
    gfx::Rect DeviceRect(const gfx::Canvas& canvas, const gfx::Rect& r) const;
    // Draws the device pixels `device` of the canvas as one frame, in bands at once.
    void Paint(gfx::Canvas& canvas, const std::vector<gfx::Rect>& device);
    // One band of a frame: the background, then the root layer (beside the view's own Draw).
    using View::Draw;
    void Draw(gfx::Canvas& canvas, Layer::RenderOptions options);

    std::shared_ptr<ViewController> root_;
    std::shared_ptr<TouchDispatcher> dispatcher_;
    std::unique_ptr<LayoutEngine> engine_;
    std::unique_ptr<DamageTracker> damage_;
    std::weak_ptr<Responder> firstResponder_;
    TraitCollection traits_;
    gfx::Insets safeArea_;
    bool visible_ = false;
    bool switchingFocus_ = false;
    bool compositionCancelled_ = false;
    // Every layer cached at idle had its bitmap after the last frame that drew something.
    bool idleDone_ = false;
    // The scroll sequence in progress: its last event and the pan that took it, if one did.
    double lastScroll_ = -1e9;
    std::weak_ptr<PanGestureRecognizer> scrollPan_;
    std::shared_ptr<View> presentationLayer_;
    std::shared_ptr<View> menuLayer_;
    std::weak_ptr<MenuOverlayView> openMenu_;
    bool altAlone_ = false;  // Alt is down and no other key came since
    std::vector<std::shared_ptr<Presentation>> presentations_;
};

}  // namespace ui
