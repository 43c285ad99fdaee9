#include "app/scribble/ScribblePageView.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Sizing.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/PageRepository.h"
#include "app/scribble/ScribblePagesView.h"
#include "app/scribble/UserNotice.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/StringFormat.h"
#include "platform/ink/DrawingCodec.h"
#include "platform/store/TryRead.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace scribble {

namespace {

int PageCount() {
    auto db = CalcDatabase::Shared();
    return db ? db->ScribblePadPageCount : 0;
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

ScribblePageView::ScribblePageView(const std::shared_ptr<ScribblePagesView>& parent)
    : Parent(parent) {}

void ScribblePageView::DidMake() {
    ui::View::DidMake();
    Setup();
}

void ScribblePageView::Setup() {
    SetTranslatesAutoresizingMaskIntoConstraints(false);
    if (auto parent = Parent.lock()) parent->AddSubview(SharedFromThis());
    ClearContent();
    PgType = PageType::kEmpty;

    PageInfoView = ui::View::Make<ScribblePageInfoView>();
    PageInfoView->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(PageInfoView);

    auto spacer = std::make_shared<ui::LayoutGuide>();
    AddLayoutGuide(spacer);
    PageInfoHeightConstraint = PageInfoView->HeightAnchor().ConstraintEqualToConstant(50);
    ui::LayoutConstraint::Activate({
        spacer->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()),
        spacer->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()),
        spacer->TopAnchor().ConstraintEqualTo(TopAnchor()),
        spacer->HeightAnchor().ConstraintEqualTo(WidthAnchor(), 1.0 / 12, 0),
        PageInfoView->TopAnchor().ConstraintEqualTo(spacer->BottomAnchor()),
        PageInfoHeightConstraint,
        PageInfoView->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()),
        PageInfoView->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()),
    });
    sizes_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(*this, [](ScribblePageView& self, const core::Notification&) {
            self.UpdateHeaderHeight();
        }));
    SetRole(role_);
}

void ScribblePageView::UpdateHeaderHeight() {
    if (PageInfoHeightConstraint) {
        double h = PageInfoView ? 2 * layout::Sizing::Get("DegRadFont") +
                                      layout::Sizing::Get("ScienceFont") + 20
                                : 50;
        PageInfoHeightConstraint->SetConstant(h);
    }
    SetNeedsLayout();
}

void ScribblePageView::ApplyThemeSelf(const std::string&) {
    SetBackgroundColor(controls::ThemeColorTranslucent("ScribblePaper", controls::CurrentTheme()));
}

void ScribblePageView::SetPosition(int64_t p) {
    int64_t count = PageCount();
    PageType type = p >= 0 && p < count ? PageType::kDrawable : PageType::kCreateProxy;
    if (type == PgType && p == Position) {
        // A stored page that a shift has moved elsewhere is stale: load again.
        bool moved = type == PageType::kDrawable && PageData && PageData->Position() != p;
        if (!moved) return;
    }
    if (type == PageType::kCreateProxy) {
        Position = p;
        PgType = PageType::kCreateProxy;
        PageData.reset();
        BuildProxy();
        UpdatePageInfo(true, false, false);
        return;
    }
    LoadPage(p, nullptr);
}

void ScribblePageView::LoadPage(int64_t p, std::shared_ptr<ScribblePadPage> page) {
    PageData = std::move(page);
    auto db = CalcDatabase::Shared();
    // The reads of a page switch never wait for the ink saved off the main thread.
    std::optional<store::TryRead> attempt;
    if (db) attempt.emplace(db->Context());
    if (!PageData && db) {
        store::FetchRequest request{
            ScribblePadPage::kEntity, store::Predicate::Equal(ScribblePadPage::kPosition, p),
            std::nullopt,
            std::vector<std::string>{ScribblePadPage::kName, ScribblePadPage::kPosition}};
        std::string error;
        auto found = db->Context().Fetch(request, &error);
        if (!found) {
            core::Log::Trace("LoadPage: " + error);
        } else if (!found->empty()) {
            // Positions are renumbered when the store opens; should two pages still share one,
            // the oldest record (lowest row id) shows and the other stays stored.
            auto oldest = std::min_element(found->begin(), found->end(), [](auto& a, auto& b) {
                return a->RowId().value_or(INT64_MAX) < b->RowId().value_or(INT64_MAX);
            });
            PageData = std::static_pointer_cast<ScribblePadPage>(*oldest);
        }
    }
    auto name = PageData ? PageData->Name() : std::nullopt;
    Title = name ? *name : "??? name not set";
    Position = PageData ? PageData->Position() : p;
    PgType = PageType::kDrawable;
    BuildDrawingArea();
    if (attempt && attempt->GaveUp()) {
        LoadLater(p);
        return;
    }
    UpdatePageInfo(true, false, false);
    controls::ApplyTheme(*this);
}

