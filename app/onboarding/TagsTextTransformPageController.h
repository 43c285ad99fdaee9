#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class View;
}

namespace settings {

// An onboarding page whose labels carry the tag language: when its view has loaded, each label
// that is a direct subview of ContentView shows its text transformed (MakeTaggedText).
class TagsTextTransformPageController : public ui::ViewController {
  public:
    std::shared_ptr<ui::View> ContentView;

    void ViewDidLoad() override;
    void TransformLabels();
};

}  // namespace settings
