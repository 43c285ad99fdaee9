/*
 * Shows one stored page at a time and lets the user pan, scroll or jump between pages by recycling
 * three page views. The current view is pinned to the strip's edge and the two neighbours are
 * chained to it, so changing one constraint constant moves all three. A pan loads the neighbours,
 * follows the finger, and ends in a spring back or in a switch that animates and then rotates the
 * three views' places. Jumping, adding and deleting load a neighbour themselves and end in that
 * same switch. Delayed work compares a counter of motions to notice that it is stale, and requests
 * made during a switch or a scroll's wait are queued.
 */
#include "app/scribble/ScribblePagesView.h"

#include <algorithm>
#include <cmath>

#include "app/controls/MainScreen.h"
#include "app/controls/ThemeColor.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/PencilOnlyDrawing.h"
#include "app/scribble/PendingPagePosition.h"
#include "app/scribble/ScribblePadPagePopoverController.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ink/DrawingGestureRecognizer.h"
#include "platform/render/PixelMemory.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ViewController.h"

namespace scribble {

namespace {
// Past the pad's opening or a switch's last frames: the strip rests.
constexpr double kRestDelay = 1;
// One huge page touched a frame.
constexpr double kTouchStep = 1.0 / 60;
// How long pages moved by scrolling wait after the scrolling has ended before they spring back:
// the next notch of a slowly turned wheel goes on from where they are.
constexpr double kScrollRest = 0.35;
}  // namespace

ScribblePagesView::ScribblePagesView(std::weak_ptr<PencilDrawingAreaDelegate> d)
    : pdaDelegate(std::move(d)) {}

std::shared_ptr<ScribblePagesView> ScribblePagesView::InitWithDelegate(
    std::weak_ptr<PencilDrawingAreaDelegate> d) {
    return ui::View::Make<ScribblePagesView>(std::move(d));
}

// Setup runs here and not in the constructor, because it calls SharedFromThis and hands the strip
// to its pages, which needs a shared pointer already owning the strip.
void ScribblePagesView::DidMake() {
    ui::View::DidMake();
    Setup();
}

// The order matters: the store gets its first page before the current view loads by position, and
// all three views exist before LayoutPages ties them together.
void ScribblePagesView::Setup() {
    SetAccessibilityIdentifier("scribblepad.pages");
    // Holds until the first layout; LayoutSubviews then sets a radius that follows the width.
    GetLayer().SetCornerRadius(30);
    GetLayer().SetMasksToBounds(true);

    if (auto db = CalcDatabase::Shared()) {
        db->UpdatePageCount();
        // A failed count reads as 0 though pages may exist: ask once more, and insert nothing
        // while the store cannot say (a second page 0 would follow).
        if (db->LastCountFailed()) db->UpdatePageCount();
        if (!db->LastCountFailed() && db->ScribblePadPageCount <= 0) {
            db->InsertPage(0);
            db->UpdatePageCount();
        }
    }
    CurrentPage = MakePageView();
    BackupPageL = MakePageView();
    BackupPageR = MakePageView();
    BackupPageL->SetHidden(true);
    BackupPageR->SetHidden(true);
    LayoutPages();
    // Only the current page is loaded here. The neighbours stay hidden and get a position when a
    // pan, a jump or a deletion needs them.
    CurrentPage->SetPosition(PendingPagePosition);
    // Just the current page's header reports to the strip: SwitchPage takes the delegate from the
    // leaving page and FinishSwitch gives it to the arriving one.
    CurrentPage->PageInfoView->spiDelegate =
        std::static_pointer_cast<ScribblePagesView>(SharedFromThis());
    SetClipsToBounds(true);

    PanReco = std::make_shared<ui::PanGestureRecognizer>(
        core::BindWeak(*this, &ScribblePagesView::PanHandler));
    // When only the pencil draws, one finger is free to page. Otherwise one finger draws, so
    // paging takes two.
    PanReco->SetMinimumNumberOfTouches(PencilOnlyDrawing ? 1 : 2);
    PanReco->SetMaximumNumberOfTouches(3);
    PanReco->SetAcceptsScrollInput(true);
    // A pencil stroke never pages, in either drawing policy.
    PanReco->SetAllowedTouchTypes({ui::Touch::Type::kDirect, ui::Touch::Type::kMouse});
    PanReco->SetDelegate(std::static_pointer_cast<ScribblePagesView>(SharedFromThis()));
    AddGestureRecognizer(PanReco);
    AssignRoles();
}

// Fixes size and bottom edge for the view's whole life. The horizontal place is left open, because
// it changes whenever the views trade places; LayoutPages sets it.
std::shared_ptr<ScribblePageView> ScribblePagesView::MakePageView() {
    auto page = ui::View::Make<ScribblePageView>(
        std::static_pointer_cast<ScribblePagesView>(SharedFromThis()));
    auto bottom = page->BottomAnchor().ConstraintEqualTo(BottomAnchor());
    bottom->SetIdentifier("PageBottomAnchor");
    ui::LayoutConstraint::Activate({
        page->HeightAnchor().ConstraintEqualTo(HeightAnchor()),
        page->WidthAnchor().ConstraintEqualTo(WidthAnchor()),
        bottom,
    });
    return page;
}

// Must run again after the views are rotated, since the constraints name particular views. The new
// constraint of the current page starts at constant 0: after a switch to the right in a 400 wide
// strip, the arrived page already stands at 0, so nothing jumps.
void ScribblePagesView::LayoutPages() {
    std::vector<std::shared_ptr<ui::LayoutConstraint>> old;
    // All three are null on the first call from Setup. Later the old ones must go before new ones
    // are activated, or both sets would hold the views at once.
    for (auto& c : {CurrentAnchorConstraint, BackupLAnchorConstraint, BackupRAnchorConstraint})
        if (c) old.push_back(c);
    ui::LayoutConstraint::Deactivate(old);
    CurrentAnchorConstraint = CurrentPage->LeadingAnchor().ConstraintEqualTo(LeadingAnchor());
    BackupLAnchorConstraint =
        BackupPageL->TrailingAnchor().ConstraintEqualTo(CurrentPage->LeadingAnchor());
    BackupRAnchorConstraint =
        BackupPageR->LeadingAnchor().ConstraintEqualTo(CurrentPage->TrailingAnchor());
    ui::LayoutConstraint::Activate(
        {CurrentAnchorConstraint, BackupLAnchorConstraint, BackupRAnchorConstraint});
}

void ScribblePagesView::LayoutSubviews() {
    ui::View::LayoutSubviews();
    // In proportion to the width: 435 gives 19, 870 gives 38.
    GetLayer().SetCornerRadius(Bounds().Width() * 19 / 435);
}

void ScribblePagesView::ApplyThemeSelf(const std::string& theme) {
    SetBackgroundColor(controls::ThemeColorTranslucent("ScribblePaper", theme));
}

void ScribblePagesView::DidMoveToWindow() {
    ui::View::DidMoveToWindow();
    // The page shown at start is told of only once the window shows it.
    if (GetWindow() && CurrentPage) {
        // Posted and not called directly, so it runs after this window change has returned.
        core::MainQueue::Main().Async(core::BindWeak(
            *this, [](ScribblePagesView& strip) { strip.CurrentPage->BecameCurrent(); }));
        PrepareNeighbourMemory(kRestDelay);
    }
}

// Works in small steps: while Prefault returns false, it calls itself again a frame later. Each
// step notes the motion count afresh, so a pan or switch at any point ends the chain; CancelPan
// and FinishSwitch start a new one when the pages rest.
void ScribblePagesView::PrepareNeighbourMemory(double delay) {
    uint64_t started = motions_;
    core::MainQueue::Main().AsyncAfter(
        delay, core::BindWeak(*this, [started](ScribblePagesView& strip) {
            // A pan or switch begun meanwhile starts again once it rests.
            if (strip.motions_ != started || !strip.GetWindow()) return;
            if (!gfx::PixelMemory::Prefault(strip.NeighbourInkBytes()))
                strip.PrepareNeighbourMemory(kTouchStep);
        }));
}

// Judges a neighbour by the current page's canvas, as all three views have the strip's size. Gives
// 0 when the current page has no canvas or when the bitmap would be smaller than kOwnSurfaceBytes.
size_t ScribblePagesView::NeighbourInkBytes() const {
    auto canvas = CurrentPage ? CurrentPage->DrawingArea.lock() : nullptr;
    if (!canvas) return 0;
    double scale = Traits().displayScale > 0 ? Traits().displayScale : 1;
    size_t bytes = ink::CanvasView::InkBitmapBytesAtMost(canvas->Bounds().size, scale);
    return bytes >= gfx::PixelMemory::kOwnSurfaceBytes ? bytes : 0;
}

bool ScribblePagesView::ShouldBegin(ui::GestureRecognizer& recognizer) {
    if (!PanReco || &recognizer != PanReco.get()) return true;
    // A new pan during a switch would rotate the pages twice.
    if (switching_) return false;
    gfx::Point v = PanReco->VelocityIn(this);
    // The pan must be more horizontal than vertical: a velocity of (300, 100) begins it, while
    // (100, 300) or an exact diagonal does not.
    return std::abs(v.y) < std::abs(v.x);
}

bool ScribblePagesView::ShouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer,
                                                      ui::GestureRecognizer& other) {
    // A finger that began a stroke must not fail the paging pan: the second finger drops the
    // stroke, and the two fingers then page.
    return PanReco && &recognizer == PanReco.get() &&
           dynamic_cast<ink::DrawingGestureRecognizer*>(&other) != nullptr;
}

