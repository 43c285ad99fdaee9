#pragma once

#include "platform/ui/ViewController.h"

// The sample screen: labels with each option, keys raised and pressed, symbols, named colours.
class GalleryController : public ui::ViewController {
  public:
    void LoadView() override;
    void TraitCollectionDidChange(const ui::TraitCollection& previous) override;

  private:
    void Recolor();
};
