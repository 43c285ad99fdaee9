#pragma once

#include <filesystem>
#include <system_error>

#include "tests/platform/core/TempDir.h"

namespace bench {

// A fresh folder as TALLIVO_HOME for as long as this lives: what a benchmark run saves stays out
// of the user's own, and is removed at the end.
class TempHome {
  public:
    TempHome() : env_("TALLIVO_HOME", dir_.path().string()) {}
    const std::filesystem::path& Path() const { return dir_.path(); }
    // Empties the folder, as at the start.
    void Clear() const {
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path(), ignored))
            std::filesystem::remove_all(e.path(), ignored);
    }

  private:
    core::testing::TempDir dir_;
    core::testing::ScopedEnv env_;
};

}  // namespace bench
