#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

ViewController::ViewController() = default;

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::GetView() {
    if (!view_) {
        LoadView();
        if (!view_) SetView(std::make_shared<View>());
        ViewDidLoad();
    }
    return view_;
}

void ViewController::SetView(std::shared_ptr<View> view) {
    if (view_) view_->controller_.reset();
    view_ = std::move(view);
    if (view_) view_->controller_ = std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::LoadView() {
    SetView(std::make_shared<View>());
}

TraitCollection ViewController::Traits() const {
    if (view_) return view_->Traits();
    TraitCollection t;
    if (overrideStyle_ != InterfaceStyle::kUnspecified) t.style = overrideStyle_;
    return t;
}

void ViewController::SetOverrideUserInterfaceStyle(InterfaceStyle style) {
    if (style == overrideStyle_) return;
    TraitCollection before = Traits();
    overrideStyle_ = style;
    if (view_) view_->PropagateTraitChange(before);
}

gfx::Insets ViewController::SafeAreaInsets() const {
    return view_ ? view_->SafeAreaInsets() : gfx::Insets{};
}

void ViewController::AddChild(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this) return;
    child->RemoveFromParent();
    child->parent_ = std::static_pointer_cast<ViewController>(shared_from_this());
    children_.push_back(std::move(child));
}

void ViewController::RemoveFromParent() {
    auto p = parent_.lock();
    if (!p) return;
    auto& c = p->children_;
    c.erase(std::remove_if(c.begin(), c.end(), [&](auto& x) { return x.get() == this; }), c.end());
    parent_.reset();
}

void ViewController::BeginAppearance(bool appearing, bool animated) {
    GetView();
    if (appearing) {
        ViewWillAppear(animated);
    } else {
        ViewWillDisappear(animated);
    }
    for (auto& c : std::vector<std::shared_ptr<ViewController>>(children_))
        c->BeginAppearance(appearing, animated);
}

void ViewController::EndAppearance(bool appearing, bool animated) {
    if (appearing) {
        ViewDidAppear(animated);
    } else {
        ViewDidDisappear(animated);
    }
    for (auto& c : std::vector<std::shared_ptr<ViewController>>(children_))
        c->EndAppearance(appearing, animated);
}

std::shared_ptr<Responder> ViewController::NextResponder() const {
    if (view_)
        if (auto s = view_->Superview()) return s;
    return parent_.lock();
}

std::shared_ptr<Window> ViewController::ResponderWindow() const {
    return view_ ? view_->GetWindow() : nullptr;
}

}  // namespace ui
