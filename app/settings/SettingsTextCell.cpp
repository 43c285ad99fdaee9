/*
 * Puts Val beside the title once the base class has filled the rest.
 */
#include "app/settings/SettingsTextCell.h"

namespace settings {

void SettingsTextCell::FillContents(Contents& contents) {
    SettingsCell::FillContents(contents);
    contents.SecText = Val;
}

}  // namespace settings
