#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

// The alert page: the two-button confirmation over the dimmed page; on a compact width (the
// phone idiom) an action sheet at the bottom instead.
class AlertPageController : public ui::ViewController {
  public:
    void LoadView() override;
    void ViewDidAppear(bool animated) override;

  private:
    void ShowQuestion();
};
