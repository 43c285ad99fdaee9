#pragma once

#include <memory>

#include "platform/ui/MenuPanelView.h"
#include "platform/ui/Press.h"
#include "platform/ui/View.h"

namespace ui {

class Window;

// An open menu over the whole window (a popup menu or the menu bar): it gets keys and hover
// first, a touch outside its panels closes it and goes no further, and picking a row closes it
// and then runs the row. Opens and closes with a 0.15 s fade. One is open at a time.
class MenuOverlayView : public View {
  public:
    static constexpr double kFadeDuration = 0.15;
    static constexpr double kMargin = 8;

    // Shows it over `window`, closing the menu open there before.
    void Open(Window& window);
    void Close(bool animated);
    bool IsOpen() const { return open_; }
    const std::shared_ptr<MenuPanelView>& Panel() const { return panel_; }

    // Up/Down move the highlight, Return picks, Escape closes. True when the key was used.
    virtual bool HandleMenuKey(const Press& press);
    // The mouse moved without a button (window coordinates).
    virtual void HoverAt(gfx::Point p);

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet& touches, const Event& event) override;

  protected:
    // Replaces the panel (the menu bar switches menus).
    void SetPanel(std::shared_ptr<MenuPanelView> panel);
    // A touch began outside the panel (this view's coordinates): true when the subclass used it.
    virtual bool TouchBeganOffPanel(gfx::Point /*p*/) { return false; }
    void Pick(int row);

  private:
    int PanelRowAt(gfx::Point p) const;

    std::shared_ptr<MenuPanelView> panel_;
    bool open_ = false;
    bool tracking_ = false;
};

}  // namespace ui
