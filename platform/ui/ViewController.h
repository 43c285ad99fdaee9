#pragma once

#include <memory>
#include <vector>

#include "platform/render/Insets.h"
#include "platform/render/Size.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TraitCollection.h"

namespace ui {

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
    virtual void TraitCollectionDidChange(const TraitCollection& /*previous*/) {}
    virtual void ViewSafeAreaInsetsDidChange() {}

    TraitCollection Traits() const;
    InterfaceStyle OverrideUserInterfaceStyle() const { return overrideStyle_; }
    void SetOverrideUserInterfaceStyle(InterfaceStyle style);
    gfx::Insets SafeAreaInsets() const;

    // Child controllers (their views are placed by the parent).
    void AddChild(std::shared_ptr<ViewController> child);
    void RemoveFromParent();
    std::shared_ptr<ViewController> Parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& Children() const { return children_; }

    // Appearance callbacks in order; used by the window and by containers.
    void BeginAppearance(bool appearing, bool animated);
    void EndAppearance(bool appearing, bool animated);

    std::shared_ptr<Responder> NextResponder() const override;
    std::shared_ptr<Window> ResponderWindow() const override;

  private:
    std::shared_ptr<View> view_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    InterfaceStyle overrideStyle_ = InterfaceStyle::kUnspecified;
};

}  // namespace ui
