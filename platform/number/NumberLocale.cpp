/*
 * Copies the separators into owned strings, because a later localeconv or setlocale call may
 * overwrite the library's buffer.
 */
#include "platform/number/NumberLocale.h"

#include <clocale>

namespace num {

NumberLocale NumberLocale::Current() {
    NumberLocale loc{".", ""};
    if (const lconv* lc = std::localeconv()) {
        if (lc->decimal_point && *lc->decimal_point) loc.decimal = lc->decimal_point;
        if (lc->thousands_sep) loc.grouping = lc->thousands_sep;
    }
    return loc;
}

}  // namespace num