void ScribblePagesView::PanHandler(ui::GestureRecognizer& recognizer) {
    switch (recognizer.GetState()) {
        case ui::GestureRecognizer::State::kBegan:
            return PanBegan();
        case ui::GestureRecognizer::State::kChanged:
            return PanChanged();
        case ui::GestureRecognizer::State::kEnded:
            return PanEnded();
        // Whatever is not a begin, change or end, such as a cancelled gesture, springs the pages
        // back without switching.
        default:
            return CancelPan();
    }
}

// Raising the motion count makes pending delayed work stale: the wait after scrolling, the hiding
// of neighbours and the memory steps. A resumed pan skips loading the neighbours and telling the
// delegate, because the pan before it already did both and the pages are still out.
void ScribblePagesView::PanBegan() {
    ++motions_;
    byScroll_ = PanReco->IsScrolling();
    // A pan that begins while the pages wait after scrolling goes on from where they are.
    const bool resumed = held_;
    // LastPanOffset is what later translations are measured from. With a finger translation of 12
    // at the start, a fresh pan stores 12 and begins at offset 0. Resumed with the pages at -120,
    // it stores 132, so the first offset is 12 - 132 = -120 and the pages do not jump.
    const double from = resumed ? CurrentAnchorConstraint->Constant() : 0;
    held_ = false;
    // Fingers move the pages from where the pan began (past the hysteresis); scrolling moves
    // them by its first event too.
    LastPanOffset = (byScroll_ ? 0 : PanReco->TranslationIn(this).x) - from;
    if (!resumed) {
        if (auto d = delegate.lock()) d->PageSwitchWillBegin();
        int64_t p = CurrentPage->Position;
        BackupPageL->SetHidden(false);
        BackupPageL->SetPosition(p - 1);
        controls::ApplyTheme(*BackupPageL);
        BackupPageR->SetHidden(false);
        BackupPageR->SetPosition(p + 1);
        controls::ApplyTheme(*BackupPageR);
        SetPagesDragged(true);
    }
    if (byScroll_) PanChanged();
}

