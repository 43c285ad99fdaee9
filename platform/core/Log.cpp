#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace core {

namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

void Write(Log::Level level, std::string_view line) {
    Log::Sink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(level, line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
}  // namespace

void Log::Trace(std::string_view line) {
    Write(Level::kTrace, line);
}

void Log::Warning(std::string_view line) {
    Write(Level::kWarning, line);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

}  // namespace core
