#pragma once

#include <string_view>

#include "platform/number/BigFloat.h"

namespace engine {

// A number from pasted text: blanks dropped, grouping and decimal separators sorted out by how many
// "." and "," the text holds and by the locale, then "-digits[.digits][e[-]digits]" read exactly.
// ErrorNumber() (a NaN) for anything else.
num::BigFloat ParseNumberText(std::string_view text);

}  // namespace engine
