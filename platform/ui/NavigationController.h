#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/Rect.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Control;
class NavigationBar;
class TableView;

// A stack of pages under a navigation bar. Its view holds the bar at the top of its safe area
// and the top page's view filling the rest; the stacked controllers are its children, and only
// the top one's view is in the tree once a transition has ended (identifiers stay unique and
// nothing below is hit).
//
// A push slides the new page in from the trailing edge over 0.3 s ease-in-out while the old one
// moves a third of the width toward the leading edge; a pop mirrors it. The old page hears
// will-disappear and the new one will-appear before, did-disappear and did-appear after. Touches
// are ignored during a transition; a push or pop asked for during one runs after it.
//
// Keyboard (while it holds focus as a presentation, or as the window's root): Tab and Shift+Tab
// move through the bar's buttons and then the rows of the top page's tables, wrapping; Down and
// Up move between the rows of the focused table; Return and Space activate (a bar button is
// pressed, a row with a switch flips it, any other row is selected as by a tap); Left and Right
// turn a row's switch off and on or step its stepper; Escape pops, or at the root dismisses the
// presentation. The focused view shows a ring while focus was last moved by a key; a touch hides
// it. A page pushed while the ring shows starts on its first checked row, else its first row;
// after a pop the page below gets its focus back.
class NavigationController : public ViewController {
  public:
    static constexpr double kTransitionDuration = 0.3;

    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& ViewControllers() const { return stack_; }
    std::shared_ptr<ViewController> TopViewController() const;
    void PushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Nothing with one page on the stack.
    void PopViewController(bool animated);
    bool IsTransitioning() const { return transitioning_; }

    // Made with the view.
    std::shared_ptr<NavigationBar> GetNavigationBar();

    // A controller on the stack changed its title or item.
    void NavigationItemDidChange(ViewController& controller);

    bool HoldsKeyboardFocus() const override { return holdsFocus_; }
    void SetHoldsKeyboardFocus(bool holds) { holdsFocus_ = holds; }
    void PressesBegan(const std::vector<Press>& presses) override;
    // Handles one key; whether it was used.
    bool HandleFocusKey(const Press& press);
    // What has focus on the top page (the bar's buttons, or a row of a table).
    std::shared_ptr<Control> FocusedButton() const;
    std::shared_ptr<TableView> FocusedTable() const;
    std::optional<IndexPath> FocusedRow() const;
    bool ShowsFocusRing() const { return ring_; }

    void LoadView() override;
    void ViewWillAppear(bool animated) override;
    void ViewDidLayoutSubviews() override;
    void BeginAppearance(bool appearing, bool animated) override;
    void EndAppearance(bool appearing, bool animated) override;

  protected:
    // After every finished push or pop (focus bookkeeping, tests).
    virtual void DidShow(ViewController& /*controller*/, bool /*pushed*/) {}

  private:
    // One place keyboard focus can be.
    struct Focus {
        enum class Kind { kNone, kBack, kRight, kRow } kind = Kind::kNone;
        std::weak_ptr<TableView> table;
        IndexPath path;
    };
    std::vector<Focus> FocusChain();
    std::vector<std::shared_ptr<TableView>> PageTables();
    // Moves focus there (scrolling a row into view); false when a row says it cannot take it.
    bool FocusOn(const Focus& focus);
    void ApplyFocus();
    void ClearFocus();
    void MoveFocus(int step);    // Tab order, wrapping
    void MoveInTable(int step);  // Down/Up
    void FocusNewPage();
    void Activate();
    void Adjust(bool up);
    void HideRing();
    bool SameFocus(const Focus& a, const Focus& b) const;

    void Transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                    bool push, bool animated);
    void UpdateBar(bool animated);
    gfx::Rect ContentFrame() const;
    void RunPending();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool transitioning_ = false;
    std::deque<std::function<void()>> pending_;
    bool holdsFocus_ = false;
    Focus focus_;
    bool ring_ = false;
    std::vector<Focus> saved_;  // the focus each page below the top had when it was covered
};

}  // namespace ui
