#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/controls/Themable.h"
#include "app/scribble/BackgroundSaver.h"
#include "app/scribble/PencilDrawingArea.h"
#include "app/scribble/ScribblePadPage.h"
#include "app/scribble/ScribblePageInfoView.h"
#include "app/scribble/ScribblePageProxyView.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Subscription.h"
#include "platform/ink/CanvasViewDelegate.h"
#include "platform/ink/Drawing.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace scribble {

class ScribblePagesView;

// One of the page strip's three page views: a header over either the canvas of one stored page
// or the pull-to-add placeholder. Loads its page by position; asks the page repository to write
// name, position and drawing back, to rename it and to turn a placeholder into a new stored
// page. Made with View::Make<ScribblePageView>(strip), which adds it to the strip.
class ScribblePageView : public ui::View,
                         public controls::Themable,
                         public ink::CanvasViewDelegate {
  public:
    enum class PageType : uint8_t { kEmpty = 0, kDrawable = 1, kCreateProxy = 2 };
    // Seconds without a change of the ink after which it is saved (off the main thread), and
    // the longest ink stays unsaved while changes go on: a crash or a kill loses at most that.
    static constexpr double kIdleSaveDelay = 2;
    static constexpr double kLongestUnsaved = 6;
    // A load that found the store being written by the ink saver's commit (the rollback
    // journal's lock) is made again this much later; the page shows empty meanwhile.
    static constexpr double kLoadRetryDelay = 1.0 / 60;

    explicit ScribblePageView(const std::shared_ptr<ScribblePagesView>& parent);

    std::weak_ptr<ScribblePagesView> Parent;
    std::shared_ptr<ScribblePageInfoView> PageInfoView;
    std::weak_ptr<ScribblePageProxyView> ProxyView;
    std::weak_ptr<ui::LayoutConstraint> ProxyLeftConstraint;
    std::shared_ptr<ui::LayoutConstraint> PageInfoHeightConstraint;
    PageType PgType = PageType::kEmpty;
    int64_t Position = -1;
    std::string Title;
    std::weak_ptr<PencilDrawingArea> DrawingArea;
    std::shared_ptr<ScribblePadPage> PageData;

    virtual void Setup();
    virtual void UpdateHeaderHeight();
    virtual void SetPosition(int64_t position);
    virtual void LoadPage(int64_t position, std::shared_ptr<ScribblePadPage> page);
    virtual void BuildDrawingArea();
    virtual void BuildProxy();
    virtual void ClearContent();
    // A placeholder becomes a new stored page at its end of the list; false for other pages
    // and when the store could not take it (nothing then changed).
    virtual bool CreateFromProxy();
    virtual void SavePage();
    virtual void Rename(const std::string& name);
    virtual void UpdatePageInfo(bool refresh, bool release, bool fromLeft);
    virtual std::string CounterText() const;

    // Empties the view (the strip's reset of a page that leaves or is reused).
    void Empty();
    // The identifiers of the page and its parts under `role` ("scribblepad", "scribblepad.left"…).
    void SetRole(const std::string& role);
    const std::string& Role() const { return role_; }
    // Whether the stored drawing could not be read whole. Its bytes stay as stored, and the
    // canvas takes no ink, until the user, told of it, chooses to edit the page.
    bool HoldsUndecodedDrawing() const { return !damage_.empty(); }
    // The page is the one the user sees now: tells of a drawing that could not be read whole.
    void BecameCurrent();

    void ApplyThemeSelf(const std::string& theme) override;
    void CanvasViewDrawingDidChange(ink::CanvasView& canvas) override;

  protected:
    void DidMake() override;

  private:
    void IdentifyContent();
    // The page at `position` shows empty, with nothing to draw on, and loads a moment later.
    void LoadLater(int64_t position);
    // A record for what the user does on a page shown without one (a hole in the positions).
    bool EnsureRecord();
    // Keeps a drawing that could not be merged with the stored one as a new page after this.
    void KeepBoth(const ink::Drawing& drawing);
    // Keeps a drawing whose page another program deleted as a new page in its place.
    void KeepAsCopy(const ink::Drawing& drawing);
    // The user chose to edit a page whose drawing could not be read whole.
    void AcceptDamage();
    // The ink changed: it is saved once it stays unchanged for kIdleSaveDelay.
    void ScheduleIdleSave();
    void IdleSave();
    // A save off the main thread asked for when the page's content was `content` and its
    // changes numbered `changes` came back.
    void SavedInBackground(uint64_t content, uint64_t changes, size_t strokes,
                           BackgroundSaver::Outcome& outcome);
    // Changes of the canvas's drawing (strokes, erasing, a drawing set), and their number when
    // the drawing was set or last saved.
    uint64_t changes_ = 0;
    uint64_t savedChanges_ = 0;
    // Moves whenever the view shows other content (a save's outcome for the old one is dropped).
    uint64_t content_ = 0;
    core::MainQueue::TimerId idleSave_ = 0;
    double unsavedSince_ = 0;  // clock time of the first change the pending idle save covers
    // A save off the main thread of this content is out; an idle save meanwhile waits for it
    // (`saveAgain_`), so that it starts from the bytes that save stored.
    bool saving_ = false;
    bool saveAgain_ = false;
    // The stored drawing as loaded or last saved here: what a save compares the store with.
    std::optional<std::string> loaded_;
    // What could not be read of the stored drawing (empty when all was); told once per load.
    std::string damage_;
    bool damageTold_ = false;
    std::string role_ = "scribblepad";
    core::Subscription sizes_;
};

}  // namespace scribble