void ScribblePageView::LoadLater(int64_t p) {
    Position = p;
    Empty();
    core::MainQueue::Main().AsyncAfter(
        kLoadRetryDelay, core::BindWeak(*this, [p, content = content_](ScribblePageView& self) {
            // Shown otherwise or emptied meanwhile: that stands.
            if (self.content_ == content) self.LoadPage(p, nullptr);
        }));
}

void ScribblePageView::BuildDrawingArea() {
    if (PgType != PageType::kDrawable) return;
    ClearContent();
    auto canvas = ui::View::Make<PencilDrawingArea>();
    canvas->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(canvas);
    if (auto parent = Parent.lock()) canvas->pdaDelegate = parent->pdaDelegate;
    canvas->SetDelegate(std::static_pointer_cast<ScribblePageView>(SharedFromThis()));
    ui::LayoutConstraint::Activate({
        canvas->TopAnchor().ConstraintEqualTo(PageInfoView->BottomAnchor()),
        canvas->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()),
        canvas->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()),
        canvas->BottomAnchor().ConstraintEqualTo(BottomAnchor()),
    });
    DrawingArea = canvas;
    loaded_ = PageData ? PageData->Drawing() : std::nullopt;
    if (loaded_) {
        // What is sound shows; the stored bytes stay until the user, told, chooses to edit.
        size_t dropped = 0;
        auto error = ink::DrawingCodec::Error::kNone;
        auto drawing = ink::DrawingCodec::DecodeSound(*loaded_, &dropped, &error);
        if (drawing) canvas->SetDrawing(std::move(*drawing));
        if (!drawing) {
            damage_ =
                core::Localization::Tr("Its ink could not be read", "scribble pad damaged note") +
                " (" + core::Localization::Tr(ink::DrawingCodec::Describe(error), "drawing error") +
                ").";
        } else if (dropped) {
            damage_ = std::to_string(dropped) + " " +
                      core::Localization::Tr("of its strokes could not be read and are not shown.",
                                             "scribble pad damaged note");
        }
        if (!damage_.empty()) canvas->SetUserInteractionEnabled(false);
    }
    savedChanges_ = changes_;
    IdentifyContent();
    controls::ApplyTheme(*this);
    // A strip not yet in a window tells when it gets there.
    if (auto parent = Parent.lock(); parent && parent->CurrentPage.get() == this && GetWindow())
        BecameCurrent();
}

void ScribblePageView::BecameCurrent() {
    if (damage_.empty() || damageTold_) return;
    auto keep = std::make_shared<ui::AlertAction>(
        core::Localization::Tr("Keep Unchanged", "scribble pad damaged note"),
        ui::AlertAction::Style::kCancel);
    auto edit = std::make_shared<ui::AlertAction>(
        core::Localization::Tr("Edit", "scribble pad damaged note"),
        ui::AlertAction::Style::kDefault,
        core::BindWeak(*this, [record = PageData](ScribblePageView& self, ui::AlertAction&) {
            if (self.PageData == record) self.AcceptDamage();
        }));
    // Not told while no screen shows (the pad is built before its window): told when it does.
    damageTold_ = UserNotice::Show(
        core::Localization::Tr("Part of this note could not be read", "scribble pad damaged note"),
        damage_ + " " +
            core::Localization::Tr("The note stays as stored while it is kept unchanged; "
                                   "editing saves it without what could not be read.",
                                   "scribble pad damaged note"),
        {keep, edit});
}

void ScribblePageView::AcceptDamage() {
    damage_.clear();
    if (auto canvas = DrawingArea.lock()) canvas->SetUserInteractionEnabled(true);
}

