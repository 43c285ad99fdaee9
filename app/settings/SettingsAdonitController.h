#pragma once

#include <memory>
#include <optional>

#include "app/settings/ColorUpdatableController.h"
#include "platform/core/Notification.h"
#include "platform/core/Subscription.h"
#include "platform/ui/ViewController.h"

namespace stylus {
class PressToConnectViewController;
}
namespace ui {
class ScrollView;
}

namespace settings {

class SettingsAdonitTabController;

// The stylus page: the pen's press-to-connect panel above a table of the connected pen and its
// buttons' shortcuts, both in one vertical scroll view. It follows the pen's connection notice
// while it lives and keeps "LAMYConnected" in step, so the next launch enables the pen.
class SettingsAdonitController : public ui::ViewController, public ColorUpdatableController {
  public:
    static constexpr double kConnectHeight = 150, kTableHeight = 400;

    SettingsAdonitController();
    ~SettingsAdonitController() override;

    // Empty until the view is loaded.
    std::shared_ptr<stylus::PressToConnectViewController> LAMYCtrl;
    std::shared_ptr<SettingsAdonitTabController> TableCtrl;
    std::shared_ptr<ui::ScrollView> ScrollWrapView;
    std::shared_ptr<ui::View> ScrollContentView;

    void ViewDidLoad() override;
    void BuildUI();
    void ConnectionChangedWithNote(const core::Notification& note);
    // No value: as the pen manager says now.
    void UpdateForConnection(std::optional<bool> connected);
    void RefreshStylusTable();
    void ApplyColors() override;

  private:
    // Ends with the page, so a notice never reaches a page that is gone.
    core::Subscription connection_;
};

}  // namespace settings