void ScribblePagesView::SetPagesDragged(bool dragged) {
    for (auto& page : {CurrentPage, BackupPageL, BackupPageR}) page->GetLayer().SetDragged(dragged);
}

void ScribblePagesView::PanChanged() {
    double offset = PanReco->TranslationIn(this).x - LastPanOffset;
    double w = Bounds().Width();
    // Scrolling has no finger to follow: it moves the pages at most one page along.
    if (byScroll_) offset = std::clamp(offset, -w, w);
    // On whole device pixels: the pages keep the bitmaps they are composited from exact.
    double scale = Traits().displayScale > 0 ? Traits().displayScale : 1;
    // At scale 2 an offset of 10.3 becomes 21 device pixels, which is 10.5.
    offset = std::round(offset * scale) / scale;
    // The neighbours are anchored to the current page's edges and follow without changes of their
    // own.
    CurrentAnchorConstraint->SetConstant(offset);
    CurrentPage->SetNeedsLayout();
    // Distance alone decides what the neighbour's header shows here; PanEnded also counts the
    // speed when the neighbour is a stored page.
    bool release = offset <= -PageSwitchDragRatio * w || offset >= PageSwitchDragRatio * w;
    if (offset < 0)
        BackupPageR->UpdatePageInfo(false, release, false);
    else if (offset > 0)
        BackupPageL->UpdatePageInfo(false, release, true);
}