void ScribblePageView::BuildProxy() {
    if (PgType != PageType::kCreateProxy) return;
    ClearContent();
    PageInfoView->ShowProxy(Position, false, "");
    controls::ApplyTheme(*this);
    auto proxy = ui::View::Make<ScribblePageProxyView>();
    proxy->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(proxy);
    proxy->BuildUI();
    proxy->Show(false, true);
    auto left = proxy->LeadingAnchor().ConstraintEqualTo(LeadingAnchor());
    ui::LayoutConstraint::Activate({
        proxy->TopAnchor().ConstraintEqualTo(PageInfoView->BottomAnchor()),
        proxy->BottomAnchor().ConstraintEqualTo(BottomAnchor()),
        left,
        proxy->WidthAnchor().ConstraintEqualTo(WidthAnchor()),
    });
    ProxyLeftConstraint = left;
    ProxyView = proxy;
    IdentifyContent();
}

void ScribblePageView::ClearContent() {
    ++content_;
    if (idleSave_) core::MainQueue::Main().Cancel(idleSave_);
    idleSave_ = 0;
    if (auto canvas = DrawingArea.lock()) canvas->RemoveFromSuperview();
    DrawingArea.reset();
    ProxyLeftConstraint.reset();
    if (auto proxy = ProxyView.lock()) proxy->RemoveFromSuperview();
    ProxyView.reset();
    loaded_.reset();
    saving_ = saveAgain_ = false;
    damage_.clear();
    damageTold_ = false;
}

void ScribblePageView::Empty() {
    PageData.reset();
    PgType = PageType::kEmpty;
    ClearContent();
    UpdatePageInfo(true, false, false);
}

bool ScribblePageView::CreateFromProxy() {
    if (PgType != PageType::kCreateProxy) return false;
    auto db = CalcDatabase::Shared();
    if (!db) return false;
    int at = Position < 0 ? 0 : db->ScribblePadPageCount;
    auto page = PageRepository(*db).InsertPage(at);
    if (!page) return false;
    Position = at;
    LoadPage(at, page);
    return true;
}

bool ScribblePageView::EnsureRecord() {
    if (PageData) return true;
    auto db = CalcDatabase::Shared();
    if (PgType != PageType::kDrawable || !db) return false;
    PageData = PageRepository(*db).AddRecord(Clamp32(Position));
    if (auto name = PageData->Name()) Title = *name;
    UpdatePageInfo(true, false, false);
    return true;
}

void ScribblePageView::SavePage() {
    if (PgType != PageType::kDrawable) return;
    auto db = CalcDatabase::Shared();
    if (!db) return;
    // A save off the main thread still out comes back first: this one writes after it.
    db->FinishBackgroundSaves();
    if (idleSave_) core::MainQueue::Main().Cancel(idleSave_);
    idleSave_ = 0;
    auto canvas = DrawingArea.lock();
    // Only a drawing the user changed is encoded and written: an untouched page costs nothing,
    // and stored bytes this build cannot read stay as they are.
    bool inkChanged = canvas && changes_ != savedChanges_ && damage_.empty();
    if (!PageData && (!inkChanged || !EnsureRecord())) return;
    PageRepository pages(*db);
    if (!inkChanged) {
        pages.Save(*PageData, Title, Clamp32(Position));
        return;
    }
    ink::Drawing drawing = canvas->Drawing();
    switch (pages.SaveDrawing(*PageData, Title, Clamp32(Position), drawing, loaded_)) {
        case PageRepository::DrawingSave::kConflict:
            KeepBoth(drawing);
            return;
        case PageRepository::DrawingSave::kGone:
            KeepAsCopy(drawing);
            return;
        case PageRepository::DrawingSave::kSaved:
        case PageRepository::DrawingSave::kPending:
            break;
    }
    if (drawing.Strokes().size() != canvas->Drawing().Strokes().size()) {
        canvas->SetDrawing(drawing);  // what the other program added shows here too
    }
    savedChanges_ = changes_;
}

