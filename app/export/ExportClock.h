#pragma once

#include <chrono>
#include <functional>

namespace exports {

// The moment an export from a menu is made: the real clock unless a test pins it.
class ExportClock {
  public:
    using Source = std::function<std::chrono::system_clock::time_point()>;
    static std::chrono::system_clock::time_point Now();
    // An empty source goes back to the real clock.
    static void Set(Source source);
};

}  // namespace exports
