#pragma once

// Usage (tests):
//   core::ScopedLocale de("de_DE.UTF-8");          // LC_ALL by default
//   if (!de.Ok()) GTEST_SKIP() << "locale not installed";
//   ... core::Locale::DecimalSeparator() == "," ...
// The previous locale comes back when the object is destroyed.

#include <clocale>
#include <string>

namespace core {

class ScopedLocale {
  public:
    explicit ScopedLocale(const std::string& name, int category = LC_ALL);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // False when the named locale is not installed (the locale is then unchanged).
    bool Ok() const { return ok_; }

  private:
    int category_;
    std::string previous_;
    bool ok_ = false;
};

}  // namespace core
