#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/AttributedString.h"
#include "platform/render/Image.h"
#include "platform/render/Insets.h"
#include "platform/ui/ContentAlignment.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

class LongPressGestureRecognizer;
class Menu;

// A control with a title and/or an image per state, laid out side by side (image first) inside
// the content insets. Missing values for a state fall back to the normal state's. A tap (and a
// programmatic touch-up-inside) also sends the primary action.
// Create with View::Make<Button>(), which adds the title and image subviews.
class Button : public Control {
  public:
    Button();

    void SetTitle(std::optional<std::string> title, uint32_t state = kStateNormal);
    std::optional<std::string> TitleForState(uint32_t state) const;
    void SetAttributedTitle(std::optional<gfx::AttributedString> title,
                            uint32_t state = kStateNormal);
    std::optional<gfx::AttributedString> AttributedTitleForState(uint32_t state) const;
    void SetTitleColor(std::optional<Color> color, uint32_t state = kStateNormal);
    std::optional<Color> TitleColorForState(uint32_t state) const;
    void SetImage(std::shared_ptr<gfx::Image> image, uint32_t state = kStateNormal);
    std::shared_ptr<gfx::Image> ImageForState(uint32_t state) const;

    std::string CurrentTitle() const;
    Color CurrentTitleColor() const;
    std::shared_ptr<gfx::Image> CurrentImage() const;

    const std::shared_ptr<Label>& TitleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::ImageView>& GetImageView() const { return imageView_; }

    gfx::Insets ContentInsets() const { return contentInsets_; }
    void SetContentInsets(const gfx::Insets& insets);
    gfx::Insets TitleInsets() const { return titleInsets_; }
    void SetTitleInsets(const gfx::Insets& insets);
    gfx::Insets ImageInsets() const { return imageInsets_; }
    void SetImageInsets(const gfx::Insets& insets);
    ContentHorizontalAlignment HorizontalAlignment() const { return hAlign_; }
    void SetHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment VerticalAlignment() const { return vAlign_; }
    void SetVerticalAlignment(ContentVerticalAlignment a);

    // A menu: opened by a tap when it is the primary action, else by a long press (or at once by
    // a right click). Opening sends kMenuActionTriggered once; a pick runs after it closed.
    const std::shared_ptr<Menu>& GetMenu() const { return menu_; }
    void SetMenu(std::shared_ptr<Menu> menu);
    bool ShowsMenuAsPrimaryAction() const { return menuPrimary_; }
    void SetShowsMenuAsPrimaryAction(bool primary);
    // Where the menu attaches, in this button's coordinates: its leading edge at the point's x,
    // below the point when it lies at or below the button's middle, else above it.
    virtual gfx::Point MenuAttachmentPoint() const { return {0, Bounds().Height()}; }
    void OpenMenu();

    void SendActions(uint32_t events) override;
    void LayoutSubviews() override;
    gfx::Size IntrinsicContentSize() const override;
    void TintColorDidChange() override { UpdateForState(); }

  protected:
    void DidMake() override;
    void StateDidChange() override { UpdateForState(); }
    void TraitCollectionDidChange(const TraitCollection&) override { UpdateForState(); }
    // Shows the title, colour and image of the current state.
    void UpdateForState();

  private:
    void UpdateMenuRecognizer();

    std::shared_ptr<Menu> menu_;
    bool menuPrimary_ = false;
    std::shared_ptr<LongPressGestureRecognizer> menuPress_;
    template <typename T>
    static std::optional<T> Lookup(const std::map<uint32_t, T>& m, uint32_t state);
    template <typename T>
    void Store(std::map<uint32_t, T>& m, uint32_t state, std::optional<T> value);
    // Sizes of the shown image and title (zero when hidden).
    std::pair<gfx::Size, gfx::Size> ContentSizes() const;

    std::map<uint32_t, std::string> titles_;
    std::map<uint32_t, gfx::AttributedString> attributedTitles_;
    std::map<uint32_t, Color> titleColors_;
    std::map<uint32_t, std::shared_ptr<gfx::Image>> images_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ui::ImageView> imageView_;
    gfx::Insets contentInsets_;
    gfx::Insets titleInsets_;
    gfx::Insets imageInsets_;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::kCenter;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::kCenter;
};

}  // namespace ui
