#pragma once

#include <functional>
#include <memory>

#include "app/settings/ColorUpdatableController.h"
#include "app/settings/SettingsCell.h"
#include "platform/ui/ViewController.h"

namespace settings {

// A row that pushes a page of its own, titled with the row's title, onto the host's navigation
// controller and asks it to take the theme colours.
class SettingsCustomSubmenuCell : public SettingsCell {
  public:
    // The page to push: one controller that is both a view controller and colour-updatable,
    // so a page without the colour operation cannot be made.
    struct Page {
        std::shared_ptr<ui::ViewController> controller;
        std::shared_ptr<ColorUpdatableController> colors;

        template <typename T>
        static Page Of(std::shared_ptr<T> page) {
            return {page, page};
        }
    };

    using SettingsCell::SettingsCell;
    std::function<Page()> ctrlFactory;
    void OnSelected(ui::ViewController& host) override;
};

}  // namespace settings
