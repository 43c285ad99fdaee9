#pragma once

namespace wk {

// Wall-clock seconds since the Unix epoch. Now() is an origin taken once plus how far the main
// queue's clock has moved since, so dates follow the virtual clock in tests and every
// date-driven step is an ordinary main-queue timer.
using Date = double;

Date Now();
// Fixes the origin: Now() gives `date` at this moment of the main queue's clock.
void SetNow(Date date);

}  // namespace wk