void ScribblePagesView::PanEnded() {
    SetPagesDragged(false);
    double w = Bounds().Width();
    double v = PanReco->VelocityIn(this).x;
    double t = PanReco->TranslationIn(this).x - LastPanOffset;
    double threshold = PageSwitchDragRatio * w;
    // Moving left uncovers the right neighbour, so a negative distance aims at it.
    auto& target = t < 0 ? BackupPageR : BackupPageL;
    // A throw counts only towards a real page: creating a note always takes the full drag.
    double d = target->PgType == ScribblePageView::PageType::kDrawable ? t + 0.25 * v : t;
    if (d <= -threshold)
        SwitchPage(true);
    else if (d >= threshold)
        SwitchPage(false);
    else if (byScroll_ && CurrentAnchorConstraint->Constant() != 0)
        HoldAfterScroll();
    else
        CancelPan();
}

// Leaves the pages where scrolling put them for kScrollRest. PanEnded has just cleared the dragged
// mark, so it is set again for the wait.
void ScribblePagesView::HoldAfterScroll() {
    held_ = true;
    SetPagesDragged(true);
    uint64_t started = motions_;
    core::MainQueue::Main().AsyncAfter(kScrollRest,
                                       core::BindWeak(*this, [started](ScribblePagesView& strip) {
                                           // Scrolling or a drag went on meanwhile.
                                           if (!strip.held_ || strip.motions_ != started) return;
                                           // held_ is cleared first, since RunDeferred does
                                           // nothing while it is set. A queued request may start a
                                           // switch during the spring back; the switch raises the
                                           // motion count, and CancelPan's completion then leaves
                                           // the neighbours visible.
                                           strip.held_ = false;
                                           strip.CancelPan();
                                           strip.RunDeferred();
                                       }));
}

void ScribblePagesView::CancelPan() {
    held_ = false;
    SetPagesDragged(false);
    // The constant changes outside the animation and the layout inside it, so the move to 0 is
    // what gets animated.
    CurrentAnchorConstraint->SetConstant(0);
    // Noted but not raised: springing back is the end of a motion, not a new one.
    uint64_t started = motions_;
    auto self = std::static_pointer_cast<ScribblePagesView>(SharedFromThis());
    ui::Animator::Animate(
        0.5, 0, ui::AnimationCurve::kEaseOut, [self] { self->LayoutIfNeeded(); },
        core::BindWeak(self, [started](ScribblePagesView& strip, bool) {
            // A pan or switch begun meanwhile shows the neighbours again: leave them.
            if (strip.motions_ != started) return;
            strip.HideBackupPages();
            strip.PrepareNeighbourMemory(kRestDelay);
        }));
}

