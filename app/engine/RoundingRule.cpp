/*
 * Maps a dropped digit and a rounding rule to a yes or no.
 */
#include "app/engine/RoundingRule.h"

namespace engine {

bool RoundUpDecision(char digit, RoundingRule rule) {
    switch (rule) {
        case RoundingRule::kToNearestOrAwayFromZero:
            return digit >= '5' && digit <= '9';
        case RoundingRule::kUp:
        case RoundingRule::kAwayFromZero:
            // A dropped '0' keeps the digits even if others follow: 1.203 cut to one decimal stays
            // 1.2.
            return digit != '0';
        case RoundingRule::kToNearestOrEven:
        case RoundingRule::kDown:
        case RoundingRule::kTowardZero:
            return false;
    }
    return false;
}

}  // namespace engine
