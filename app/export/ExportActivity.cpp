/*
 * Shared base behaviour for the export activities: identity, title, icon, the check for usable
 * items and the failure alert. The constructor stores the texts, and the title and icon are
 * resolved from them on each request.
 */
#include "app/export/ExportActivity.h"

#include "app/controls/MainScreen.h"
#include "app/controls/ShowAlert.h"
#include "app/export/ActivityItemsContainURL.h"
#include "platform/core/Localization.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/SymbolConfiguration.h"

namespace exports {

// The short type is appended to kTypePrefix to form the full activity type.
ExportActivity::ExportActivity(std::string shortType, std::string title, std::string symbol)
    : type_(std::string(kTypePrefix) + shortType),
      title_(std::move(title)),
      symbol_(std::move(symbol)) {}

std::string ExportActivity::ActivityTitle() const {
    // title_ is the lookup key, so the translation is made at each call and not stored.
    return core::Localization::Tr(title_, "export activity");
}

std::shared_ptr<gfx::Image> ExportActivity::ActivityImage() const {
    // The label font's size, regular weight, large scale.
    ui::SymbolConfiguration config{17, gfx::Font::Weight::kRegular,
                                   ui::SymbolConfiguration::Scale::kLarge};
    return ui::ImageCatalog::SystemSymbol(symbol_, config);
}

bool ExportActivity::CanPerform(const std::vector<share::ActivityItem>& items) const {
    return ActivityItemsContainURL(items);
}

// The alert needs the main screen's view controller to appear on; without one the failure is
// dropped silently.
void ExportActivity::ShowFailure(const std::string& title, const std::string& message) {
    auto* screen = controls::MainScreen::Shared();
    if (!screen || !screen->GetViewController()) return;
    controls::ShowAlert(*screen->GetViewController(), title, message);
}

}  // namespace exports
