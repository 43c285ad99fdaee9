/*
 * Gives the time from a replaceable source held in one function-local static, or from the system
 * clock while that source is empty.
 */
#include "app/export/ExportClock.h"

namespace exports {

namespace {

ExportClock::Source& Current() {
    static ExportClock::Source source;
    return source;
}

}  // namespace

std::chrono::system_clock::time_point ExportClock::Now() {
    return Current() ? Current()() : std::chrono::system_clock::now();
}

void ExportClock::Set(Source source) {
    Current() = std::move(source);
}

}  // namespace exports
