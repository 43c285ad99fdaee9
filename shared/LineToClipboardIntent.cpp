#include "shared/LineToClipboardIntent.h"

#include "platform/core/Pasteboard.h"
#include "shared/AppGroup.h"
#include "shared/ClipboardMarker.h"
#include "shared/WidgetCenter.h"

namespace shared {

const wk::IntentDescription& LineToClipboardIntent::Description() {
    static const wk::IntentDescription d{
        "Copy tape line to clipboard",
        {{"ln", "Line", wk::IntentParameter::Type::kText, wk::IntentParameter::Control::kDefault,
          false},
         {"pos", "Line position", wk::IntentParameter::Type::kInteger,
          wk::IntentParameter::Control::kStepper}},
        "Copy line ${ln} at position ${pos} from display to clipboard."};
    return d;
}

std::string LineToClipboardIntent::Perform() const {
    // Without the suite there is no marker, but the reload is still asked for and the line copied.
    if (!ClipboardMarker::Place(kCopiedToClipboard, pos)) WidgetCenter::ReloadAllTimelines();
    core::Pasteboard::General().SetString(ln);
    return ln.value_or("");
}

}  // namespace shared
