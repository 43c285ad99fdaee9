/*
 * Gives a controller its view on first request, links it into a tree of parents and children, and
 * starts or ends its presentation above another controller. Ownership runs downwards: a parent
 * holds its children strongly and a child holds its parent weakly. Present picks the host and
 * MakePresentationController picks the kind of presentation, which then does the showing and the
 * closing; the code here reads presented_ and presentation_ but never sets them. Linking,
 * presenting and SetView go through shared_from_this, so a shared_ptr must already own the
 * controller by then.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/AlertPresentationController.h"
#include "platform/ui/FormSheetPresentationController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/SheetPresentationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace ui {

ViewController::ViewController() = default;

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::GetView() {
    // view_ is set before ViewDidLoad runs, so that hook can call GetView without loading again. A
    // LoadView override must not call GetView before SetView, or the two would recurse without
    // end.
    if (!view_) {
        LoadView();
        // An override of LoadView that sets nothing still ends up with a plain view, so callers
        // never get null here.
        if (!view_) SetView(std::make_shared<View>());
        ViewDidLoad();
    }
    return view_;
}

// The old view loses its link before the new one gains it, which also keeps the link right when
// the same view is set again. Setting null unloads the view, and the next GetView loads a new one.
void ViewController::SetView(std::shared_ptr<View> view) {
    if (view_) view_->controller_.reset();
    view_ = std::move(view);
    if (view_) view_->controller_ = std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::LoadView() {
    SetView(std::make_shared<View>());
}

// Asking for traits does not load the view; until there is one, the answer is the defaults plus
// the override style.
TraitCollection ViewController::Traits() const {
    if (view_) return view_->Traits();
    TraitCollection t;
    if (overrideStyle_ != InterfaceStyle::kUnspecified) t.style = overrideStyle_;
    return t;
}

void ViewController::SetOverrideUserInterfaceStyle(InterfaceStyle style) {
    if (style == overrideStyle_) return;
    // Taken before the style changes, because the views are told what the traits were.
    TraitCollection before = Traits();
    overrideStyle_ = style;
    // While presented, the presentation's chrome (a popover's panel and arrow, a sheet's
    // background) wears the controller's style too.
    if (presentation_)
        if (const auto& container = presentation_->ContainerView())
            container->SetOverrideUserInterfaceStyle(style);
    if (view_) view_->PropagateTraitChange(before);
}

gfx::Insets ViewController::SafeAreaInsets() const {
    return view_ ? view_->SafeAreaInsets() : gfx::Insets{};
}

void ViewController::SetTitle(std::string title) {
    title_ = std::move(title);
    if (auto nav = GetNavigationController()) nav->NavigationItemDidChange(*this);
}

std::shared_ptr<NavigationItem> ViewController::GetNavigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>();
    return navigationItem_;
}

std::string ViewController::NavigationTitle() {
    // An item title that is set but empty still wins: the test is whether there is one, not
    // whether it has text.
    const auto& own = GetNavigationItem()->Title();
    return own ? *own : title_;
}

std::shared_ptr<NavigationController> ViewController::GetNavigationController() const {
    for (auto c = Parent(); c; c = c->Parent())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) return nav;
    return nullptr;
}

void ViewController::AddChild(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this) return;
    // Leaving the old parent first keeps the child in one list only. Adding a child again to the
    // same parent moves it to the end.
    child->RemoveFromParent();
    child->parent_ = std::static_pointer_cast<ViewController>(shared_from_this());
    children_.push_back(std::move(child));
}

void ViewController::EmbedChild(const std::string& identifier,
                                std::shared_ptr<ViewController> child, View& container) {
    if (!child) return;
    // Runs ahead of GetView so that the controller can configure the child before ViewDidLoad,
    // unless its view was already loaded.
    PrepareForSegue(StoryboardSegue{identifier, this, child});
    AddChild(child);
    auto view = child->GetView();
    view->SetTranslatesAutoresizingMaskIntoConstraints(false);
    container.AddSubview(view);
    LayoutConstraint::Activate({
        view->TopAnchor().ConstraintEqualTo(container.TopAnchor()),
        view->BottomAnchor().ConstraintEqualTo(container.BottomAnchor()),
        view->LeadingAnchor().ConstraintEqualTo(container.LeadingAnchor()),
        view->TrailingAnchor().ConstraintEqualTo(container.TrailingAnchor()),
    });
}

// Undoes only the link between controllers; the view stays where it is in the view tree.
void ViewController::RemoveFromParent() {
    auto p = parent_.lock();
    if (!p) return;
    auto& c = p->children_;
    c.erase(std::remove_if(c.begin(), c.end(), [&](auto& x) { return x.get() == this; }), c.end());
    parent_.reset();
}

void ViewController::BeginAppearance(bool appearing, bool animated) {
    // Loads the view first, so ViewDidLoad comes before ViewWillAppear.
    GetView();
    if (appearing) {
        ViewWillAppear(animated);
    } else {
        ViewWillDisappear(animated);
    }
    // Walks a copy, since a hook may add or remove children; one removed midway still hears this
    // call.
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

void ViewController::Present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    // A controller that is already presented is left as it is, and the completion does not run.
    if (!controller || controller.get() == this || controller->presentation_) return;
    auto window = ResponderWindow();
    if (!window) {
        core::Log::Warning("present: the presenting controller is not in a window");
        return;
    }
    // A presentation is never dropped: an open menu or a popover above gives way, an alert or
    // sheet carries the new one on top.
    window->CloseMenus();
    auto host = std::static_pointer_cast<ViewController>(shared_from_this());
    // Climbs to the topmost presentation that stays. With a sheet A above this controller and a
    // popover B above A, host becomes A, B is finished without animation, and the new one goes on
    // A. Each pass reads host->presented_ again, so the loop relies on the two closing calls
    // having cleared it by the time they return.
    while (auto above = host->presented_) {
        auto p = above->presentation_;
        if (!p) break;
        if (p->IsDismissing()) {
            p->CompleteDismissalNow();
        } else if (p->YieldsToNewerPresentation()) {
            p->Finish(false, {});
        } else {
            host = above;
        }
    }
    auto presentation = controller->MakePresentationController(window->Traits(), host);
    presentation->Start(*window, host, animated, std::move(completion));
}

void ViewController::Dismiss(bool animated, std::function<void()> completion) {
    // Only the nearest presentation above is told to finish. With nothing to finish, the
    // completion is dropped.
    if (auto above = presented_) {
        if (auto p = above->presentation_) p->Finish(animated, std::move(completion));
        return;
    }
    if (auto p = presentation_) p->Finish(animated, std::move(completion));
}

std::shared_ptr<PopoverPresentationController> ViewController::GetPopoverPresentationController() {
    if (style_ != ModalPresentationStyle::kPopover) return nullptr;
    // Kept between calls, so settings made before Present are on the same object that
    // MakePresentationController returns.
    if (!popover_)
        popover_ = std::make_shared<PopoverPresentationController>(
            std::static_pointer_cast<ViewController>(shared_from_this()));
    return popover_;
}

void ViewController::SetPreferredContentSize(gfx::Size size) {
    if (size == preferredSize_) return;
    preferredSize_ = size;
    PreferredContentSizeDidChange();
    if (presentation_ && presentation_->ContainerView())
        presentation_->ContainerView()->SetNeedsLayout();
}

std::shared_ptr<PresentationController> ViewController::MakePresentationController(
    const TraitCollection& traits, const std::shared_ptr<ViewController>&) {
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    switch (style_) {
        case ModalPresentationStyle::kPopover: {
            auto popover = GetPopoverPresentationController();
            if (!popover->ShouldAdaptToSheet(traits)) return popover;
            return std::make_shared<SheetPresentationController>(self);
        }
        case ModalPresentationStyle::kAlert:
            return std::make_shared<AlertPresentationController>(self);
        case ModalPresentationStyle::kFormSheet:
            // A tablet window 500 wide is compact (Window::WithSizeClasses draws the line at 507),
            // so a form sheet becomes a plain sheet; at 600 it stays a form sheet.
            if (traits.horizontalSizeClass == SizeClass::kCompact) break;
            return std::make_shared<FormSheetPresentationController>(self);
        case ModalPresentationStyle::kSheet:
        case ModalPresentationStyle::kNone:
            break;
    }
    return std::make_shared<SheetPresentationController>(self);
}

// Actions and keys climb from the view's superview when it has one, and otherwise jump to the
// parent controller.
std::shared_ptr<Responder> ViewController::NextResponder() const {
    if (view_)
        if (auto s = view_->Superview()) return s;
    return parent_.lock();
}

// Null until the view is loaded and in a window, which is why Present refuses a controller that is
// not shown yet.
std::shared_ptr<Window> ViewController::ResponderWindow() const {
    return view_ ? view_->GetWindow() : nullptr;
}

}  // namespace ui
