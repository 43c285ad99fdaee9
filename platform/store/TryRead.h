#pragma once

namespace store {

class Context;

// Reads of the main context that the caller makes again later (a turn on), for as long as it
// lives: one that finds the file being written by a thread's own context of the same store fails
// at once instead of waiting for that write to commit. Only the rollback journal makes a read
// wait so (its commit locks the whole file); with the log a read never waits. A lock another
// program holds is waited for as by any read.
class TryRead {
  public:
    explicit TryRead(Context& context);
    ~TryRead();
    TryRead(const TryRead&) = delete;
    TryRead& operator=(const TryRead&) = delete;

    // Whether a read in its scope gave up so: what it returned is not the store's answer.
    bool GaveUp() const;

  private:
    Context& context_;
    bool before_;
};

}  // namespace store
