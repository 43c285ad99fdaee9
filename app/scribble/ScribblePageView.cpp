#include "app/scribble/ScribblePageView.h"

#include <algorithm>
#include <climits>

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Sizing.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/ScribblePagesView.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ink/DrawingCodec.h"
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
    PgType = PageType::empty;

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
    PageType type = p >= 0 && p < count ? PageType::drawable : PageType::createProxy;
    if (type == PgType && p == Position) {
        // A stored page that a shift has moved elsewhere is stale: load again.
        bool moved = type == PageType::drawable && PageData && PageData->Position() != p;
        if (!moved) return;
    }
    if (type == PageType::createProxy) {
        Position = p;
        PgType = PageType::createProxy;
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
    PgType = PageType::drawable;
    BuildDrawingArea();
    UpdatePageInfo(true, false, false);
    controls::ApplyTheme(*this);
}

void ScribblePageView::BuildDrawingArea() {
    if (PgType != PageType::drawable) return;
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
    if (auto bytes = PageData ? PageData->Drawing() : std::nullopt) {
        if (auto drawing = ink::DrawingCodec::Decode(*bytes))
            canvas->SetDrawing(std::move(*drawing));
        else
            undecoded_ = true;  // kept in the store until the user draws here
    }
    savedChanges_ = changes_;
    IdentifyContent();
    controls::ApplyTheme(*this);
}

void ScribblePageView::BuildProxy() {
    if (PgType != PageType::createProxy) return;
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
    if (auto canvas = DrawingArea.lock()) canvas->RemoveFromSuperview();
    DrawingArea.reset();
    ProxyLeftConstraint.reset();
    if (auto proxy = ProxyView.lock()) proxy->RemoveFromSuperview();
    ProxyView.reset();
    undecoded_ = false;
}

void ScribblePageView::Empty() {
    PageData.reset();
    PgType = PageType::empty;
    ClearContent();
    UpdatePageInfo(true, false, false);
}

bool ScribblePageView::CreateFromProxy() {
    if (PgType != PageType::createProxy) return false;
    auto db = CalcDatabase::Shared();
    if (!db) return false;
    bool before = Position < 0;
    int count = db->ScribblePadPageCount;
    int at = before ? 0 : count;
    std::shared_ptr<ScribblePadPage> page;
    bool committed = false;
    {
        // Shift, insert, count and save happen together or not at all.
        auto tx = db->BeginTransaction();
        auto step = [&tx](auto&& run) {
            if (!tx->HasFailed()) run();
        };
        step([&] { db->ShiftPositions(at - 1, 1); });
        step([&] { page = db->InsertPage(at); });
        step([&] { db->UpdatePageCount(); });
        step([&] { db->Save(); });
        committed = tx->Commit();
        if (!committed) core::Log::Trace("CreateFromProxy: rolled back: " + tx->Error());
    }
    if (!committed) {
        db->ScribblePadPageCount = count;
        return false;
    }
    Position = at;
    LoadPage(at, page);
    return true;
}

void ScribblePageView::SavePage() {
    if (PgType != PageType::drawable || !PageData) return;
    auto db = CalcDatabase::Shared();
    if (!db) return;
    PageData->SetName(Title);
    PageData->SetPosition(Clamp32(Position));
    // Only a drawing the user changed is encoded and written: an untouched page costs nothing,
    // and stored bytes this build cannot read stay as they are.
    if (auto canvas = DrawingArea.lock(); canvas && changes_ != savedChanges_) {
        PageData->SetDrawing(ink::DrawingCodec::Encode(canvas->Drawing()));
        savedChanges_ = changes_;
        undecoded_ = false;
    }
    db->Save();
}

void ScribblePageView::CanvasViewDrawingDidChange(ink::CanvasView& canvas) {
    if (&canvas == DrawingArea.lock().get()) ++changes_;
}

void ScribblePageView::Rename(const std::string& name) {
    if (PgType != PageType::drawable || !PageData) return;
    auto db = CalcDatabase::Shared();
    if (!db) return;
    Title = name;
    PageData->SetName(name);
    db->Save();
}

void ScribblePageView::UpdatePageInfo(bool refresh, bool release, bool fromLeft) {
    if (!PageInfoView) return;
    if (refresh) PageInfoView->ShownForPos = ScribblePageInfoView::kRedraw;
    if (PgType == PageType::createProxy) {
        PageInfoView->ShowProxy(Position, release, CounterText());
        if (auto proxy = ProxyView.lock()) proxy->Show(release, !fromLeft);
        return;
    }
    PageInfoView->Show(Position, PgType == PageType::drawable ? Title : "?", CounterText());
}

std::string ScribblePageView::CounterText() const {
    std::string of = " " + core::Localization::Tr("of", "scribblepad page counter") + " ";
    int64_t count = PageCount();
    switch (PgType) {
        case PageType::empty:
            return "?";
        case PageType::drawable:
            return std::to_string(Position + 1) + of + std::to_string(count);
        case PageType::createProxy:
            return std::to_string(Position < 0 ? 1 : Position + 1) + of + std::to_string(count + 1);
    }
    return "?";
}

void ScribblePageView::SetRole(const std::string& role) {
    role_ = role;
    SetAccessibilityIdentifier(role + ".page");
    if (PageInfoView) {
        PageInfoView->SetAccessibilityIdentifier(role + ".header");
        if (auto name = PageInfoView->NameView.lock()) name->SetAccessibilityIdentifier(role + ".name");
        if (auto counter = PageInfoView->CounterButton.lock())
            counter->SetAccessibilityIdentifier(role + ".counter");
    }
    IdentifyContent();
}

void ScribblePageView::IdentifyContent() {
    if (auto canvas = DrawingArea.lock()) canvas->SetAccessibilityIdentifier(role_ + ".canvas");
    if (auto proxy = ProxyView.lock()) {
        proxy->SetAccessibilityIdentifier(role_ + ".proxy");
        if (auto text = proxy->TextView.lock()) text->SetAccessibilityIdentifier(role_ + ".proxy.text");
        if (auto l = proxy->SymbolL.lock()) l->SetAccessibilityIdentifier(role_ + ".proxy.symbol.left");
        if (auto r = proxy->SymbolR.lock()) r->SetAccessibilityIdentifier(role_ + ".proxy.symbol.right");
    }
}

}  // namespace scribble
