/*
 * Finds the app group's folder and leaves the stamp's name and its touching to wk::WidgetCenter.
 */
#include "shared/WidgetCenter.h"

#include "platform/core/Paths.h"
#include "platform/widgetkit/WidgetCenter.h"
#include "shared/AppGroup.h"

namespace shared {

std::optional<std::filesystem::path> WidgetCenter::ReloadStampPath() {
    auto dir = core::Paths::Group(kAppGroup);
    if (!dir) return std::nullopt;
    return *dir / wk::WidgetCenter::kReloadStampName;
}

void WidgetCenter::ReloadAllTimelines() {
    // The folder is asked for on each call; nothing is cached here.
    if (auto dir = core::Paths::Group(kAppGroup)) wk::WidgetCenter::ReloadAllTimelines(*dir);
}

}  // namespace shared
