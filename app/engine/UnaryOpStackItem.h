#pragma once

#include <optional>
#include <string>

#include "platform/number/BigFloat.h"

namespace engine {

// One one-operand operation applied to the pending value, with the number it produced.
struct UnaryOpStackItem {
    std::string OpKey;  // a unary key of the operation table ("sqrt", "sin_d" …)
    std::optional<num::BigFloat> Result;  // absent when none was recorded
};

}  // namespace engine
