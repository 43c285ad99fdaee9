/*
 * Reads the number separators from the current NumberLocale and sets the process-wide C locale
 * from the environment.
 */
#include "platform/core/Locale.h"

#include <clocale>

#include "platform/number/NumberLocale.h"

namespace core {

std::string Locale::DecimalSeparator() {
    return num::NumberLocale::Current().decimal;
}

std::string Locale::GroupingSeparator() {
    return num::NumberLocale::Current().grouping;
}

bool Locale::AdoptEnvironment() {
    return std::setlocale(LC_ALL, "") != nullptr;
}

}  // namespace core
