#pragma once

// Usage: core::Log::Trace("WILL RESIGN");   // one line in the log
//        core::Log::Warning("kept aside ..."); // one line in the log
// The log is standard error, for both levels: standard output belongs to what a program prints on
// purpose (a script's `clipboard:` lines, a tool's answer). Never pass a credential or other
// secret. Tests capture lines with SetSink.

#include <functional>
#include <string_view>

namespace core {

class Log {
  public:
    enum class Level { kTrace, kWarning };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Trace(std::string_view line);
    static void Warning(std::string_view line);

    // Replaces where lines go (nullptr: back to standard error). Returns the previous sink.
    static Sink SetSink(Sink sink);
};

}  // namespace core