void ScribblePageView::KeepBoth(const ink::Drawing& drawing) {
    // The store holds a drawing of this page that cannot be merged: it stays, and what was
    // drawn here becomes a note of its own after it.
    auto db = CalcDatabase::Shared();
    // Else the ink stays on the canvas, for the next save.
    if (!PageRepository(*db).SaveAsNewPage(Title, Clamp32(Position) + 1, drawing)) return;
    UserNotice::ShowUntilSeen(
        core::Localization::Tr("This note was changed by another program",
                               "scribble pad merge alert"),
        core::Localization::Tr("Both versions are kept: yours is the next note.",
                               "scribble pad merge alert"));
    savedChanges_ = changes_;
    auto record = PageData;
    Empty();
    LoadPage(record->Position(), nullptr);
}

void ScribblePageView::KeepAsCopy(const ink::Drawing& drawing) {
    // Another program deleted this note while it was drawn on here: the ink becomes a note of its
    // own where the deleted one was, named as its copy.
    auto db = CalcDatabase::Shared();
    const std::string name = core::StringFormat::Apply(
        core::Localization::Tr("%@ copy", "scribble pad page name"), {Title});
    const int32_t at = Clamp32(Position);
    PageData.reset();
    // Else the ink stays on the canvas, for the next save, which makes the copy then.
    if (!PageRepository(*db).SaveAsNewPage(name, at, drawing)) return;
    UserNotice::ShowUntilSeen(
        core::Localization::Tr("This note was deleted by another program",
                               "scribble pad merge alert"),
        core::StringFormat::Apply(
            core::Localization::Tr("What you drew on it is kept as the note “%@”.",
                                   "scribble pad merge alert"),
            {name}));
    savedChanges_ = changes_;
    Empty();
    LoadPage(std::min<int64_t>(at, std::max(0, db->ScribblePadPageCount - 1)), nullptr);
}

void ScribblePageView::CanvasViewDrawingDidChange(ink::CanvasView& canvas) {
    if (&canvas != DrawingArea.lock().get()) return;
    ++changes_;
    ScheduleIdleSave();
}

void ScribblePageView::ScheduleIdleSave() {
    auto& queue = core::MainQueue::Main();
    const double now = queue.GetClock()->Now();
    if (idleSave_) {
        queue.Cancel(idleSave_);
    } else {
        unsavedSince_ = now;
    }
    // Drawing on without a pause still saves every few seconds.
    const double delay = std::min(kIdleSaveDelay, unsavedSince_ + kLongestUnsaved - now);
    idleSave_ = queue.AsyncAfter(delay, core::BindWeak(*this, [](ScribblePageView& self) {
                                     self.idleSave_ = 0;
                                     self.IdleSave();
                                 }));
}

void ScribblePageView::IdleSave() {
    auto db = CalcDatabase::Shared();
    auto canvas = DrawingArea.lock();
    if (PgType != PageType::kDrawable || !db || !canvas || changes_ == savedChanges_ ||
        !damage_.empty())
        return;
    auto* saver = db->Saver();
    // A page without a stored record, or with changes waiting in the main context (a save that
    // failed), is saved here as at a page switch: the main context writes what it holds.
    if (!saver || !PageData || !PageData->RowId() || PageData->HasChanges()) {
        SavePage();
        return;
    }
    // One save of the page at a time: a second one asked now would compare the store with the
    // bytes loaded before the first, take what the first stored for another program's strokes
    // and add back a stroke erased since. It is asked for when the first comes back.
    if (saving_) {
        saveAgain_ = true;
        return;
    }
    saving_ = true;
    const ink::Drawing& drawing = canvas->Drawing();
    saver->Save(*PageData->RowId(), drawing, loaded_,
                core::BindWeak(*this, [content = content_, changes = changes_,
                                       strokes = drawing.Strokes().size()](
                                          ScribblePageView& self, BackgroundSaver::Outcome& out) {
                    self.SavedInBackground(content, changes, strokes, out);
                }));
}

