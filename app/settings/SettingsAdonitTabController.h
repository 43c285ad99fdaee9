#pragma once

#include <memory>

#include "app/settings/SettingsViewController.h"

namespace settings {

// The stylus page's table: no section while no pen is connected, else one section with the pen's
// name and battery, the two buttons' shortcuts and a list of the pen's details.
class SettingsAdonitTabController : public SettingsViewController {
  public:
    static std::shared_ptr<SettingsAdonitTabController> Make();

    // clear: no sections; otherwise the rows are made afresh from the pen's facts and the
    // registered shortcuts.
    void BuildRows(bool clear);
    void ViewDidLoad() override;

  private:
    SettingsAdonitTabController() = default;
};

}  // namespace settings
