#pragma once

#include <optional>
#include <string>

namespace store {

// Tests: while alive, the chosen kind of store operation fails with `error`, as SQLite would,
// after `passes` calls of that kind have gone through, `failures` times (then passes again).
class ScopedFault {
  public:
    enum class Kind { kOpen, kFetch, kCount, kBatchUpdate, kSave };

    explicit ScopedFault(Kind kind, int passes = 0, int failures = 1 << 30,
                         std::string error = "disk I/O error");
    ~ScopedFault();
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;

    // The error text when an operation of this kind must fail now (counts the call).
    static std::optional<std::string> Check(Kind kind);

  private:
    ScopedFault* previous_;
    Kind kind_;
    int passes_;
    int failures_;
    std::string error_;
};

}  // namespace store