void ScribblePagesView::HideBackupPages() {
    BackupPageL->SetHidden(true);
    BackupPageR->SetHidden(true);
}

void ScribblePagesView::EndMainScreenEditing() {
    auto* screen = controls::MainScreen::Shared();
    auto* vc = screen ? screen->GetViewController() : nullptr;
    // Editing is ended only in a view that is already loaded, so this never causes the main screen
    // to load its view.
    if (vc && vc->IsViewLoaded()) vc->GetView()->EndEditing(true);
}

// The neighbour on that side must already be loaded and visible; PanBegan, GoToPage and
// DeleteCurrentPage see to that. CurrentPage stays the leaving page until FinishSwitch, and
// switching_ holds back new pans and requests until then.
void ScribblePagesView::SwitchPage(bool toRight) {
    ++motions_;
    switching_ = true;
    // A pan that ends in a switch has already made this call in PanBegan, so calls to it and to
    // PageSwitched do not come in pairs.
    if (auto d = delegate.lock()) d->PageSwitchWillBegin();
    // Scrolling can start a switch while the name field edits; the leaving page is emptied.
    EndMainScreenEditing();
    // Saved after editing has ended and before FinishSwitch empties the view. The header loses its
    // delegate only afterwards, so a name sent as editing ends still reaches the strip.
    CurrentPage->SavePage();
    CurrentPage->PageInfoView->spiDelegate.reset();
    double w = Bounds().Width();
    // In a 400 wide strip a switch to the right moves the current page to -400, which brings the
    // right neighbour to 0.
    CurrentAnchorConstraint->SetConstant(toRight ? -w : w);
    auto& incoming = toRight ? BackupPageR : BackupPageL;
    // A placeholder's header waits for RealizeCurrentPage, which first tries to make it a stored
    // page.
    if (incoming->PgType != ScribblePageView::PageType::kCreateProxy)
        incoming->UpdatePageInfo(false, false, false);
    auto self = std::static_pointer_cast<ScribblePagesView>(SharedFromThis());
    ui::Animator::Animate(
        0.3, 0, ui::AnimationCurve::kEaseOut, [self, toRight] { self->AnimateSwitch(toRight); },
        core::BindWeak(self,
                       [toRight](ScribblePagesView& strip, bool) { strip.FinishSwitch(toRight); }));
}

// Runs inside the animation: the constants set here and in SwitchPage take visible effect through
// LayoutIfNeeded.
void ScribblePagesView::AnimateSwitch(bool toRight) {
    auto& incoming = toRight ? BackupPageR : BackupPageL;
    BringSubviewToFront(incoming.get());
    if (incoming->PgType == ScribblePageView::PageType::kCreateProxy) {
        if (auto left = incoming->ProxyLeftConstraint.lock()) {
            // The placeholder's content travels a page width and 10 more in the direction of the
            // switch: -410 for a 400 wide page when going right.
            double w = incoming->Bounds().Width() + 10;
            left->SetConstant(toRight ? -w : w);
        }
    }
    LayoutIfNeeded();
    controls::ApplyTheme(*this);
}

// Rotates the three views. With A, B, C as left, current and right, a switch to the right gives B,
// C, A: the leaving page becomes the left neighbour and the far view is reused on the right.
// Constraints, header delegate and roles belong to places and not to views, so they are all set
// again.
void ScribblePagesView::FinishSwitch(bool toRight) {
    auto former = CurrentPage;
    if (toRight) {
        CurrentPage = BackupPageR;
        BackupPageR = BackupPageL;
        BackupPageL = former;
    } else {
        CurrentPage = BackupPageL;
        BackupPageL = BackupPageR;
        BackupPageR = former;
    }
    former->Empty();
    CurrentPage->PageInfoView->spiDelegate =
        std::static_pointer_cast<ScribblePagesView>(SharedFromThis());
    HideBackupPages();
    LayoutPages();
    auto self = std::static_pointer_cast<ScribblePagesView>(SharedFromThis());
    ui::Animator::Animate(0.5, [self] { self->RealizeCurrentPage(); });
    if (auto canvas = CurrentPage->DrawingArea.lock())
        canvas->SetTool(CurrentTool.Tool, CurrentTool.Color);
    AssignRoles();
    CurrentPage->BecameCurrent();
    // Cleared before the delegate and the queue get their turn: while it is set, their requests
    // would only be queued again and RunDeferred would not run.
    switching_ = false;
    if (auto d = delegate.lock()) d->PageSwitched();
    RunDeferred();
    PrepareNeighbourMemory(kRestDelay);
}

