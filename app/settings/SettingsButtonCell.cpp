/*
 * Runs the row's action on a tap; without one, the tap does nothing.
 */
#include "app/settings/SettingsButtonCell.h"

namespace settings {

void SettingsButtonCell::OnSelected(ui::ViewController&) {
    if (Action) Action();
}

}  // namespace settings
