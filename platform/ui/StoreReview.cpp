/*
 * Passes a rating request to the one handler shared by the whole process, or writes a trace line
 * when that handler is empty.
 */
#include "platform/ui/StoreReview.h"

#include "platform/core/Log.h"

namespace ui {

namespace {

StoreReview::Handler& CurrentHandler() {
    static StoreReview::Handler handler;
    return handler;
}

}  // namespace

void StoreReview::RequestReview(Window& window) {
    if (auto& handler = CurrentHandler()) {
        handler(window);
        return;
    }
    core::Log::Trace("review requested");
}

void StoreReview::SetHandler(Handler handler) {
    CurrentHandler() = std::move(handler);
}

}  // namespace ui
