#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Insets.h"
#include "platform/render/Size.h"
#include "platform/ui/ModalPresentationStyle.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TraitCollection.h"

namespace ui {

class NavigationController;
class NavigationItem;
class PopoverPresentationController;
class PresentationController;
class Storyboard;
struct StoryboardSegue;
class View;

// Owns a view and hears about its life: load, appearance, layout, size, trait and safe-area
// changes. The view is made on first use by LoadView.
class ViewController : public Responder {
  public:
    ViewController();
    ~ViewController() override;

    std::shared_ptr<View> GetView();
    bool IsViewLoaded() const { return view_ != nullptr; }
    void SetView(std::shared_ptr<View> view);
    void LoadViewIfNeeded() { GetView(); }

    virtual void LoadView();
    virtual void ViewDidLoad() {}
    virtual void ViewWillAppear(bool /*animated*/) {}
    virtual void ViewDidAppear(bool /*animated*/) {}
    virtual void ViewWillDisappear(bool /*animated*/) {}
    virtual void ViewDidDisappear(bool /*animated*/) {}
    virtual void ViewWillLayoutSubviews() {}
    virtual void ViewDidLayoutSubviews() {}
    virtual void UpdateViewConstraints() {}
    virtual void ViewWillTransitionToSize(gfx::Size /*size*/) {}
    // Before a resize changes a size class (the desktop's counterpart of a rotation).
    virtual void WillTransitionToTraitCollection(const TraitCollection& /*next*/) {}
    virtual void TraitCollectionDidChange(const TraitCollection& /*previous*/) {}
    virtual void ViewSafeAreaInsetsDidChange() {}

    TraitCollection Traits() const;
    InterfaceStyle OverrideUserInterfaceStyle() const { return overrideStyle_; }
    void SetOverrideUserInterfaceStyle(InterfaceStyle style);
    gfx::Insets SafeAreaInsets() const;

    // The title a navigation bar shows for this controller (unless its item has its own).
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);
    // Made on first use.
    std::shared_ptr<NavigationItem> GetNavigationItem();
    // The title the item shows: its own, else the controller's.
    std::string NavigationTitle();
    // The nearest navigation controller up the parent chain (this controller excluded).
    std::shared_ptr<NavigationController> GetNavigationController() const;

    // Child controllers (their views are placed by the parent).
    void AddChild(std::shared_ptr<ViewController> child);
    void RemoveFromParent();
    std::shared_ptr<ViewController> Parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& Children() const { return children_; }

    // The storyboard that made this controller (null for one made in code).
    std::shared_ptr<Storyboard> GetStoryboard() const { return storyboard_; }
    // Before an embed transition adds `segue.destination` as a child of this controller.
    virtual void PrepareForSegue(const StoryboardSegue& /*segue*/) {}
    // An embed transition: PrepareForSegue, then `child` becomes a child whose view (loaded now)
    // fills `container`.
    void EmbedChild(const std::string& identifier, std::shared_ptr<ViewController> child,
                    View& container);

    // ---- Presentation ----
    // Shows `controller` above this one (its view loads now). A controller that already presents
    // a popover dismisses it first; one that presents an alert or a sheet has the new one
    // stacked on top. The completion runs after the appearing animation.
    void Present(std::shared_ptr<ViewController> controller, bool animated,
                 std::function<void()> completion = {});
    // Dismisses what this controller presents (everything above it), or this controller when it
    // presents nothing. A controller already being dismissed is left alone.
    void Dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> PresentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> PresentingViewController() const { return presenting_.lock(); }
    ModalPresentationStyle GetModalPresentationStyle() const { return style_; }
    void SetModalPresentationStyle(ModalPresentationStyle style) { style_ = style; }
    // The popover settings (source, arrows, delegate) of a controller whose style is popover;
    // made on first use, null for other styles.
    std::shared_ptr<PopoverPresentationController> GetPopoverPresentationController();
    // The presentation showing this controller now (null when it is not presented).
    std::shared_ptr<PresentationController> GetPresentationController() const {
        return presentation_;
    }
    // While presented on top, keys go to this controller first and nothing behind it sees them;
    // focus returns to where it was when it goes.
    virtual bool HoldsKeyboardFocus() const { return false; }

    // The size the content wants in a popover (zero: the presentation's default).
    gfx::Size PreferredContentSize() const { return preferredSize_; }
    void SetPreferredContentSize(gfx::Size size);
    virtual void PreferredContentSizeDidChange() {}

    // Appearance callbacks in order; used by the window and by containers. The children hear
    // them too (a container that shows only some of its children says which).
    virtual void BeginAppearance(bool appearing, bool animated);
    virtual void EndAppearance(bool appearing, bool animated);

    std::shared_ptr<Responder> NextResponder() const override;
    std::shared_ptr<Window> ResponderWindow() const override;

  protected:
    // The presentation that shows this controller in a window with `traits`; by default from
    // the modal style (a popover adapts to a sheet on a compact width unless its delegate says
    // kNone, or when it has no source view).
    virtual std::shared_ptr<PresentationController> MakePresentationController(
        const TraitCollection& traits, const std::shared_ptr<ViewController>& presenting);
    // The user closed the presentation (a tap outside, Escape, a drag), after the disappear hooks.
    virtual void PresentationDidDismissByUser() {}

  private:
    friend class PresentationController;
    friend class Storyboard;

    std::shared_ptr<View> view_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    InterfaceStyle overrideStyle_ = InterfaceStyle::kUnspecified;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<PresentationController> presentation_;
    std::shared_ptr<PopoverPresentationController> popover_;
    ModalPresentationStyle style_ = ModalPresentationStyle::kSheet;
    gfx::Size preferredSize_;
    std::shared_ptr<Storyboard> storyboard_;
};

}  // namespace ui