void ScribblePagesView::RealizeCurrentPage() {
    // CreateFromProxy also returns false for a page that was never a placeholder, so the type is
    // checked to tell a failed creation from an ordinary arrival.
    if (!CurrentPage->CreateFromProxy() &&
        CurrentPage->PgType == ScribblePageView::PageType::kCreateProxy) {
        // The store could not take the new note: the placeholder stays, back in its place.
        if (auto left = CurrentPage->ProxyLeftConstraint.lock()) left->SetConstant(0);
    }
    // Overwrites the position the header was last drawn for, so the update below does not take it
    // as already shown.
    CurrentPage->PageInfoView->ShownForPos = ScribblePageInfoView::kRedraw;
    CurrentPage->UpdatePageInfo(false, false, false);
}

// Identifiers follow the place on screen, so this runs after every rotation.
void ScribblePagesView::AssignRoles() {
    CurrentPage->SetRole("scribblepad");
    BackupPageL->SetRole("scribblepad.left");
    BackupPageR->SetRole("scribblepad.right");
}

// True means the request was queued and the caller must return at once. The queued request calls
// the same method again later, which then passes this check.
bool ScribblePagesView::Defer(std::function<void()> request) {
    if (!switching_ && !held_) return false;
    deferred_.push_back(std::move(request));
    return true;
}

// The conditions are checked before each request, because one may start a switch. With AddPage and
// GoToPage queued, a successful AddPage starts a switch and ends the loop, and FinishSwitch comes
// back for GoToPage. Each request leaves the queue before it runs, so it can queue others itself.
void ScribblePagesView::RunDeferred() {
    while (!switching_ && !held_ && !deferred_.empty()) {
        auto next = std::move(deferred_.front());
        deferred_.erase(deferred_.begin());
        next();
    }
}

void ScribblePagesView::GoToPage(int64_t position) {
    if (Defer(core::BindWeak(*this, [position](ScribblePagesView& s) { s.GoToPage(position); })))
        return;
    int64_t c = CurrentPage->Position;
    // Saved before the target loads, so that a jump to the position already shown reads the latest
    // content.
    CurrentPage->SavePage();
    bool forward = c < position;
    // The target need not be adjacent: from 2 to 7 the right neighbour is loaded with 7 and slides
    // in once. An equal position comes in from the left.
    auto& target = forward ? BackupPageR : BackupPageL;
    target->Empty();
    target->SetPosition(position);
    target->SetHidden(false);
    // Puts the target beside the current page before the switch animates; otherwise this first
    // placement would be animated too.
    LayoutIfNeeded();
    SwitchPage(forward);
}

// Both checks are needed, because a page can be shown as drawable without having a record. The
// argument serves only the trace.
bool ScribblePagesView::CurrentIsStored(const char* what) const {
    if (CurrentPage->PgType == ScribblePageView::PageType::kDrawable && CurrentPage->PageData)
        return true;
    core::Log::Trace(std::string(what) + ": the current page is not a stored page");
    return false;
}

