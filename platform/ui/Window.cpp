#include "platform/ui/Window.h"

#include "platform/ui/Animator.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/ViewController.h"

namespace ui {

Window::Window() : Window(gfx::Rect{0, 0, 0, 0}) {}

Window::Window(const gfx::Rect& frame) : View(frame) {
    dispatcher_ = std::make_shared<TouchDispatcher>(this);
    engine_ = std::make_unique<LayoutEngine>(*this);
    SetBackgroundColor(Color::SystemBackground());
}

Window::~Window() {
    // The engine refers to this window as its root; it goes first.
    engine_.reset();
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
    AddSubview(view);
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

void Window::SetBaseTraits(const TraitCollection& traits) {
    if (traits == traits_) return;
    TraitCollection before = Traits();
    traits_ = traits;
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
    if (root_ && root_->IsViewLoaded()) root_->ViewWillTransitionToSize(size);
    SetFrame({Frame().origin, size});
    if (root_ && root_->IsViewLoaded()) {
        auto v = root_->GetView();
        if (v->Superview().get() == this) v->SetFrame(Bounds());
    }
    PropagateSafeAreaChange();
}

bool Window::MakeFirstResponder(std::shared_ptr<Responder> responder) {
    auto old = firstResponder_.lock();
    if (old == responder) return true;
    if (old) {
        if (!old->CanResignFirstResponder()) return false;
        // Resigning clears the slot only while `old` still holds it.
        old->ResignFirstResponder();
    }
    firstResponder_ = responder;
    return true;
}

void Window::HandleTouch(long id, Touch::Phase phase, gfx::Point location, double timestamp,
                         Touch::Type type, double force) {
    dispatcher_->HandleTouch(id, phase, location, timestamp, type, force);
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
    return c.input == p.charactersIgnoringModifiers || c.input == p.characters;
}

}  // namespace

bool Window::HandleKey(const Press& press) {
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
        if (editing && press.keyCode == kBackspaceUsage) {
            start->DeleteBackward();
            return false;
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

void Window::HandleScroll(gfx::Point location, double dx, double dy) {
    if (auto v = HitTest(location)) v->ScrollWheel(dx * kWheelStep, dy * kWheelStep);
}

void Window::Tick() {
    dispatcher_->Tick(Animator::Shared().Now());
}

void Window::Render(gfx::Canvas& canvas) {
    gfx::Color bg =
        BackgroundColor() ? BackgroundColor()->Resolved(Traits().style) : gfx::Color::Black();
    canvas.Save();
    // Skip the fill when an opaque subview covers the whole window anyway (the usual root view).
    bool covered = false;
    for (auto& v : Subviews()) {
        const Layer& l = v->GetLayer();
        if (!l.IsHidden() && l.PresentedOpacity() >= 1 && l.PresentedBackgroundColor().a >= 1 &&
            l.PresentedTransform().IsIdentity() && l.CornerRadius() == 0 &&
            l.PresentedFrame().Intersection(Bounds()) == Bounds())
            covered = true;
    }
    if (!covered) canvas.FillRect({0, 0, Bounds().Width(), Bounds().Height()}, bg.WithAlpha(1));
    // The window's own layer is drawn at the origin whatever its frame says.
    canvas.Translate(-Frame().X(), -Frame().Y());
    GetLayer().Render(canvas);
    canvas.Restore();
}

}  // namespace ui
