#include "app/engine/RoundingRule.h"

namespace engine {

bool RoundUpDecision(char digit, RoundingRule rule) {
    switch (rule) {
        case RoundingRule::ToNearestOrAwayFromZero:
            return digit >= '5' && digit <= '9';
        case RoundingRule::Up:
        case RoundingRule::AwayFromZero:
            return digit != '0';
        case RoundingRule::ToNearestOrEven:
        case RoundingRule::Down:
        case RoundingRule::TowardZero:
            return false;
    }
    return false;
}

}  // namespace engine
