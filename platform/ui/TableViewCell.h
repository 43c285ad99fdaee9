#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Insets.h"
#include "platform/ui/ListContentConfiguration.h"
#include "platform/ui/View.h"

namespace ui {

class ImageView;
class Label;

// A row of a table view: a content view (its subviews are laid out by constraints; its
// transform may be set, e.g. to flip a row back inside a flipped table), an optional background
// view behind it and an accessory at the trailing side. Cells with a reuse identifier are made
// by the factory registered for it and reused once their row leaves the view; cells without one
// belong to whoever made them (a table shows them and drops them again).
//
// The cell draws its own selection fill, its separator (placed by the table) and the standard
// accessories; the standard content (ListContentConfiguration) is a title label, a secondary
// label and an image view in the content view, placed by frame.
class TableViewCell : public View {
  public:
    // kValue1: title at the leading side, secondary text at the trailing side; kDefault: the
    // secondary text under the title.
    enum class Style { kDefault, kValue1 };
    enum class SelectionStyle { kNone, kDefault };
    enum class AccessoryType { kNone, kDisclosureIndicator, kCheckmark };

    static constexpr double kMargin = 16;
    static constexpr double kImageSize = 30;

    TableViewCell();
    explicit TableViewCell(Style style);
    ~TableViewCell() override;

    Style GetStyle() const { return style_; }
    const std::string& ReuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& ContentView() const { return contentView_; }
    const std::shared_ptr<View>& BackgroundView() const { return backgroundView_; }
    void SetBackgroundView(std::shared_ptr<View> view);

    // Called when the table hands the cell out again, before the data source binds it.
    virtual void PrepareForReuse() {}

    // ---- Standard content ----
    ListContentConfiguration DefaultContentConfiguration() const;
    const std::optional<ListContentConfiguration>& ContentConfiguration() const { return config_; }
    // Shows the configuration in place (the labels are kept and updated).
    void SetContentConfiguration(const ListContentConfiguration& config);
    // The content's views (null before a configuration was set).
    const std::shared_ptr<Label>& TextLabel() const { return textLabel_; }
    const std::shared_ptr<Label>& SecondaryTextLabel() const { return secondaryLabel_; }
    const std::shared_ptr<ImageView>& ContentImageView() const { return imageView_; }

    // ---- Accessory ----
    AccessoryType GetAccessoryType() const { return accessoryType_; }
    void SetAccessoryType(AccessoryType type);
    // Trailing, vertically centred at its own size; replaces the accessory type's drawing.
    const std::shared_ptr<View>& AccessoryView() const { return accessoryView_; }
    void SetAccessoryView(std::shared_ptr<View> view);

    // ---- Selection ----
    SelectionStyle GetSelectionStyle() const { return selectionStyle_; }
    void SetSelectionStyle(SelectionStyle style);
    bool IsHighlighted() const { return highlighted_; }
    virtual void SetHighlighted(bool highlighted, bool animated = false);
    bool IsSelected() const { return selected_; }
    virtual void SetSelected(bool selected, bool animated = false);

    // ---- Separator ----
    // Overrides the table's separator inset (left and right are used).
    const std::optional<gfx::Insets>& SeparatorInset() const { return separatorInset_; }
    void SetSeparatorInset(std::optional<gfx::Insets> inset);

    // ---- Keyboard focus ----
    bool CanTakeFocus() const { return canTakeFocus_; }
    void SetCanTakeFocus(bool can) { canTakeFocus_ = can; }
    bool IsFocused() const { return focused_; }
    // The ring shows while focus was last moved by a key.
    void SetFocused(bool focused, bool ring);

    // The content view's fitting size at the target width (its height decides an automatic row).
    gfx::Size SystemLayoutSizeFitting(gfx::Size target) override;
    void LayoutSubviews() override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    void TintColorDidChange() override { SetNeedsDisplay(); }

  protected:
    void DidMake() override;

  private:
    friend class TableView;
    // The width kept free at the trailing side for the accessory (0 without one).
    double AccessoryWidth() const;
    void LayoutContent();
    void NameContentViews();
    // Set by the table: whether and where the separator line is drawn (cell coordinates).
    void SetSeparator(bool shown, double left, double right, const Color& color);

    Style style_ = Style::kDefault;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::optional<ListContentConfiguration> config_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> secondaryLabel_;
    std::shared_ptr<ImageView> imageView_;
    AccessoryType accessoryType_ = AccessoryType::kNone;
    std::shared_ptr<View> accessoryView_;
    SelectionStyle selectionStyle_ = SelectionStyle::kDefault;
    bool highlighted_ = false;
    bool selected_ = false;
    std::optional<gfx::Insets> separatorInset_;
    bool separatorShown_ = false;
    double separatorLeft_ = 0, separatorRight_ = 0;
    Color separatorColor_;
    bool canTakeFocus_ = true;
    bool focused_ = false;
    bool focusRing_ = false;
};

}  // namespace ui
