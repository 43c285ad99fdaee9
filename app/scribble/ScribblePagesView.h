#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/Themable.h"
#include "app/scribble/PencilDrawingAreaDelegate.h"
#include "app/scribble/ScribblePageInfoViewDelegate.h"
#include "app/scribble/ScribblePageView.h"
#include "app/scribble/ScribblePagesViewDelegate.h"
#include "app/scribble/ScribbleTool.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace scribble {

// The swiping stack of note pages: the current page and two hidden neighbours that travel with
// it. A horizontal pan (two fingers, one with pencil-only drawing, or wheel and touchpad
// scrolling) drags the current page; releasing at 60 % of the width (a throw counts towards a
// real page) slides the neighbour in, else the page springs back (after scrolling, once it has
// rested a moment). Beyond either end a placeholder offers a new
// note. Also adds a note after the current one, goes to any page, deletes the current page,
// and opens the page list from the header's counter.
class ScribblePagesView : public ui::View,
                          public controls::Themable,
                          public ui::GestureRecognizerDelegate,
                          public ScribblePageInfoViewDelegate {
  public:
    static constexpr double PageSwitchDragRatio = 0.6;

    explicit ScribblePagesView(std::weak_ptr<PencilDrawingAreaDelegate> pdaDelegate);
    static std::shared_ptr<ScribblePagesView> InitWithDelegate(
        std::weak_ptr<PencilDrawingAreaDelegate> pdaDelegate);

    ScribbleTool CurrentTool;
    std::shared_ptr<ScribblePageView> CurrentPage;
    std::shared_ptr<ScribblePageView> BackupPageL;
    std::shared_ptr<ScribblePageView> BackupPageR;
    std::shared_ptr<ui::LayoutConstraint> CurrentAnchorConstraint;
    std::shared_ptr<ui::LayoutConstraint> BackupLAnchorConstraint;
    std::shared_ptr<ui::LayoutConstraint> BackupRAnchorConstraint;
    std::shared_ptr<ui::PanGestureRecognizer> PanReco;
    std::weak_ptr<PencilDrawingAreaDelegate> pdaDelegate;
    std::weak_ptr<ScribblePagesViewDelegate> delegate;
    double LastPanOffset = 0;

    virtual void Setup();
    virtual std::shared_ptr<ScribblePageView> MakePageView();
    virtual void LayoutPages();
    virtual void PanHandler(ui::GestureRecognizer& recognizer);
    virtual void PanBegan();
    virtual void PanChanged();
    virtual void PanEnded();
    virtual void CancelPan();
    virtual void SwitchPage(bool toRight);
    virtual void AnimateSwitch(bool toRight);
    virtual void FinishSwitch(bool toRight);
    virtual void GoToPage(int64_t position);
    virtual void AddPage();
    virtual void DeleteCurrentPage();
    void ShowPageList(const std::shared_ptr<ui::View>& sender) override;
    void RenameCurrentPage(const std::string& name) override;
    void HideBackupPages();

    // From SwitchPage until its FinishSwitch has run.
    bool IsSwitching() const { return switching_; }

    void LayoutSubviews() override;
    void ApplyThemeSelf(const std::string& theme) override;
    bool ShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool ShouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer,
                                       ui::GestureRecognizer& other) override;

  protected:
    void DidMake() override;
    void DidMoveToWindow() override;

  private:
    void RealizeCurrentPage();
    // The pages follow the fingers: composited from their bitmaps until they rest.
    void SetPagesDragged(bool dragged);
    // Scrolling ended short of a switch: the pages stay where it left them for a moment, then
    // spring back, unless scrolling goes on.
    void HoldAfterScroll();
    // Runs `request` now, or right after the switch in motion (or the wait after scrolling) has
    // finished.
    bool Defer(std::function<void()> request);
    void RunDeferred();
    // The current page holds a stored page (adding after it or deleting it makes sense).
    bool CurrentIsStored(const char* what) const;
    void AssignRoles();
    static void EndMainScreenEditing();
    // Once the strip rests (after `delay`), touches at idle, a step a frame, the memory a
    // neighbour's ink bitmap takes when a swipe shows it, so that the swipe's first frame does
    // not wait on the kernel for fresh pages.
    void PrepareNeighbourMemory(double delay);
    // The bytes of a neighbour's ink bitmap when it has memory of its own (0 otherwise).
    size_t NeighbourInkBytes() const;

    bool switching_ = false;
    // The pan in motion is driven by scrolling.
    bool byScroll_ = false;
    // The pages wait where scrolling left them (HoldAfterScroll).
    bool held_ = false;
    // Counts pans and switches begun: a spring-back hides the neighbours only if none began since.
    uint64_t motions_ = 0;
    std::vector<std::function<void()>> deferred_;
};

}  // namespace scribble
