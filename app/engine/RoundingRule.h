#pragma once

namespace engine {

// How the digit-string rounding of the display decides whether the kept digits round up (away from
// zero in magnitude). Only the first dropped digit is looked at, and the sign never is. The
// settings use ToNearestOrAwayFromZero, TowardZero ("down") and AwayFromZero ("up").
enum class RoundingRule {
    kToNearestOrAwayFromZero,
    kToNearestOrEven,
    kUp,
    kDown,
    kTowardZero,
    kAwayFromZero,
};

// Whether `digit`, the first dropped digit, makes the kept digits round up under `rule`.
bool RoundUpDecision(char digit, RoundingRule rule);

}  // namespace engine
