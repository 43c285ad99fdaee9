/*
 * Sends each line to the installed sink, or to standard error when there is none, and quotes
 * outside text so that it fits on one line. The sink is shared by the whole process and guarded by
 * a mutex.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

#include "platform/core/Utf8.h"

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
        // Copied so that it is called without the lock: a sink may itself log or replace the sink.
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

std::string Log::Excerpt(std::string_view outside) {
    const std::string_view kept = Utf8::Prefix(outside, kExcerptBytes);
    std::string out;
    out.reserve(kept.size() + 24);
    for (const char c : kept) {
        // Unsigned, because UTF-8 bytes from 0x80 up are negative in a signed char and would pass
        // for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            // Byte 0x1B is written as \x1b: its high half gives 1 and its low half 11, which is b.
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    if (kept.size() < outside.size())
        out += "\u2026 (" + std::to_string(outside.size()) + " bytes)";
    return out;
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

}  // namespace core
