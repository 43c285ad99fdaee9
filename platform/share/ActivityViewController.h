#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/share/Activity.h"
#include "platform/share/ActivityItem.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Control;
}

namespace share {

// The share sheet: a panel with the file's name and folder, then one row per activity (the
// application's, in the order given, then "Open" and "Show in Folder" when an item is a file).
// An excluded type, or an activity that cannot perform with the items, has no row. Picking a row
// prepares the activity, closes the sheet, and performs the activity once the sheet is gone. A
// tap outside or Escape closes it without performing anything. The caller presents it (a
// popover at a source view; a sheet on compact widths).
class ActivityViewController : public ui::ViewController {
  public:
    static constexpr double kWidth = 320;
    static constexpr double kRowHeight = 44;
    static constexpr double kHeaderHeight = 58;

    using Completion = std::function<void(const std::string& activityType, bool completed)>;
    using FailurePresenter =
        std::function<void(const std::string& title, const std::string& message)>;

    ActivityViewController(std::vector<ActivityItem> items,
                           std::vector<std::shared_ptr<Activity>> applicationActivities);

    const std::vector<ActivityItem>& Items() const { return items_; }
    void SetExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }
    const std::vector<std::string>& ExcludedActivityTypes() const { return excluded_; }
    // Called when an activity calls Finish.
    void SetCompletion(Completion completion) { completion_ = std::move(completion); }
    // How Open and Show in Folder report a failure; without one, a plain alert on the top
    // controller of the application's window. The report comes after the sheet is gone.
    void SetFailurePresenter(FailurePresenter presenter) {
        *failurePresenter_ = std::move(presenter);
    }

    // The activities that have rows, in order (the desktop ones included).
    std::vector<std::shared_ptr<Activity>> ShownActivities() const;
    // The row of an activity (null when it has none); for tests.
    std::shared_ptr<ui::Control> RowFor(const Activity& activity) const;

    void LoadView() override;
    void ViewDidLayoutSubviews() override;

  private:
    void Pick(const std::shared_ptr<Activity>& activity);
    static void ReportFailure(const FailurePresenter& presenter, const std::string& title,
                              const std::string& message);

    std::vector<ActivityItem> items_;
    std::vector<std::shared_ptr<Activity>> activities_;
    std::vector<std::string> excluded_;
    Completion completion_;
    // Shared with the desktop activities, which outlive the sheet.
    std::shared_ptr<FailurePresenter> failurePresenter_ = std::make_shared<FailurePresenter>();
    std::vector<std::pair<std::shared_ptr<Activity>, std::shared_ptr<ui::Control>>> rows_;
    std::shared_ptr<ui::View> header_;
    bool picked_ = false;
};

}  // namespace share
