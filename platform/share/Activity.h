#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/share/ActivityItem.h"

namespace gfx {
class Image;
}

namespace share {

// The system's print and save-image activities, which callers may exclude (none exist on the
// desktop), and the sheet's two desktop ones.
inline constexpr std::string_view kActivityTypePrint = "print";
inline constexpr std::string_view kActivityTypeSaveToCameraRoll = "savetocameraroll";
inline constexpr std::string_view kActivityTypeOpen = "open";
inline constexpr std::string_view kActivityTypeShowInFolder = "showinfolder";

// One thing a share sheet can do with its items. The sheet asks CanPerform when it builds its
// rows; a pick calls Prepare, closes the sheet, then calls Perform. The activity calls Finish
// when its work has ended.
class Activity {
  public:
    enum class Category { kAction, kShare };
    using FinishHandler = std::function<void(Activity&, bool completed)>;

    virtual ~Activity() = default;

    virtual std::string ActivityType() const = 0;
    virtual std::string ActivityTitle() const = 0;
    virtual std::shared_ptr<gfx::Image> ActivityImage() const { return nullptr; }
    virtual Category ActivityCategory() const { return Category::kAction; }

    virtual bool CanPerform(const std::vector<ActivityItem>& items) const = 0;
    virtual void Prepare(const std::vector<ActivityItem>& items) { (void)items; }
    virtual void Perform() = 0;

    void Finish(bool completed) {
        if (finish_) finish_(*this, completed);
    }
    void SetFinishHandler(FinishHandler handler) { finish_ = std::move(handler); }

    // The last part of the type after its final ".": "com.x.print" gives "print".
    static std::string ShortType(std::string_view type);

  private:
    FinishHandler finish_;
};

}  // namespace share
