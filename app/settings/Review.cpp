#include "app/settings/Review.h"

#include <cstdint>
#include <string>

#include "app/settings/VersionCompare.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/StoreReview.h"
#include "platform/ui/Window.h"

namespace settings {

void Review::RequestIfDue() {
    auto& defaults = core::UserDefaults::Standard();
    std::int64_t count = defaults.Integer("TapeErasedCount");
    // A non-negative remainder without overflow, also for a hand-edited count.
    std::int64_t next = count % 5;
    if (next < 0) next += 5;
    next = (next + 1) % 5;
    defaults.Set("TapeErasedCount", core::Value(next));
    if (count != 4) return;
    std::string current = core::Bundle::ShortVersion();
    std::string last = defaults.String("ReviewShownForVersion").value_or("0.0");
    if (CompareVersions(last, current) >= 0) return;
    // Without a window (no application) the request is dropped, as a declined prompt would be.
    if (auto* app = ui::Application::Shared())
        if (auto window = app->WindowPtr()) ui::StoreReview::RequestReview(*window);
    defaults.Set("ReviewShownForVersion", core::Value(current));
}

}  // namespace settings
