/*
 * Builds the rows of a share sheet and runs the activity whose row is tapped. LoadView gathers the
 * candidate activities, drops those that may not be shown, and stores each remaining one beside
 * its row in rows_, whose order the layout and the lookups then follow. A tap leads to Pick, which
 * wires up the finish handler before it prepares and dismisses. Exclusions have to be set before
 * the view loads, because the filtering happens only there, and the completion before a row is
 * picked. The callbacks that outlast the sheet hold shared or copied state, not the controller.
 */
#include "platform/share/ActivityViewController.h"

#include <algorithm>

#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/core/StringFormat.h"
#include "platform/share/DesktopOpener.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/Window.h"

namespace share {

namespace fs = std::filesystem;

namespace {

constexpr double kSide = 16;
constexpr double kImageSide = 24;

std::string Tr(std::string_view text) {
    return core::Localization::Tr(text, "share sheet");
}

// The pointer leads into `items` and is good only while that vector lives unchanged; it is null
// when no item is a file. With several files only the first counts, both for the header and for
// the desktop activities.
const fs::path* FirstFile(const std::vector<ActivityItem>& items) {
    for (const auto& i : items)
        if (i.IsFile()) return &i.file;
    return nullptr;
}

// A row: the title at the leading side, the image at the trailing side, the menus' highlight
// while pressed.
class Row : public ui::Control {
  public:
    // Subviews are added once the row is owned (Make), never in its constructor.
    void Build(const std::string& title, std::shared_ptr<gfx::Image> image) {
        title_ = ui::View::Make<ui::Label>(title);
        title_->SetFont(gfx::Font::System(17));
        title_->SetTextColor(ui::Color::NamedOrMagenta("System/MenuText"));
        title_->SetLineBreakMode(ui::LineBreakMode::kTruncateTail);
        // With interaction off in the title, image and separator, a touch on them is left to the
        // row, which is the control that carries the action.
        title_->SetUserInteractionEnabled(false);
        AddSubview(title_);
        if (image) {
            image_ = ui::View::Make<ui::ImageView>(std::move(image));
            image_->SetTintColor(ui::Color::NamedOrMagenta("System/MenuText"));
            image_->SetContentMode(ui::ContentMode::kScaleAspectFit);
            image_->SetUserInteractionEnabled(false);
            AddSubview(image_);
        }
        separator_ = ui::View::Make<ui::View>();
        separator_->SetBackgroundColor(ui::Color::NamedOrMagenta("System/MenuSeparator"));
        separator_->SetUserInteractionEnabled(false);
        AddSubview(separator_);
    }
    std::shared_ptr<ui::ImageView> Image() const { return image_; }
    void LayoutSubviews() override {
        const auto b = Bounds();
        // The right edge still free. In a row 320 wide it starts at 304; an image takes 280 to 304
        // and moves it to 272, so the title is 256 wide. Without an image the title gets 288.
        double trailing = b.Width() - kSide;
        if (image_) {
            image_->SetFrame(
                {trailing - kImageSide, (b.Height() - kImageSide) / 2, kImageSide, kImageSide});
            trailing -= kImageSide + 8;
        }
        // The floor at zero keeps a row narrower than its margins from giving the title a negative
        // width.
        title_->SetFrame({kSide, 0, std::max(0.0, trailing - kSide), b.Height()});
        separator_->SetFrame({0, 0, b.Width(), 0.5});
    }

  protected:
    void StateDidChange() override {
        // Without a colour of its own, a row that is not pressed shows the menu background of the
        // root view.
        SetBackgroundColor(IsHighlighted()
                               ? std::optional(ui::Color::NamedOrMagenta("System/MenuHighlight"))
                               : std::nullopt);
    }

  private:
    std::shared_ptr<ui::Label> title_;
    // Null when the activity has no image.
    std::shared_ptr<ui::ImageView> image_;
    std::shared_ptr<ui::View> separator_;
};

// "Open" and "Show in Folder": the file, or its folder, handed to the desktop.
class DesktopActivity : public Activity, public std::enable_shared_from_this<DesktopActivity> {
  public:
    using Report = std::function<void(const std::string&, const std::string&)>;
    // One class serves both rows: `folder` chooses the type, the title, the symbol and the path
    // that is opened.
    DesktopActivity(bool folder, Report report) : folder_(folder), report_(std::move(report)) {}

