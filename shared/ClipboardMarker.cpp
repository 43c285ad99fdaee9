/*
 * Writes or removes one key in the shared defaults, then asks for a reload and schedules the key's
 * removal.
 */
#include "shared/ClipboardMarker.h"

#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "shared/AppGroup.h"
#include "shared/WidgetCenter.h"

namespace shared {

bool ClipboardMarker::Place(const char* key, std::optional<std::int64_t> position) {
    auto suite = core::UserDefaults::Suite(kAppGroup);
    if (!suite) return false;
    if (position) {
        suite->Set(key, *position);
    } else {
        suite->Remove(key);
    }
    WidgetCenter::ReloadAllTimelines();
    // The delayed lambda needs its own copy, since the caller's characters need not outlive this
    // call.
    std::string k = key;
    core::MainQueue::Main().AsyncAfter(kLifetime, [k] {
        if (auto later = core::UserDefaults::Suite(kAppGroup)) later->Remove(k);
    });
    return true;
}

}  // namespace shared
