#pragma once

#include <string>
#include <vector>

namespace dynamic {

// The trace of dynamic calls: one line per step on standard output, indented by the nesting
// of the calls under way. The depth is one for the whole process, shared by every logger.
class Logger {
  public:
    virtual ~Logger() = default;

    // The logger of a wrapper or an invocation (keyed by its address), made on first use and
    // kept for the rest of the run.
    static Logger& ForObject(const void* identity);
    static int Depth() { return depth_; }
    // Back to depth 0 and no loggers, as in a fresh process.
    static void ResetForTests();

    // One line: the items joined by blanks, behind the indent, with a bullet.
    virtual void Log(const std::vector<std::string>& items);
    // A block of nested steps: opening draws its top edge and indents what follows; closing
    // (when one is open) steps back and draws its bottom edge.
    virtual void Open();
    virtual void Close();

  private:
    static std::string Indent();
    static inline int depth_ = 0;
};

}  // namespace dynamic
