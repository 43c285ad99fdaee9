/*
 * Keeps a stack of pages, shows the top one under a navigation bar, and moves keyboard focus over
 * the bar's buttons and the page's table rows. Push and pop change the stack first, then give both
 * pages to Transition, which places the views, sends the appearance calls and finishes at once or
 * when the animation ends. Calls made during an animation wait in pending_ and run in order
 * afterwards. focus_ describes the focused place instead of owning a view, ring_ says whether it
 * is drawn, and saved_ keeps the focus of covered pages for the way back.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/core/BindWeak.h"
#include "platform/ui/Animator.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// The controller's view: while a transition runs it takes every touch inside itself and does
// nothing with it, so neither the pages nor anything behind it react.
class ContainerView : public View {
  public:
    bool blocking = false;
    std::shared_ptr<View> HitTest(gfx::Point point, const Event* event) override {
        // Answering with itself keeps the touch from the pages and the bar; the empty touch
        // methods below then drop it.
        if (blocking && !IsHidden() && PointInside(point, event)) return SharedFromThis();
        return View::HitTest(point, event);
    }
    void TouchesBegan(const TouchSet&, const Event&) override {}
    void TouchesMoved(const TouchSet&, const Event&) override {}
    void TouchesEnded(const TouchSet&, const Event&) override {}
    void TouchesCancelled(const TouchSet&, const Event&) override {}
};

void SetBlocking(View& view, bool blocking) {
    if (auto* c = dynamic_cast<ContainerView*>(&view)) c->blocking = blocking;
}

// Sees every touch that begins in the controller's view, takes none: a touch hides the focus
// ring.
class TouchWatcher : public GestureRecognizer {
  public:
    explicit TouchWatcher(std::function<void()> touched) : touched_(std::move(touched)) {
        // The control under the finger still gets its touch; this recognizer only listens.
        SetCancelsTouchesInView(false);
    }
    void TouchesBegan(const TouchSet& touches, const Event& event) override {
        GestureRecognizer::TouchesBegan(touches, event);
        if (touched_) touched_();
        // Failing at once, after the callback, keeps it from ever being recognised and competing
        // with other gestures.
        SetState(State::kFailed);
    }

  private:
    std::function<void()> touched_;
};

// Compared with Press::keyCode in HandleFocusKey, so they must use the same numbering as the
// presses that arrive.
constexpr int kReturnUsage = 40, kEscapeUsage = 41, kTabUsage = 43, kSpaceUsage = 44;
constexpr int kRightUsage = 79, kLeftUsage = 80, kDownUsage = 81, kUpUsage = 82;
constexpr int kKeypadEnterUsage = 88;

}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) stack_.push_back(std::move(root));
}

NavigationController::~NavigationController() = default;

std::shared_ptr<ViewController> NavigationController::TopViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<NavigationBar> NavigationController::GetNavigationBar() {
    // The bar is made in LoadView, so the view has to be loaded before bar_ is read.
    GetView();
    return bar_;
}

void NavigationController::LoadView() {
    auto view = std::make_shared<ContainerView>();
    // Set before anything else, because ContentFrame below asks GetView() for this view.
    SetView(view);
    // The root joins as a child once the controller has its shared owner.
    for (auto& c : stack_)
        if (c->Parent().get() != this) AddChild(c);
    view->AddGestureRecognizer(std::make_shared<TouchWatcher>(
        core::BindWeak(*this, [](NavigationController& n) { n.HideRing(); })));
    bar_ = View::Make<NavigationBar>();
    bar_->SetBackHandler(
        core::BindWeak(*this, [](NavigationController& n) { n.PopViewController(true); }));
    // Pages take the bar's tint unless they have their own.
    std::weak_ptr<View> weakView = view;
    // The view owns the bar and the bar this handler, so a shared pointer to the view would make a
    // cycle. A colour already in place is not set again.
    bar_->SetTintHandler([weakView](const Color& tint) {
        auto v = weakView.lock();
        if (v && v->TintColor() != tint) v->SetTintColor(tint);
    });
    view->AddSubview(bar_);
    if (auto top = TopViewController()) {
        auto page = top->GetView();
        page->SetFrame(ContentFrame());
        // Pages go below the bar, so that it stays on top while they slide.
        view->InsertSubviewBelow(page, bar_.get());
    }
    UpdateBar(false);
}

// The area under the bar: a view of 400 by 800 with a top inset of 20 gives y 64 and height 736.
// The height never falls below zero, even in a view shorter than the bar. The const_cast is there
// because GetView can load the view.
gfx::Rect NavigationController::ContentFrame() const {
    auto view = const_cast<NavigationController*>(this)->GetView();
    double top = view->SafeAreaInsets().top + NavigationBar::kHeight;
    gfx::Rect b = view->Bounds();
    return {0, top, b.Width(), std::max(0.0, b.Height() - top)};
}

void NavigationController::ViewDidLayoutSubviews() {
    ViewController::ViewDidLayoutSubviews();
    auto view = GetView();
    double top = view->SafeAreaInsets().top;
    // The bar grows by the top inset so that its background reaches the view's upper edge, while
    // its content keeps to the lowest 44 points.
    bar_->SetFrame({0, 0, view->Bounds().Width(), top + NavigationBar::kHeight});
    if (transitioning_) return;  // the transition places the pages
    if (auto topVc = TopViewController()) topVc->GetView()->SetFrame(ContentFrame());
}

void NavigationController::ViewWillAppear(bool animated) {
    ViewController::ViewWillAppear(animated);
    UpdateBar(false);
}

void NavigationController::BeginAppearance(bool appearing, bool animated) {
    // Loads the view first, so that the bar and the page are in place when the appearance methods
    // run.
    GetView();
    if (appearing) {
        ViewWillAppear(animated);
    } else {
        ViewWillDisappear(animated);
    }
    // Only the page in view hears it.
    if (auto top = TopViewController()) top->BeginAppearance(appearing, animated);
}

void NavigationController::EndAppearance(bool appearing, bool animated) {
    if (appearing) {
        ViewDidAppear(animated);
    } else {
        ViewDidDisappear(animated);
    }
    if (auto top = TopViewController()) top->EndAppearance(appearing, animated);
}

void NavigationController::UpdateBar(bool animated) {
    if (!bar_) return;
    auto top = TopViewController();
    std::optional<std::string> back;
    // The back title is that of the page just under the top one: with three pages, index 1. Its
    // being set at all is what brings up the back button, even when the title is empty.
    if (stack_.size() > 1) back = stack_[stack_.size() - 2]->NavigationTitle();
    bar_->Show(back, top ? top->NavigationTitle() : std::string(),
               top ? top->GetNavigationItem()->RightBarButtonItem() : nullptr, animated,
               kTransitionDuration);
}

void NavigationController::NavigationItemDidChange(ViewController&) {
    // The page that changed is not compared with the top one, because the page below supplies the
    // back title.
    UpdateBar(false);
}

void NavigationController::PushViewController(std::shared_ptr<ViewController> controller,
                                              bool animated) {
    if (!controller) return;
    if (transitioning_) {
        // The closure shares ownership of the page, which is not on the stack yet and could
        // otherwise be gone when its turn comes.
        pending_.push_back(core::BindWeak(*this, [controller, animated](NavigationController& n) {
            n.PushViewController(controller, animated);
        }));
        return;
    }
    auto from = TopViewController();
    // saved_ runs parallel to the stack: entry i is the focus page i had when it was covered.
    // Pushing a third page makes it two long and stores the present focus in saved_[1]. Pushing
    // onto an empty stack has nothing to store.
    saved_.resize(stack_.size());
    if (!saved_.empty()) saved_.back() = focus_;
    ClearFocus();
    stack_.push_back(controller);
    AddChild(controller);
    Transition(from, controller, true, animated);
}

void NavigationController::PopViewController(bool animated) {
    if (transitioning_) {
        pending_.push_back(core::BindWeak(
            *this, [animated](NavigationController& n) { n.PopViewController(animated); }));
        return;
    }
    // The root page cannot be popped.
    if (stack_.size() < 2) return;
    auto from = stack_.back();
    stack_.pop_back();
    ClearFocus();
    // Undoes what the push stored: going from three pages to two, focus_ takes saved_[1] and
    // saved_ shrinks to one entry. Transition draws the restored focus through ApplyFocus once the
    // page is back.
    if (saved_.size() >= stack_.size()) {
        focus_ = saved_[stack_.size() - 1];
        saved_.resize(stack_.size() - 1);
    }
    Transition(from, TopViewController(), false, animated);
}

void NavigationController::Transition(std::shared_ptr<ViewController> from,
                                      std::shared_ptr<ViewController> to, bool push,
                                      bool animated) {
    // LoadView later adds whatever page is then on top, so no view has to be touched here.
    if (!IsViewLoaded()) {
        // Nothing shows yet: the stack is all there is to change.
        if (!push && from) from->RemoveFromParent();
        return;
    }
    auto view = GetView();
    // Outside a window there is nobody to animate for and no page appears or disappears, so the
    // appearance calls are left out as well.
    bool shown = view->GetWindow() != nullptr;
    if (!shown) animated = false;
    gfx::Rect frame = ContentFrame();
    auto toView = to->GetView();
    if (shown) {
        if (from) from->BeginAppearance(false, animated);
        to->BeginAppearance(true, animated);
    }
    double w = frame.Width();
    Animator::PerformWithoutAnimation([&] {
        // A pushed page starts one full width to the right, an uncovered one a third of the width
        // to the left: with a width of 390, at 390 or at -130. Set outside the animation, so that
        // the slide begins from there.
        toView->SetFrame(frame.Offset(animated ? (push ? w : -w / 3) : 0, 0));
        view->InsertSubviewBelow(toView, bar_.get());
        // A pushed page comes in over the old one; a popped one is uncovered.
        if (!push && from) view->InsertSubviewBelow(toView, from->GetView().get());
    });
    UpdateBar(animated);
    // Run once per transition, at once or as the animation's completion. It holds both pages by
    // shared pointer, since a popped page is no longer on the stack and must live until it has
    // left the screen.
    auto finish = [from, to, push, shown, animated](NavigationController& n) {
        if (from) {
            from->GetView()->RemoveFromSuperview();
            // A popped page leaves its parent only now, after the slide; a covered page stays a
            // child because it is still on the stack.
            if (!push) from->RemoveFromParent();
        }
        // Cleared before the callbacks below, so that a push or pop made from one of them starts
        // directly instead of being queued.
        n.transitioning_ = false;
        SetBlocking(*n.GetView(), false);
        if (shown) {
            if (from) from->EndAppearance(false, animated);
            to->EndAppearance(true, animated);
        }
        if (push) {
            n.FocusNewPage();
        } else {
            n.ApplyFocus();
        }
        n.DidShow(*to, push);
        // Comes last, so that this page has its focus and DidShow call before a queued push or pop
        // replaces it.
        n.RunPending();
    };
    if (!animated) {
        finish(*this);
        return;
    }
    transitioning_ = true;
    SetBlocking(*view, true);
    auto fromView = from ? from->GetView() : nullptr;
    // The block takes the frames and views by reference and so must run before Animate returns;
    // the completion carries its own copy of `finish`.
    Animator::Animate(
        kTransitionDuration, 0, AnimationCurve::kEaseInOut,
        [&] {
            toView->SetFrame(frame);
            // The mirror of the start positions: a covered page goes a third of the width to the
            // left, a popped one leaves fully to the right.
            if (fromView) fromView->SetFrame(frame.Offset(push ? -w / 3 : w, 0));
        },
        core::BindWeak(*this, [finish](NavigationController& n, bool) { finish(n); }));
}

void NavigationController::RunPending() {
    // Stops as soon as a queued call begins an animated transition, whose own `finish` comes back
    // here for the rest.
    while (!pending_.empty() && !transitioning_) {
        // Taken off the queue before it runs: an unanimated call ends in RunPending again, which
        // would otherwise find the same entry and run it twice.
        auto next = std::move(pending_.front());
        pending_.pop_front();
        next();
    }
}

// ---- Keyboard focus ----

std::vector<std::shared_ptr<TableView>> NavigationController::PageTables() {
    std::vector<std::shared_ptr<TableView>> tables;
    auto top = TopViewController();
    // Checked first so that looking for tables does not load a page's view.
    if (!top || !top->IsViewLoaded()) return tables;
    std::function<void(const std::shared_ptr<View>&)> walk = [&](const std::shared_ptr<View>& v) {
        // A hidden view ends the walk for its whole subtree, and a table ends it too, so tables
        // nested inside another are not listed.
        if (v->IsHidden()) return;
        if (auto t = std::dynamic_pointer_cast<TableView>(v)) {
            tables.push_back(t);
            return;
        }
        for (const auto& s : v->Subviews()) walk(s);
    };
    walk(top->GetView());
    // Reading order: top to bottom as shown.
    std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) {
        // Origins are converted to one common space, since the tables may have different parents.
        // The stable sort keeps tables at equal height in subview order.
        return a->ConvertPointTo({0, 0}, nullptr).y < b->ConvertPointTo({0, 0}, nullptr).y;
    });
    return tables;
}

// Built afresh for each Tab key, so it follows rows and buttons that come and go. It also lists
// rows that cannot take focus; FocusOn turns those down.
std::vector<NavigationController::Focus> NavigationController::FocusChain() {
    std::vector<Focus> chain;
    if (bar_ && bar_->BackButton()) chain.push_back({Focus::Kind::kBack, {}, {}});
    if (bar_ && bar_->RightButton()) chain.push_back({Focus::Kind::kRight, {}, {}});
    for (const auto& table : PageTables())
        for (int s = 0; s < table->NumberOfSections(); ++s)
            for (int r = 0; r < table->NumberOfRows(s); ++r)
                chain.push_back({Focus::Kind::kRow, table, {s, r}});
    return chain;
}

bool NavigationController::SameFocus(const Focus& a, const Focus& b) const {
    if (a.kind != b.kind) return false;
    if (a.kind != Focus::Kind::kRow) return true;
    // Table and path count for rows only; there is one back button and one right button, so their
    // kind is enough.
    return a.table.lock() == b.table.lock() && a.path == b.path;
}

void NavigationController::ClearFocus() {
    // focus_ is the only record of which table shows the focus, so the table is told before it is
    // reset.
    if (auto t = focus_.table.lock()) t->SetFocusedRow(std::nullopt, false);
    if (bar_) bar_->SetFocusedButton(nullptr, false);
    focus_ = {};
}

void NavigationController::ApplyFocus() {
    // Done for rows as well: FocusedButton() is then null, which takes the ring off the bar.
    if (bar_) bar_->SetFocusedButton(FocusedButton(), ring_);
    if (focus_.kind != Focus::Kind::kRow) return;
    auto table = focus_.table.lock();
    // The table may have lost rows since the focus was set or saved; a path past its counts drops
    // the focus instead of reaching the table.
    if (!table || focus_.path.section >= table->NumberOfSections() ||
        focus_.path.row >= table->NumberOfRows(focus_.path.section)) {
        focus_ = {};
        return;
    }
    table->SetFocusedRow(focus_.path, ring_);
}

// Returns false when the target cannot take focus and leaves the present focus alone, though the
// scrolling has already happened. Callers use that to try the next candidate.
bool NavigationController::FocusOn(const Focus& focus) {
    if (focus.kind == Focus::Kind::kRow) {
        auto table = focus.table.lock();
        if (!table) return false;
        // Into view, through every enclosing scroll view, so that its cell exists.
        table->ScrollToRow(focus.path, TableView::ScrollPosition::kNone, false);
        gfx::Rect rect = table->RectForRow(focus.path);
        for (auto v = table->Superview(); v; v = v->Superview())
            if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v))
                scroll->ScrollRectToVisible(table->ConvertRectTo(rect, scroll.get()), false);
        // After scrolling, the row's cell is only made by layout; without this CellForRow could
        // miss it and CanTakeFocus would not be asked.
        table->LayoutIfNeeded();
        auto cell = table->CellForRow(focus.path);
        if (cell && !cell->CanTakeFocus()) return false;
    }
    ClearFocus();
    focus_ = focus;
    ApplyFocus();
    return true;
}

void NavigationController::MoveFocus(int step) {
    auto chain = FocusChain();
    if (chain.empty()) return;
    int n = static_cast<int>(chain.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (SameFocus(chain[i], focus_)) at = i;
    // With nothing focused the start lies just outside the chain, so that the first step lands on
    // an end: -1 + 1 = 0 forwards, n - 1 backwards.
    int start = at < 0 ? (step > 0 ? -1 : n) : at;
    for (int k = 1; k <= n; ++k) {
        // Adding n before the second remainder handles negative values, as % keeps the sign in
        // C++: with five entries, one step back from 0 gives -1, then 4. At most n tries are made,
        // so a chain where nothing takes focus ends the search.
        int i = ((start + step * k) % n + n) % n;
        if (FocusOn(chain[i])) return;
    }
}

void NavigationController::MoveInTable(int step) {
    auto tables = PageTables();
    if (tables.empty()) return;
    auto table = focus_.kind == Focus::Kind::kRow ? focus_.table.lock() : nullptr;
    std::vector<IndexPath> rows;
    auto collect = [&](const std::shared_ptr<TableView>& t) {
        rows.clear();
        for (int s = 0; s < t->NumberOfSections(); ++s)
            for (int r = 0; r < t->NumberOfRows(s); ++r) rows.push_back({s, r});
    };
    int at;
    if (table) {
        collect(table);
        auto it = std::find(rows.begin(), rows.end(), focus_.path);
        at = it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    } else {
        // Without a focused row, Down enters the first table from above and Up the last one from
        // below: with three rows the first tries are 0 and 2. Movement then stays within that one
        // table.
        table = step > 0 ? tables.front() : tables.back();
        collect(table);
        at = step > 0 ? -1 : static_cast<int>(rows.size());
    }
    // No wrap: the ends stay where they are.
    for (int i = at + step; i >= 0 && i < static_cast<int>(rows.size()); i += step)
        if (FocusOn({Focus::Kind::kRow, table, rows[i]})) return;
}

void NavigationController::FocusNewPage() {
    focus_ = {};
    // Focus is placed only while the ring shows, that is, after keyboard use; a page opened by
    // touch starts with none.
    if (!ring_) return;
    for (const auto& table : PageTables()) {
        table->LayoutIfNeeded();
        // Prefers a row with a check mark, the current choice in a list of options. Only visible
        // cells are looked at, so a checked row scrolled out of view is not found and the first
        // focusable row is taken.
        for (const auto& cell : table->VisibleCells()) {
            if (cell->GetAccessoryType() != TableViewCell::AccessoryType::kCheckmark) continue;
            if (auto path = table->IndexPathForCell(*cell);
                path && FocusOn({Focus::Kind::kRow, table, *path}))
                return;
        }
    }
    focus_ = {};
    for (const auto& f : FocusChain())
        if (f.kind == Focus::Kind::kRow && FocusOn(f)) return;
}

void NavigationController::Activate() {
    switch (focus_.kind) {
        case Focus::Kind::kNone:
            return;
        case Focus::Kind::kBack:
        case Focus::Kind::kRight:
            // Sends the same event as a tap, so the handlers set up by the bar serve both.
            if (auto button = FocusedButton()) button->SendActions(kTouchUpInside);
            return;
        case Focus::Kind::kRow:
            break;
    }
    auto table = focus_.table.lock();
    if (!table) return;
    auto cell = table->CellForRow(focus_.path);
    if (cell)
        if (auto sw = std::dynamic_pointer_cast<Switch>(cell->AccessoryView())) {
            // A row with a switch flips it and is not selected.
            sw->SetOnByUser(!sw->IsOn());
            return;
        }
    table->SelectRowByUser(focus_.path);
}

void NavigationController::Adjust(bool up) {
    auto table = focus_.kind == Focus::Kind::kRow ? focus_.table.lock() : nullptr;
    auto cell = table ? table->CellForRow(focus_.path) : nullptr;
    if (!cell) return;
    if (auto sw = std::dynamic_pointer_cast<Switch>(cell->AccessoryView())) {
        // Sets the switch by direction instead of flipping it: Right turns it on and Left off,
        // however often the key comes. A stepper moves one step per press.
        sw->SetOnByUser(up);
    } else if (auto st = std::dynamic_pointer_cast<Stepper>(cell->AccessoryView())) {
        st->StepByUser(up);
    }
}

void NavigationController::HideRing() {
    if (!ring_) return;
    // Only the ring goes. focus_ stays, so the next focus key shows it again where it was.
    ring_ = false;
    ApplyFocus();
}

std::shared_ptr<Control> NavigationController::FocusedButton() const {
    if (!bar_) return nullptr;
    // The bar is asked each time because Show can replace or hide its buttons; a pointer kept here
    // could be stale.
    if (focus_.kind == Focus::Kind::kBack) return bar_->BackButton();
    if (focus_.kind == Focus::Kind::kRight) return bar_->RightButton();
    return nullptr;
}

std::shared_ptr<TableView> NavigationController::FocusedTable() const {
    return focus_.kind == Focus::Kind::kRow ? focus_.table.lock() : nullptr;
}

std::optional<IndexPath> NavigationController::FocusedRow() const {
    if (focus_.kind != Focus::Kind::kRow) return std::nullopt;
    return focus_.path;
}

bool NavigationController::HandleFocusKey(const Press& press) {
    auto keep = shared_from_this();  // a key may close the presentation
    bool shift = (press.modifiers & kModShift) != 0;
    // Brings the ring back before the key acts. The order matters for Activate: if it pushes a
    // page, FocusNewPage places focus there only when ring_ is already true.
    auto keyMoves = [&] {
        ring_ = true;
        ApplyFocus();
    };
    switch (press.keyCode) {
        case kTabUsage:
            keyMoves();
            MoveFocus(shift ? -1 : 1);
            return true;
        case kDownUsage:
        case kUpUsage:
            keyMoves();
            MoveInTable(press.keyCode == kDownUsage ? 1 : -1);
            return true;
        case kReturnUsage:
        case kKeypadEnterUsage:
        case kSpaceUsage:
            keyMoves();
            Activate();
            return true;
        case kLeftUsage:
        case kRightUsage:
            keyMoves();
            Adjust(press.keyCode == kRightUsage);
            return true;
        case kEscapeUsage:
            // Escape goes back one page while there is one, then closes the presentation, and
            // otherwise counts as unused so that it can travel on.
            if (stack_.size() > 1) {
                PopViewController(true);
            } else if (auto p = GetPresentationController()) {
                p->DismissByUser(true);
            } else {
                return false;
            }
            return true;
        default:
            return false;
    }
}

void NavigationController::PressesBegan(const std::vector<Press>& presses) {
    bool used = false;
    // `|=` does not short-circuit, so each press is handled even after an earlier one was used.
    // One used press keeps the whole batch from being passed on.
    for (const auto& p : presses) used |= HandleFocusKey(p);
    // Holding focus, nothing behind sees the keys this controller does not use.
    if (!used && !holdsFocus_) ViewController::PressesBegan(presses);
}

}  // namespace ui
