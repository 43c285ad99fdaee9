#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controls/AppHaptics.h"
#include "app/controls/SoundManager.h"
#include "app/controls/Themable.h"
#include "platform/core/Subscription.h"
#include "platform/render/Font.h"
#include "platform/render/Path.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"

namespace controls {

// The one key class: every keypad key, the control box and top bar buttons and the scribble
// pad's tool buttons. A rounded face raised by a dark and a light outer shadow, sunk by inner
// shadows while pressed; a title or a symbol sized from the shared key fonts; the operation key
// the calculator receives and the feedback played on a tap.
//
// Creators call Make, set the optional fields, place the key, add their own actions, then Setup
// (so the key's feedback runs after the creator's action):
//   auto key = CalcButton::Make(pad, "7", 0, "", "", false, "_7");
//   key->isScience = true;
//   pad->Place(key, 0, 1);
//   key->AddAction(ui::kTouchUpInside, keyAction);
//   key->Setup();
class CalcButton : public ui::Button, public Themable {
  public:
    enum class Position { kDef = 0, kAbove = 1, kBelow = 2 };
    using Callback = std::function<void(CalcButton&)>;

    // Back to front after Setup: outerShadowLight, outerShadowDark, shapeLayer, innerShadowLight,
    // innerShadowDark, then the title, the image view and the symbol.
    std::shared_ptr<ui::Layer> innerShadowDark;
    std::shared_ptr<ui::Layer> innerShadowLight;
    std::shared_ptr<ui::Layer> outerShadowDark;
    std::shared_ptr<ui::Layer> outerShadowLight;
    std::shared_ptr<ui::ShapeLayer> shapeLayer;
    std::shared_ptr<ui::ImageView> symbol;

    bool isHl = false;  // emphasised: equals, or a memory key while memory holds values
    std::optional<ui::Color> customTextColor;
    bool isScience = false;
    std::optional<float> manualCornerRadius;  // 1000 or more: half the smaller side
    std::optional<float> fixedFontSize;
    float fontSizeMultiplier = 1.0f;
    std::string calcOperation;
    Position menuPosition = Position::kDef;
    Callback onLayouted;
    Callback onClickCustom;
    bool manualButtonRelease = false;  // stays pressed until its owner allows one release
    bool canRelease = false;
    SoundManager::SoundEvent soundEvent = SoundManager::SoundEvent::kButton;
    AppHaptics::HapticEvent hapEvent = AppHaptics::HapticEvent::kBasic;

    // Adds a new key to `parent`, placed by constraints, titled for the normal state. Decimal
    // mode 1 shows the locale's decimal separator, 2 and above ".". A non-empty asset or system
    // symbol name sets that symbol (without theming).
    static std::shared_ptr<CalcButton> Make(ui::View& parent, const std::string& title,
                                            int decimalMode, const std::string& assetSymbol,
                                            const std::string& systemSymbol, bool isHl,
                                            const std::string& calcOperation);

    // The common set-up, once, after the optional fields and placement. Returns the key.
    CalcButton& Setup();

    // An asset symbol ("Symbols/<name>") or a system symbol; replaces the image of an existing
    // symbol. A name without an image is logged and the key keeps its title.
    virtual void SetSymbol(const std::string& name, bool system, bool applyTheme);
    // Fits the title (and symbol) to the shared key font and the key's size; with `relayout`
    // the key asks to be laid out again when that changed it.
    virtual void UpdateFontSize(bool relayout);
    // Pins the key between the separators of one column / row of the keypad grid it is in.
    virtual CalcButton& PlaceInColumn(int column);
    virtual CalcButton& PlaceInRow(int row);
    // The title without underline or foreground colour (the state colours apply).
    virtual void ResetTitleAttributes();
    // The title font for the current state, before fitting.
    virtual gfx::Font Font() const;
    virtual std::shared_ptr<ui::ShapeLayer> MakeShapeLayer(double radius);
    virtual void SetupInnerShadow(ui::Layer& layer, bool dark);
    virtual void SetupOuterShadow(ui::Layer& layer, bool light);
    virtual double CornerRadius() const;

    // The pressed shadows without changing the highlight state.
    void ShowPressedLook();
    // Whether the key shows its pressed look now (inner shadows on), however it got it.
    bool ShowsPressedLook() const;
    void AnimateShadows(float outer, float inner);

    void SetHighlighted(bool highlighted) override;
    void LayoutSubviews() override;
    gfx::Point MenuAttachmentPoint() const override;
    void TouchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void TouchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void TouchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

    void ApplyThemeSelf(const std::string& theme) override;
    bool ApplyThemeToChildren() const override { return false; }

  protected:
    void StateDidChange() override;

  private:
    void OnTapped();
    void OnContextMenuOpen();
    void Feedback();
    // The title font fitted to the key: Font() at no more than the size limit.
    gfx::Font FittedFont() const;
    void ApplySymbolSize(double pointSize);
    // Lays out the shadow layers and the face for the current bounds.
    void LayoutLayers();
    static gfx::Path RingPath(const gfx::Rect& bounds, double radius);
    void PlaceOuterShadow(ui::Layer& layer, bool light, const gfx::Path& face);
    void PlaceInnerShadow(ui::Layer& layer, bool dark, const gfx::Path& face,
                          const gfx::Path& ring);

    core::Subscription applyNewSize_;
    bool highlightedBeforeTouch_ = false;
};

}  // namespace controls
