#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/KeptAside.h"

namespace engine {
struct StateDamage;
}  // namespace engine

namespace ui {
class ViewController;
}  // namespace ui

namespace program {

// The one alert at start that tells what was kept aside where: files that could not be read
// are moved out of the way and a fresh one started, which the user must hear of.
class KeptAsideAlert {
  public:
    // The alert's message for the entries: one paragraph each.
    static std::string Message(const std::vector<core::KeptAside::Entry>& entries);
    // Presents the alert for everything kept aside so far (nothing when nothing was).
    static void ShowPending(ui::ViewController& presenter);
    // The sentence on the notes copied back from a kept page store: how many, and what came
    // back of them (`named` hold a name, `inked` ink, `whole` both).
    static std::string RecoveredNotes(int64_t notes, int64_t named, int64_t inked, int64_t whole);
    // The sentences on a state file restored but for what `damage` names.
    static std::string PartlyRestored(const engine::StateDamage& damage);
};

}  // namespace program
