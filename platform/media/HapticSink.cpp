/*
 * Keeps the process-wide sink in a function-local static, created on first use.
 */
#include "platform/media/HapticSink.h"

namespace media {

namespace {
std::shared_ptr<HapticSink>& Current() {
    static std::shared_ptr<HapticSink> sink = std::make_shared<HapticSink>();
    return sink;
}
}  // namespace

HapticSink& HapticSink::Shared() {
    return *Current();
}

std::shared_ptr<HapticSink> HapticSink::SetShared(std::shared_ptr<HapticSink> sink) {
    if (!sink) sink = std::make_shared<HapticSink>();
    // After the swap, sink holds the previous one, which the caller can keep and reinstall.
    std::swap(sink, Current());
    return sink;
}

}  // namespace media
