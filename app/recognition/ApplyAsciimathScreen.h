#pragma once

namespace recognition {

// Registers the screen "ApplyAsciimath": the confirmation popover, 360 × 230 points, pointing up
// or down at the calculator's display (where the result lands), or at the main screen's view
// before there is a display. On a compact width the platform shows it as a sheet.
void RegisterApplyAsciimathScreen();

}  // namespace recognition