    std::string ActivityType() const override {
        return std::string(folder_ ? kActivityTypeShowInFolder : kActivityTypeOpen);
    }
    std::string ActivityTitle() const override { return Tr(folder_ ? "Show in Folder" : "Open"); }
    std::shared_ptr<gfx::Image> ActivityImage() const override {
        return ui::ImageCatalog::SystemSymbol(folder_ ? "folder" : "arrow.up.forward.app");
    }
    Category ActivityCategory() const override { return Category::kShare; }
    bool CanPerform(const std::vector<ActivityItem>& items) const override {
        return FirstFile(items) != nullptr;
    }
    void Prepare(const std::vector<ActivityItem>& items) override {
        // The path is copied because Perform runs after the dismissal, when the controller and its
        // items may no longer exist.
        if (auto f = FirstFile(items)) file_ = *f;
    }
    void Perform() override {
        // For /data/docs/a.pdf the target is that file, or /data/docs when the folder is wanted;
        // the name in the failure message is then "docs".
        const fs::path target = folder_ ? file_.parent_path() : file_;
        // The opener is a temporary and ends with this statement. `self` keeps the activity alive
        // until the answer comes, which requires that the activity is owned by a shared_ptr, as
        // LoadView makes it.
        DesktopOpener().Open(
            target, [self = shared_from_this(), report = report_,
                     name = target.filename().string()](const DesktopOpener::Result& r) {
                if (r.outcome == DesktopOpener::Outcome::kOpened) {
                    self->Finish(true);
                    return;
                }
                report(Tr("Cannot Open"),
                       r.outcome == DesktopOpener::Outcome::kNotInstalled
                           ? Tr("Opening files needs xdg-open, which is not installed.")
                           : core::StringFormat::Apply(Tr("No program opens %@."), {name}));
                self->Finish(false);
            });
    }

