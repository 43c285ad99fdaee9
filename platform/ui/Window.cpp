#include "platform/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/render/BandPainter.h"
#include "platform/ui/Animator.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/LayerCache.h"
#include "platform/ui/MenuBarView.h"
#include "platform/ui/MenuSystem.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PencilInteraction.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ViewController.h"

namespace ui {

Window::Window() : Window(gfx::Rect{0, 0, 0, 0}) {}

namespace {

// A layer of the window above the root view: touches on it go to what lies below.
class PassThroughView : public View {
  public:
    explicit PassThroughView(int rank) : rank_(rank) {}
    int Rank() const { return rank_; }
    std::shared_ptr<View> HitTest(gfx::Point p, const Event* e) override {
        auto hit = View::HitTest(p, e);
        return hit.get() == this ? nullptr : hit;
    }
    // It draws nothing itself: a change inside damages only what its layers draw.
    gfx::Rect ContentExtent() override { return {}; }

  private:
    int rank_;
};

constexpr int kEscapeUsage = 41;
constexpr int kF10Usage = 67;
constexpr int kLeftAltUsage = 226;
constexpr int kRightAltUsage = 230;
constexpr long kSecondaryTouchId = -2;

}  // namespace

Window::Window(const gfx::Rect& frame) : View(frame) {
    dispatcher_ = std::make_shared<TouchDispatcher>(this);
    engine_ = std::make_unique<LayoutEngine>(*this);
    // The engine belongs to this window and goes first in its destructor.
    engine_->SetPassHook([this] { LayoutPresentations(); });
    damage_ = std::make_unique<DamageTracker>(GetLayer());
    SetBackgroundColor(Color::SystemBackground());
    damage_->AddAll();
}

Window::~Window() {
    // The engine and the tracker refer to this window's view and layer; they go first.
    engine_.reset();
    damage_.reset();
}

std::shared_ptr<Window> Window::ResponderWindow() const {
    return std::static_pointer_cast<Window>(const_cast<Window*>(this)->shared_from_this());
}

void Window::SetRootViewController(std::shared_ptr<ViewController> controller) {
    if (root_ && root_->IsViewLoaded()) root_->GetView()->RemoveFromSuperview();
    root_ = std::move(controller);
    if (visible_) MakeKeyAndVisible();
}

void Window::MakeKeyAndVisible() {
    visible_ = true;
    if (!root_) return;
    auto view = root_->GetView();
    if (view->Superview().get() == this) return;
    view->SetFrame(Bounds());
    root_->BeginAppearance(true, false);
    InsertSubview(view, 0);
    LayoutIfNeeded();
    root_->EndAppearance(true, false);
}

void Window::LayoutSubviews() {
    View::LayoutSubviews();
    // The root view always fills the window.
    if (root_ && root_->IsViewLoaded()) {
        auto v = root_->GetView();
        if (v->Superview().get() == this) v->SetFrame(Bounds());
    }
}

TraitCollection Window::WithSizeClasses(TraitCollection t, gfx::Size size) {
    if (t.idiom == Idiom::kTablet) {
        t.verticalSizeClass = SizeClass::kRegular;
        t.horizontalSizeClass = size.width < 507 ? SizeClass::kCompact : SizeClass::kRegular;
    } else {
        bool landscape = size.width > size.height;
        t.horizontalSizeClass =
            landscape && size.width >= 736 ? SizeClass::kRegular : SizeClass::kCompact;
        t.verticalSizeClass = landscape ? SizeClass::kCompact : SizeClass::kRegular;
    }
    return t;
}

void Window::SetBaseTraits(const TraitCollection& traits) {
    TraitCollection next = WithSizeClasses(traits, Bounds().size);
    if (next == traits_) return;
    TraitCollection before = Traits();
    traits_ = next;
    damage_->SetScale(traits.displayScale > 0 ? traits.displayScale : 1);
    damage_->AddAll();
    PropagateTraitChange(before);
}

void Window::SetInterfaceStyle(InterfaceStyle style) {
    TraitCollection t = traits_;
    t.style = style;
    SetBaseTraits(t);
}

void Window::SetSafeAreaInsets(const gfx::Insets& insets) {
    if (insets == safeArea_) return;
    safeArea_ = insets;
    engine_->SetSafeAreaInsets(insets);
    PropagateSafeAreaChange();
    SetNeedsLayout();
}

void Window::Resize(gfx::Size size) {
    if (size == Frame().size) return;
    auto controllers = ShownControllers();
    for (auto& c : controllers) c->ViewWillTransitionToSize(size);
    TraitCollection next = WithSizeClasses(traits_, size);
    bool classesChange = !(next == traits_);
    if (classesChange)
        for (auto& c : controllers) c->WillTransitionToTraitCollection(next);
    TraitCollection before = Traits();
    traits_ = next;
    SetFrame({Frame().origin, size});
    damage_->AddAll();
    if (root_ && root_->IsViewLoaded()) {
        auto v = root_->GetView();
        if (v->Superview().get() == this) v->SetFrame(Bounds());
    }
    if (classesChange) PropagateTraitChange(before);
    PropagateSafeAreaChange();
}

std::vector<std::shared_ptr<ViewController>> Window::ShownControllers() const {
    std::vector<std::shared_ptr<ViewController>> out;
    if (root_ && root_->IsViewLoaded()) out.push_back(root_);
    for (auto& p : presentations_)
        if (auto vc = p->PresentedViewController()) out.push_back(vc);
    return out;
}

View& Window::OverlayLayer(std::shared_ptr<View>& slot, int rank) {
    if (slot) return *slot;
    auto layer = View::Make<PassThroughView>(rank);
    layer->SetFrame(Bounds());
    // Layers keep their rank order above the root view, whatever order they are made in.
    size_t index = Subviews().size();
    for (size_t i = 0; i < Subviews().size(); ++i) {
        auto* other = dynamic_cast<PassThroughView*>(Subviews()[i].get());
        if (other && other->Rank() > rank) {
            index = i;
            break;
        }
    }
    InsertSubview(layer, index);
    slot = layer;
    return *slot;
}

void Window::AddPresentation(std::shared_ptr<Presentation> presentation) {
    if (!presentation || !presentation->ContainerView()) return;
    OverlayLayer(presentationLayer_, 0).AddSubview(presentation->ContainerView());
    presentations_.push_back(std::move(presentation));
}

void Window::RemovePresentation(const Presentation* presentation) {
    std::erase_if(presentations_, [&](auto& p) { return p.get() == presentation; });
}

void Window::LayoutPresentations() {
    if (presentationLayer_) presentationLayer_->SetFrame(Bounds());
    if (menuLayer_) {
        menuLayer_->SetFrame(Bounds());
        for (auto& v : std::vector<std::shared_ptr<View>>(menuLayer_->Subviews()))
            if (dynamic_cast<MenuOverlayView*>(v.get())) v->SetFrame(Bounds());
    }
    for (auto& p : std::vector<std::shared_ptr<Presentation>>(presentations_)) {
        if (!p->ContainerView()) continue;
        p->ContainerView()->SetFrame(Bounds());
        p->LayoutContainer(Bounds());
    }
}

void Window::ShowMenu(std::shared_ptr<MenuOverlayView> menu) {
    if (auto old = openMenu_.lock(); old && old != menu) old->Close(false);
    EditMenu::Shared().Hide();
    openMenu_ = menu;
    menu->SetFrame(Bounds());
    MenuLayer().AddSubview(menu);
}

void Window::MenuClosed(const MenuOverlayView* menu) {
    if (openMenu_.lock().get() == menu) openMenu_.reset();
}

void Window::CloseMenus() {
    if (auto m = openMenu_.lock()) m->Close(false);
    if (EditMenu::Shared().IsVisibleIn(*this)) EditMenu::Shared().Hide();
}

void Window::ToggleMenuBar() {
    if (auto open = std::dynamic_pointer_cast<MenuBarView>(openMenu_.lock())) {
        open->Close(true);
        return;
    }
    auto menus = MenuSystem::Shared().TopLevelMenus();
    if (!menus.empty()) MenuBarView::Show(*this, std::move(menus));
}

void Window::TakeFocus(std::shared_ptr<Responder> responder) {
    firstResponder_ = responder;
}

void Window::ReturnFocus(const Responder* holder, std::shared_ptr<Responder> previous) {
    auto current = firstResponder_.lock();
    if (current && current.get() != holder) return;  // someone else took it meanwhile
    firstResponder_.reset();
    if (previous && previous->ResponderWindow().get() == this &&
        previous->CanBecomeFirstResponder()) {
        firstResponder_ = previous;
        return;
    }
    if (root_ && root_->CanBecomeFirstResponder()) firstResponder_ = root_;
}

bool Window::MakeFirstResponder(std::shared_ptr<Responder> responder) {
    auto old = firstResponder_.lock();
    if (old == responder) return true;
    if (old) {
        if (!old->CanResignFirstResponder()) return false;
        // Resigning clears the slot only while `old` still holds it; the new responder takes
        // over, so no fallback to the root.
        switchingFocus_ = true;
        old->ResignFirstResponder();
        switchingFocus_ = false;
    }
    firstResponder_ = responder;
    return true;
}

void Window::ClearFirstResponder() {
    auto old = firstResponder_.lock();
    firstResponder_.reset();
    if (switchingFocus_ || !root_ || old == root_) return;
    if (root_->CanBecomeFirstResponder() && root_->ResponderWindow().get() == this)
        firstResponder_ = root_;
}

std::shared_ptr<Responder> Window::TargetForAction(const std::string& action,
                                                   const Responder* sender) const {
    std::shared_ptr<Responder> start = FirstResponder();
    if (!start) start = root_;
    for (auto r = start; r; r = r->NextResponder())
        if (r->CanPerformAction(action, sender)) return r;
    return nullptr;
}

bool Window::SendAction(const std::string& action, Responder* sender) {
    auto target = TargetForAction(action, sender);
    return target && target->PerformAction(action, sender);
}

void Window::HandleTouch(long id, Touch::Phase phase, gfx::Point location, double timestamp,
                         Touch::Type type, double force, double altitude, double azimuth) {
    // A touch anywhere outside the edit menu hides it and then goes on as usual.
    if (phase == Touch::Phase::kBegan) EditMenu::Shared().TouchBeganInWindow(*this, location);
    // A touch ends a pan that scrolling drives; the rest of that sequence scrolls views.
    if (phase == Touch::Phase::kBegan)
        if (auto pan = scrollPan_.lock(); pan && pan->IsScrolling()) pan->CancelScroll();
    dispatcher_->HandleTouch(id, phase, location, timestamp, type, force, altitude, azimuth);
}

void Window::HandleSecondaryClick(Touch::Phase phase, gfx::Point location, double timestamp) {
    if (phase == Touch::Phase::kBegan) EditMenu::Shared().TouchBeganInWindow(*this, location);
    dispatcher_->HandleTouch(kSecondaryTouchId, phase, location, timestamp, Touch::Type::kMouse,
                             1.0, 1.5707963267948966, 0, true);
}

void Window::HandlePencilDoubleTap() {
    PencilInteraction::DeliverDoubleTap(*this);
}

void Window::HandleHover(gfx::Point location) {
    if (auto m = openMenu_.lock()) m->HoverAt(location);
}

namespace {

constexpr int kBackspaceUsage = 42;

bool Matches(const KeyCommand& c, const Press& p) {
    uint32_t mask = kModShift | kModControl | kModAlternate | kModCommand;
    if ((c.modifiers & mask) != (p.modifiers & mask)) {
        // Shift is part of the character for printable inputs ("+" on a US keyboard).
        if ((c.modifiers & mask) != (p.modifiers & mask & ~kModShift)) return false;
    }
    if ((c.modifiers & kModNumericPad) && !(p.modifiers & kModNumericPad)) return false;
    // Shift the command does not ask for made the character: only the shifted one may match
    // (Shift+1 is "!", never "1").
    if ((p.modifiers & kModShift) && !(c.modifiers & kModShift)) return c.input == p.characters;
    return c.input == p.charactersIgnoringModifiers || c.input == p.characters;
}

}  // namespace

bool Window::HandlePresentationKey(const Press& press) {
    // One on its way out is no longer the key target: keys typed meanwhile go on as usual.
    std::shared_ptr<Presentation> top;
    for (auto it = presentations_.rbegin(); it != presentations_.rend() && !top; ++it)
        if (!(*it)->IsDismissing()) top = *it;
    if (!top) return false;
    if (top->TakesKeyboardFocus()) {
        // A modal dialog answers its own keys; nothing reaches the chain behind it.
        if (press.phase == Press::Phase::kBegan)
            if (auto vc = top->PresentedViewController()) vc->PressesBegan({press});
        return true;
    }
    return false;
}

bool Window::HandleMenuKeys(const Press& press) {
    bool alt = press.keyCode == kLeftAltUsage || press.keyCode == kRightAltUsage;
    if (press.phase != Press::Phase::kBegan) {
        // Alt pressed and released with nothing between shows the menu bar.
        bool lone = alt && altAlone_;
        if (alt) altAlone_ = false;
        if (lone) ToggleMenuBar();
        return lone;
    }
    altAlone_ = alt;
    if (alt) return true;
    if (press.keyCode == kF10Usage) {
        ToggleMenuBar();
        return true;
    }
    if (auto m = openMenu_.lock(); m && m->HandleMenuKey(press)) return true;
    if (press.keyCode == kEscapeUsage && EditMenu::Shared().IsVisibleIn(*this)) {
        EditMenu::Shared().Hide();
        return true;
    }
    return false;
}

bool Window::HandleKey(const Press& press) {
    if (HandleMenuKeys(press)) return false;
    if (HandlePresentationKey(press)) return false;
    std::shared_ptr<Responder> start = FirstResponder();
    if (!start) start = root_ ? std::static_pointer_cast<Responder>(root_) : nullptr;
    if (!start) start = shared_from_this();
    if (press.phase == Press::Phase::kBegan) {
        // While a text field is editing, plain keys type text: only commands with Command, Control
        // or Alt (or that ask for priority) run.
        bool editing = start->AcceptsTextInput();
        bool chord = (press.modifiers & (kModCommand | kModControl | kModAlternate)) != 0;
        // Key commands: first match along the chain whose responder can perform it now.
        for (auto r = start; r; r = r->NextResponder()) {
            for (const auto& c : r->KeyCommands()) {
                if (editing && !chord && !c.wantsPriorityOverSystemBehavior) continue;
                if (!Matches(c, press) || !r->CanPerformAction(c.action, r.get())) continue;
                if (c.handler) c.handler(c);
                return true;
            }
        }
        // Then the main menu's commands, in menu order; one no responder can perform is inert.
        for (const auto& c : MenuSystem::Shared().KeyCommands()) {
            if (editing && !chord && !c.wantsPriorityOverSystemBehavior) continue;
            if (!Matches(c, press)) continue;
            if (c.handler) {
                c.handler(c);
                return true;
            }
            if (SendAction(c.action, nullptr)) return true;
        }
        if (editing && press.keyCode == kBackspaceUsage) {
            start->DeleteBackward();
            return false;
        }
        // Escape nothing else used closes the topmost popover or sheet.
        if (press.keyCode == kEscapeUsage) {
            auto top = TopPresentation();
            if (top && top->DismissesOnEscape()) {
                top->DismissByUser(true);
                return false;
            }
        }
        start->PressesBegan({press});
    } else {
        start->PressesEnded({press});
    }
    return false;
}

void Window::HandleText(const std::string& text) {
    auto fr = FirstResponder();
    if (fr && fr->AcceptsTextInput()) fr->InsertText(text);
}

void Window::HandlePreedit(const std::string& text, size_t cursor) {
    auto fr = FirstResponder();
    if (fr && fr->AcceptsTextInput()) fr->SetMarkedText(text, cursor);
}

std::optional<gfx::Rect> Window::TextInputRect() const {
    auto fr = FirstResponder();
    if (!fr || !fr->AcceptsTextInput()) return std::nullopt;
    return fr->TextInputRect();
}

void Window::FinishTurn() {
    auto view = std::dynamic_pointer_cast<View>(FirstResponder());
    if (!view || !view->AcceptsTextInput()) return;
    for (const View* v = view.get(); v; v = v->Superview().get()) {
        if (v == this) return;
        if (v->IsHidden()) break;
    }
    view->ResignFirstResponder();
    // A view that left the window cannot clear the slot itself.
    if (FirstResponder() == view) ClearFirstResponder();
}

void Window::HandleScroll(gfx::Point location, double dx, double dy, double timestamp) {
    gfx::Point delta{dx * kWheelStep, dy * kWheelStep};
    bool first = timestamp - lastScroll_ >= PanGestureRecognizer::kScrollSequenceGap - 1e-9;
    lastScroll_ = timestamp;
    auto hit = HitTest(location);
    if (auto pan = scrollPan_.lock(); pan && pan->IsScrolling() && !first) {
        pan->ContinueScroll(delta * -1.0, timestamp);
        return;
    }
    scrollPan_.reset();
    if (first) {
        for (auto v = hit; v; v = v->Superview()) {
            for (auto& g : v->GestureRecognizers()) {
                auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
                if (!pan || !pan->AcceptsScrollInput()) continue;
                if (!pan->BeginScroll(location, delta * -1.0, timestamp)) continue;
                scrollPan_ = pan;
                return;
            }
        }
    }
    if (hit) hit->ScrollWheel(delta.x, delta.y);
}

void Window::Tick() {
    double now = Animator::Shared().Now();
    dispatcher_->Tick(now);
    if (auto pan = scrollPan_.lock()) pan->Tick(now);
}

// An opaque subview covering the whole window (the usual root view) hides the window's own
// background.
bool Window::CoveredBySubview() const {
    for (auto& v : Subviews()) {
        const Layer& l = v->GetLayer();
        if (!l.IsHidden() && l.PresentedOpacity() >= 1 && l.PresentedBackgroundColor().a >= 1 &&
            l.PresentedTransform().IsIdentity() && l.CornerRadius() == 0 &&
            l.PresentedFrame().Intersection(Bounds()) == Bounds())
            return true;
    }
    return false;
}

void Window::Render(gfx::Canvas& canvas) {
    Layer::ExtentScope extents;
    // Cached bitmaps are checked against the looks as of now.
    damage_->Fold();
    Paint(canvas, {DeviceRect(canvas, {{0, 0}, Bounds().size})});
}

gfx::Rect Window::DeviceRect(const gfx::Canvas& canvas, const gfx::Rect& r) const {
    double x0 = r.MinX(), y0 = r.MinY(), x1 = r.MaxX(), y1 = r.MaxY();
    cairo_user_to_device(canvas.Cairo(), &x0, &y0);
    cairo_user_to_device(canvas.Cairo(), &x1, &y1);
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

void Window::Paint(gfx::Canvas& canvas, const std::vector<gfx::Rect>& device) {
    Layer::RenderOptions frame;
    frame.caching = LayerCache::Shared().IsEnabled();
    frame.frame = Layer::NewFrame();
    frame.frameRegion = &device;
    frame.frameBounds = DeviceRect(canvas, {{0, 0}, Bounds().size});
    gfx::BandPainter::Paint(canvas, device, [&](gfx::Canvas& band, const auto& rects) {
        Layer::RenderOptions options = frame;
        options.deviceRegion = &rects;
        Draw(band, options);
    });
}

DamageRegion Window::RenderDamage(gfx::Canvas& canvas) {
    Layer::ExtentScope extents;
    DamageRegion region = damage_->Take();
    DamageRegion changed = damage_->ApplyScrolls(canvas, region);
    for (const gfx::Rect& r : region.Rects()) changed.Add(r);
    if (region.IsEmpty()) return changed;
    idleDone_ = false;
    std::vector<gfx::Rect> device;
    for (const gfx::Rect& r : region.Rects()) device.push_back(DeviceRect(canvas, r));
    Paint(canvas, device);
    return changed;
}

namespace {

struct IdleLayer {
    const Layer* layer;
    gfx::Point origin;  // device pixels, where a frame draws it
};

// The shown layers cached at idle under `layer`, whose origin a frame puts at `origin`: through
// shifts only (a scaled or turned subtree is drawn, not composited at rest).
void CollectIdleLayers(const Layer& layer, gfx::Point origin, double scale,
                       std::vector<IdleLayer>& out) {
    if (layer.IsCachedAtIdle()) out.push_back({&layer, origin});
    // Scrolled content lands on whole device pixels (Layer::RenderBody).
    gfx::Point scroll = layer.PresentedBoundsOrigin();
    origin = {origin.x - std::round(scroll.x * scale), origin.y - std::round(scroll.y * scale)};
    for (const auto& l : layer.Sublayers()) {
        gfx::Transform t = l->PresentedTransform();
        if (l->IsHidden() || l->PresentedOpacity() <= 0.001 || t.scaleX != 1 || t.scaleY != 1 ||
            t.rotationX != 0)
            continue;
        gfx::Rect f = l->PresentedFrame();
        CollectIdleLayers(
            *l,
            {origin.x + (f.X() + t.translateX) * scale, origin.y + (f.Y() + t.translateY) * scale},
            scale, out);
    }
}

}  // namespace

bool Window::RenderIdle(double seconds, const std::function<bool()>& interrupted) {
    if (idleDone_) return false;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Layer::ExtentScope extents;
    double scale = traits_.displayScale > 0 ? traits_.displayScale : 1;
    std::vector<IdleLayer> layers;
    CollectIdleLayers(GetLayer(), {0, 0}, scale, layers);
    gfx::Rect device{0, 0, std::round(Bounds().Width() * scale),
                     std::round(Bounds().Height() * scale)};
    bool made = false;
    auto stop = [&] {
        return std::chrono::steady_clock::now() >= end || (interrupted && interrupted());
    };
    for (const IdleLayer& l : layers) {
        if (made && stop()) return true;
        // One outside the window (scrolled away) waits until it shows.
        if (!l.layer->ExtentInRoot().Intersects(Bounds())) continue;
        made = l.layer->MakeIdleBitmap(scale, l.origin, device) || made;
    }
    // Memory for the next bitmap that fits no gap, touched now rather than in a frame.
    if (made && stop()) return true;
    LayerCache::Shared().KeepSpare();
    idleDone_ = true;
    return false;
}

void Window::Draw(gfx::Canvas& canvas, Layer::RenderOptions options) {
    canvas.Save();
    if (CoveredBySubview()) {
        options.skipBackgroundOf = &GetLayer();
    } else {
        // The frame starts opaque (a redrawn region is cleared to it).
        gfx::Color bg =
            BackgroundColor() ? BackgroundColor()->Resolved(Traits().style) : gfx::Color::Black();
        cairo_set_operator(canvas.Cairo(), CAIRO_OPERATOR_SOURCE);
        canvas.FillRect({0, 0, Bounds().Width(), Bounds().Height()}, bg.WithAlpha(1));
        cairo_set_operator(canvas.Cairo(), CAIRO_OPERATOR_OVER);
        // The window's own layer showing that same opaque colour would only fill it again.
        if (bg.a >= 1 && GetLayer().PresentedBackgroundColor() == bg)
            options.skipBackgroundOf = &GetLayer();
    }
    // The window's own layer is drawn at the origin whatever its frame says.
    canvas.Translate(-Frame().X(), -Frame().Y());
    GetLayer().Render(canvas, options);
    canvas.Restore();
}

}  // namespace ui