void ScribblePageView::SavedInBackground(uint64_t content, uint64_t changes, size_t strokes,
                                         BackgroundSaver::Outcome& outcome) {
    auto db = CalcDatabase::Shared();
    // The view shows another page now (or none): the save of its own stands as it is.
    if (content != content_ || !db) return;
    saving_ = false;
    using Result = PageRepository::DrawingSave;
    // What changed while the save was out is saved next, from what it stored (after a failure:
    // tried once more), unless a page switch's save, which waited for this one, wrote it. A note
    // to be kept as a copy is written whole by the page's own save below.
    const bool kept = outcome.result == Result::kConflict || outcome.result == Result::kGone;
    if (std::exchange(saveAgain_, false) && !kept) {
        core::MainQueue::Main().Async(core::BindWeak(*this, [content](ScribblePageView& self) {
            if (self.content_ == content && !self.idleSave_) self.IdleSave();
        }));
    }
    switch (outcome.result) {
        case Result::kSaved:
            break;
        case Result::kPending:
            db->ReportSave(false, outcome.error);
            return;
        case Result::kConflict:
        case Result::kGone:
            // The page's own save keeps both versions, or the ink as a copy, and tells.
            core::MainQueue::Main().Async(core::BindWeak(*this, [content](ScribblePageView& self) {
                if (self.content_ == content) self.SavePage();
            }));
            return;
    }
    loaded_ = std::move(outcome.stored);
    savedChanges_ = std::max(savedChanges_, changes);
    if (PageData) db->Context().Refresh(PageData);
    db->ReportSave(true);
    auto canvas = DrawingArea.lock();
    const auto& saved = outcome.drawing.Strokes();
    if (!canvas || saved.size() <= strokes) return;
    // What another program had added shows here too.
    ink::Drawing shown = canvas->Drawing();
    for (size_t i = strokes; i < saved.size(); ++i) shown.Append(saved[i]);
    const bool clean = changes_ == changes;
    canvas->SetDrawing(std::move(shown));
    if (clean) {
        savedChanges_ = changes_;
        if (idleSave_) core::MainQueue::Main().Cancel(idleSave_);
        idleSave_ = 0;
    }
}

void ScribblePageView::Rename(const std::string& name) {
    if (!EnsureRecord()) return;
    Title = PageRepository(*CalcDatabase::Shared()).Rename(*PageData, name);
}

void ScribblePageView::UpdatePageInfo(bool refresh, bool release, bool fromLeft) {
    if (!PageInfoView) return;
    if (refresh) PageInfoView->ShownForPos = ScribblePageInfoView::kRedraw;
    if (PgType == PageType::kCreateProxy) {
        PageInfoView->ShowProxy(Position, release, CounterText());
        if (auto proxy = ProxyView.lock()) proxy->Show(release, !fromLeft);
        return;
    }
    PageInfoView->Show(Position, PgType == PageType::kDrawable ? Title : "?", CounterText());
}

std::string ScribblePageView::CounterText() const {
    std::string of = " " + core::Localization::Tr("of", "scribblepad page counter") + " ";
    int64_t count = PageCount();
    switch (PgType) {
        case PageType::kEmpty:
            return "?";
        case PageType::kDrawable:
            return std::to_string(Position + 1) + of + std::to_string(count);
        case PageType::kCreateProxy:
            return std::to_string(Position < 0 ? 1 : Position + 1) + of + std::to_string(count + 1);
    }
    return "?";
}

void ScribblePageView::SetRole(const std::string& role) {
    role_ = role;
    SetAccessibilityIdentifier(role + ".page");
    if (PageInfoView) {
        PageInfoView->SetAccessibilityIdentifier(role + ".header");
        if (auto name = PageInfoView->NameView.lock())
            name->SetAccessibilityIdentifier(role + ".name");
        if (auto counter = PageInfoView->CounterButton.lock())
            counter->SetAccessibilityIdentifier(role + ".counter");
    }
    IdentifyContent();
}

void ScribblePageView::IdentifyContent() {
    if (auto canvas = DrawingArea.lock()) canvas->SetAccessibilityIdentifier(role_ + ".canvas");
    if (auto proxy = ProxyView.lock()) {
        proxy->SetAccessibilityIdentifier(role_ + ".proxy");
        if (auto text = proxy->TextView.lock())
            text->SetAccessibilityIdentifier(role_ + ".proxy.text");
        if (auto l = proxy->SymbolL.lock())
            l->SetAccessibilityIdentifier(role_ + ".proxy.symbol.left");
        if (auto r = proxy->SymbolR.lock())
            r->SetAccessibilityIdentifier(role_ + ".proxy.symbol.right");
    }
}

}  // namespace scribble
