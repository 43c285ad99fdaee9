#pragma once

// Usage:
//   core::ChildEnvironment::Withhold("TALLIVO_MATHOCR_");      // once, at start
//   core::ChildEnvironment::SetForThisProcess("SDL_VIDEO_X11_WMCLASS", "tallivo");
//   core::ChildEnvironment env(core::ChildEnvironment::Overrides{{"LC_ALL", "C"}});
//   posix_spawnp(&pid, "lp", nullptr, nullptr, argv, env.Pointers());

#include <string>
#include <utility>
#include <vector>

namespace core {

// The environment every program we start gets: ours, with the overrides added or replacing, less
// every variable whose name begins with a withheld prefix (the program's own credentials) and
// the variables set for this process alone.
class ChildEnvironment {
  public:
    using Overrides = std::vector<std::pair<std::string, std::string>>;

    explicit ChildEnvironment(const Overrides& overrides = {});
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    // "NAME=value" entries, null-terminated, valid while this object lives.
    char* const* Pointers() { return pointers_.data(); }
    const std::vector<std::string>& Entries() const { return entries_; }

    // From now on, whatever the overrides add.
    static void Withhold(const std::string& prefix);
    // Sets a variable a library of ours reads (SDL's window class): a program we start does not
    // get it while it holds this value. Call it before the program starts threads that read the
    // environment; it is never taken out again, which would change the environment under them.
    static void SetForThisProcess(const std::string& name, const std::string& value);

  private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

}  // namespace core