// Adds a page right after the current one. With positions 0 to 4 and page 2 shown, 3 and 4 move up
// to 4 and 5, the new page takes 3, and the strip goes there.
void ScribblePagesView::AddPage() {
    if (Defer(core::BindWeak(*this, [](ScribblePagesView& s) { s.AddPage(); }))) return;
    auto db = CalcDatabase::Shared();
    if (!db || !CurrentIsStored("AddPage")) return;
    int64_t p = CurrentPage->Position;
    // Kept because UpdatePageCount changes this member inside the transaction, and a rollback of
    // the store does not restore it.
    int count = db->ScribblePadPageCount;
    bool committed;
    {
        auto tx = db->BeginTransaction();
        // After a failure the remaining steps are skipped, and Commit below then gives the outcome
        // for the whole group.
        auto step = [&tx](auto&& run) {
            if (!tx->HasFailed()) run();
        };
        step([&] { db->ShiftPositions(static_cast<int>(p), 1); });
        step([&] { db->InsertPage(static_cast<int>(p + 1)); });
        step([&] { db->UpdatePageCount(); });
        step([&] { db->Save(); });
        committed = tx->Commit();
        if (!committed) core::Log::Trace("AddPage: rolled back: " + tx->Error());
        db->ReportSave(committed, tx->Error());
    }
    if (!committed) {
        // Rolled back: the store holds what it held, and so does the count.
        db->ScribblePadPageCount = count;
        return;
    }
    GoToPage(p + 1);
}

void ScribblePagesView::DeleteCurrentPage() {
    if (Defer(core::BindWeak(*this, [](ScribblePagesView& s) { s.DeleteCurrentPage(); }))) return;
    auto db = CalcDatabase::Shared();
    if (!db || !CurrentIsStored("DeleteCurrentPage")) return;
    // This reference keeps the record available after Empty, for the deletion and for the check of
    // its result.
    auto page = CurrentPage->PageData;
    int64_t p = page->Position();
    int count = db->ScribblePadPageCount;
    CurrentPage->Empty();
    db->DeletePage(page);
    if (!page->IsDeleted()) {
        // Rolled back: nothing was deleted, and the page comes back where it was.
        db->ScribblePadPageCount = count;
        CurrentPage->SetPosition(p);
        return;
    }
    // Deleting page 3 brings in page 2 from the left. Deleting page 0 has nothing on its left, so
    // the page now at 0 comes in from the right.
    auto& incoming = p != 0 ? BackupPageL : BackupPageR;
    incoming->SetPosition(p != 0 ? p - 1 : 0);
    incoming->SetHidden(false);
    LayoutIfNeeded();
    SwitchPage(p == 0);
}

void ScribblePagesView::ShowPageList(const std::shared_ptr<ui::View>& sender) {
    // The sender is held weakly while the request waits; if it is gone by then, no list is shown.
    if (Defer(core::BindWeak(*this, [weak = std::weak_ptr<ui::View>(sender)](ScribblePagesView& s) {
            if (auto v = weak.lock()) s.ShowPageList(v);
        })))
        return;
    EndMainScreenEditing();
    auto* screen = controls::MainScreen::Shared();
    auto* presenter = screen ? screen->GetViewController() : nullptr;
    if (!presenter || !sender) return;
    auto list = std::make_shared<ScribblePadPagePopoverController>();
    // A selection goes through GoToPage, so one made during a switch is queued like other
    // requests.
    list->OnPageSelected =
        core::BindWeak(*this, [](ScribblePagesView& s, int64_t position) { s.GoToPage(position); });
    list->CurrentPos = CurrentPage->Position;
    double w = Bounds().Width() * 2 / 3;
    // Two thirds of the strip, but at least 200: 900 gives 600, while 270 would give 180 and is
    // raised to 200.
    if (w <= 200) w = 200;
    // The application's smallest window never gives less; a negative size would break the panel.
    double h = std::max(44.0, Bounds().Height() - 130);
    list->SetSource(sender, w, h);
    presenter->Present(list, true);
}

// Not queued like the other requests: a rename arriving as SwitchPage ends editing must reach the
// leaving page, which is still CurrentPage at that moment.
void ScribblePagesView::RenameCurrentPage(const std::string& name) {
    CurrentPage->Rename(name);
}

}  // namespace scribble
