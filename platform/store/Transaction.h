#pragma once

#include <string>

namespace store {

class Context;

// A write transaction of the context, begun at once (BEGIN IMMEDIATE, so another process waits
// instead of failing half-way); nested ones are savepoints. Any failed operation inside marks it
// failed. Commit() commits, or rolls back when something failed; leaving the scope without a
// commit rolls back. After a rollback the context is exactly as it was at the start.
class Transaction {
  public:
    explicit Transaction(Context& context);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Commit();
    void Rollback();
    bool HasFailed() const { return failed_; }
    const std::string& Error() const { return error_; }

  private:
    friend class Context;
    struct State;

    Context& context_;
    State* state_;
    bool open_ = false;
    bool failed_ = false;
    std::string error_;
};

}  // namespace store
