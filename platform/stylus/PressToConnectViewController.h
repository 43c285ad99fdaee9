#pragma once

#include <memory>

#include "platform/render/Font.h"
#include "platform/ui/Color.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Label;
}

namespace stylus {

// The panel where a pen would be paired: filled with the primary colour, a circle in the
// secondary colour holding a pen tip in the inner icon colour, and one line of text. No pen can
// pair on Linux, so the text says so and the panel takes no touch. The setters work before and
// after the view is loaded. Made by StylusManager::MakePressToConnectViewController.
class PressToConnectViewController : public ui::ViewController {
  public:
    static constexpr double kCircleSize = 64;

    PressToConnectViewController();
    ~PressToConnectViewController() override;

    void SetInnerIconColor(ui::Color color);
    void SetTextFont(gfx::Font font);
    void SetPrimaryColor(ui::Color color);
    void SetSecondaryColor(ui::Color color);
    const ui::Color& InnerIconColor() const { return inner_; }
    const ui::Color& PrimaryColor() const { return primary_; }
    const ui::Color& SecondaryColor() const { return secondary_; }
    const gfx::Font& TextFont() const { return font_; }

    void LoadView() override;

  private:
    void ApplyLook();

    ui::Color inner_ = ui::Color::WhiteColor();
    ui::Color primary_ = ui::Color::SystemBackground();
    ui::Color secondary_ = ui::Color::SystemBlue();
    gfx::Font font_ = gfx::Font::System(17);
    std::shared_ptr<ui::View> circle_;
    std::shared_ptr<ui::Label> text_;
};

}  // namespace stylus
