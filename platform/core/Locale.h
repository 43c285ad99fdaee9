#pragma once

// Usage: core::Locale::DecimalSeparator() / GroupingSeparator() — read afresh on every call from
// the process locale (LC_NUMERIC). The program calls core::Locale::AdoptEnvironment() once at
// start so the user's locale applies; tests switch with core::ScopedLocale.

#include <string>

namespace core {

class Locale {
  public:
    // UTF-8, possibly several bytes (U+202F); "." when the locale has none.
    static std::string DecimalSeparator();
    // UTF-8, possibly several bytes; empty when the locale groups no digits.
    static std::string GroupingSeparator();

    // Takes every locale category from the environment (LANG, LC_*). False when the environment
    // names a locale that is not installed; the process then stays on what it had.
    static bool AdoptEnvironment();
};

}  // namespace core