  private:
    bool folder_;
    Report report_;
    fs::path file_;
};

}  // namespace

ActivityViewController::ActivityViewController(
    std::vector<ActivityItem> items, std::vector<std::shared_ptr<Activity>> applicationActivities)
    : items_(std::move(items)), activities_(std::move(applicationActivities)) {
    SetModalPresentationStyle(ui::ModalPresentationStyle::kPopover);
}

// Empty until LoadView has filled rows_.
std::vector<std::shared_ptr<Activity>> ActivityViewController::ShownActivities() const {
    std::vector<std::shared_ptr<Activity>> shown;
    for (const auto& [activity, row] : rows_) shown.push_back(activity);
    return shown;
}

// Compares addresses, not types, so two activities of the same type keep separate rows.
std::shared_ptr<ui::Control> ActivityViewController::RowFor(const Activity& activity) const {
    for (const auto& [a, row] : rows_)
        if (a.get() == &activity) return row;
    return nullptr;
}

// Static, with all it needs passed in, since the controller may be gone when a failure arrives.
// Without an application or a root controller there is nowhere to show an alert, and the message
// is dropped.
void ActivityViewController::ReportFailure(const FailurePresenter& presenter,
                                           const std::string& title, const std::string& message) {
    if (presenter) {
        presenter(title, message);
        return;
    }
    auto* app = ui::Application::Shared();
    if (!app) return;
    auto top = app->GetWindow().RootViewController();
    // The topmost controller that stays: one on its way out would take the new one with it.
    while (top) {
        // If the root presents B and B presents C, and C is being dismissed, the walk stops at B
        // and the alert goes there.
        auto next = top->PresentedViewController();
        auto presentation = next ? next->GetPresentationController() : nullptr;
        if (!next || (presentation && presentation->IsDismissing())) break;
        top = next;
    }
    if (!top) return;
    auto alert = std::make_shared<ui::AlertController>(title, message);
    alert->AddAction(std::make_shared<ui::AlertAction>("OK", ui::AlertAction::Style::kDefault));
    top->Present(alert, true);
}

void ActivityViewController::LoadView() {
    auto root = ui::View::Make<ui::View>();
    root->SetBackgroundColor(ui::Color::NamedOrMagenta("System/MenuBackground"));
    root->SetAccessibilityIdentifier("sharesheet");
    SetView(root);

    // Starting from an empty list keeps a second load from listing each activity twice.
    rows_.clear();
    // A copy, so the desktop activities added below do not pile up in activities_.
    std::vector<std::shared_ptr<Activity>> candidates = activities_;
    if (FirstFile(items_)) {
        // The opener answers after the sheet has closed and gone.
        auto report = [presenter = failurePresenter_](const std::string& title,
                                                      const std::string& message) {
            // The presenter is read through the shared pointer when the failure happens, so one
            // set after the view has loaded is still used.
            ReportFailure(*presenter, title, message);
        };
        candidates.push_back(std::make_shared<DesktopActivity>(false, report));
        candidates.push_back(std::make_shared<DesktopActivity>(true, report));
    }

    header_.reset();
    if (const fs::path* file = FirstFile(items_)) {
        header_ = ui::View::Make<ui::View>();
        auto name = ui::View::Make<ui::Label>(file->filename().string());
        name->SetFont(gfx::Font::System(15, gfx::Font::Weight::kSemibold));
        name->SetTextColor(ui::Color::NamedOrMagenta("System/MenuText"));
        // Cutting in the middle keeps the end of the name, and with it the extension, in view.
        name->SetLineBreakMode(ui::LineBreakMode::kTruncateMiddle);
        name->SetAccessibilityIdentifier("sharesheet.file");
        // ViewDidLayoutSubviews tells the two labels apart by tag: 1 is the name, 2 the folder.
        name->SetTag(1);
        header_->AddSubview(name);
        auto folder = ui::View::Make<ui::Label>(core::StringFormat::Apply(
            Tr("Saved in %@"), {file->parent_path().filename().string()}));
        folder->SetFont(gfx::Font::System(13));
        folder->SetTextColor(ui::Color::NamedOrMagenta("System/TertiaryLabel"));
        folder->SetLineBreakMode(ui::LineBreakMode::kTruncateMiddle);
        folder->SetTag(2);
        header_->AddSubview(folder);
        root->AddSubview(header_);
    }

    for (const auto& activity : candidates) {
        // The application's list may hold null entries; they are skipped before anything below
        // dereferences them.
        if (!activity) continue;
        const std::string type = activity->ActivityType();
        if (std::find(excluded_.begin(), excluded_.end(), type) != excluded_.end()) continue;
        if (!activity->CanPerform(items_)) continue;
        auto row = ui::View::Make<Row>();
        row->Build(activity->ActivityTitle(), activity->ActivityImage());
        row->SetAccessibilityIdentifier("share." + Activity::ShortType(type));
        // The controller holds the row in rows_, so an action that held the controller strongly
        // would close a cycle and keep both alive. The activity is captured by shared_ptr.
        row->AddAction(ui::kTouchUpInside,
                       core::BindWeak(*this, [activity](ActivityViewController& self,
                                                        ui::Control&) { self.Pick(activity); }));
        root->AddSubview(row);
        rows_.emplace_back(activity, row);
    }
    // A header and three rows need 58 + 3 * 44 = 190. With neither header nor rows the height is
    // still one row, 44, so the panel does not shrink to nothing.
    const double height = (header_ ? kHeaderHeight : 0) + kRowHeight * rows_.size();
    SetPreferredContentSize({kWidth, std::max(height, kRowHeight)});
}

void ActivityViewController::ViewDidLayoutSubviews() {
    const double width = GetView()->Bounds().Width();
    double y = 0;
    if (header_) {
        header_->SetFrame({0, 0, width, kHeaderHeight});
        for (auto& sub : header_->Subviews()) {
            const bool first = sub->Tag() == 1;
            // The name fills 10 to 30 and the folder 32 to 48 of the header's 58.
            sub->SetFrame({kSide, first ? 10.0 : 32.0, width - 2 * kSide, first ? 20.0 : 16.0});
        }
        y = kHeaderHeight;
    }
    for (auto& [activity, row] : rows_) {
        row->SetFrame({0, y, width, kRowHeight});
        y += kRowHeight;
    }
}

void ActivityViewController::Pick(const std::shared_ptr<Activity>& activity) {
    // A second tap while the sheet is closing must not start another activity. The flag is not
    // reset, so one controller serves one pick.
    if (picked_) return;
    picked_ = true;
    // The completion is copied into the handler, which may run after the controller is destroyed;
    // setting another one after the pick changes nothing for this activity.
    activity->SetFinishHandler([completion = completion_](Activity& a, bool completed) {
        if (completion) completion(a.ActivityType(), completed);
    });
    // Prepare has to come before the dismissal, while items_ is certain to exist; the callback
    // below captures the activity alone.
    activity->Prepare(items_);
    // The activity runs once the sheet is gone, so whatever it presents comes after.
    Dismiss(true, [activity] { activity->Perform(); });
}

}  // namespace share
