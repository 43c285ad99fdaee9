#pragma once

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace controls {

// The selected theme, process-wide, main thread only. Empty until the first selection, so the
// first SelectTheme always takes effect; until then every theme colour is magenta.
const std::string& CurrentTheme();
// The selected theme's info record, if its list entry has one.
const std::optional<core::Value::Dictionary>& CurrentThemeInfo();
// True exactly when the info record's "shadows" is the boolean true: keys then draw their face
// in a layer with inner and outer shadows instead of a flat background.
bool CurrentThemeHasShadows();

// Makes the named theme current, from the "ThemesList" resource: the last list entry with that
// value decides the info record. A name without an entry, or an entry without an info record,
// selects "default" without one; so does a missing or malformed list (with one warning).
// Recolours nothing: the caller applies the theme afterwards.
void SelectTheme(const std::string& name);

// Back to no theme selected: the start of a run (the application's context, tests).
void ResetTheme();

}  // namespace controls
