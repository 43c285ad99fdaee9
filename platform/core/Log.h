#pragma once

// Usage: core::Log::Trace("WILL RESIGN");   // one line in the log
//        core::Log::Warning("kept aside ..."); // one line in the log
// The log is standard error, for both levels: standard output belongs to what a program prints on
// purpose (a script's `clipboard:` lines, a tool's answer). Never pass a credential or other
// secret. Text from outside (a link, a name read from a file) goes in through Excerpt:
//        core::Log::Warning("deep link ignored: " + core::Log::Excerpt(url));
// Tests capture lines with SetSink.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace core {

class Log {
  public:
    enum class Level { kTrace, kWarning };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Trace(std::string_view line);
    static void Warning(std::string_view line);

    // Outside text as a log line quotes it: at most kExcerptBytes of it, cut between characters
    // and followed by "… (N bytes)" when cut, with control characters written as escapes so a
    // line stays one line. A megabyte link is not a megabyte of log.
    static constexpr std::size_t kExcerptBytes = 200;
    static std::string Excerpt(std::string_view outside);

    // Replaces where lines go (nullptr: back to standard error). Returns the previous sink.
    static Sink SetSink(Sink sink);
};

}  // namespace core
