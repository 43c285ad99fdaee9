/*
 * Derives dates from the main queue's clock. The origin pairs one wall reading with one clock
 * reading, and a date is that wall value plus the clock's movement since.
 */
#include "platform/widgetkit/Date.h"

#include <chrono>
#include <mutex>
#include <optional>

#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"

namespace wk {
namespace {

struct Origin {
    Date wall;
    double clock;
};

std::mutex gMutex;
std::optional<Origin> gOrigin;

double ClockNow() {
    return core::MainQueue::Main().GetClock()->Now();
}

}  // namespace

Date Now() {
    std::lock_guard lock(gMutex);
    if (!gOrigin) {
        auto wall = std::chrono::system_clock::now().time_since_epoch();
        gOrigin = Origin{std::chrono::duration<double>(wall).count(), ClockNow()};
    }
    // An origin of wall 1000 at clock 5 gives 1003 at clock 8.
    return gOrigin->wall + (ClockNow() - gOrigin->clock);
}

void SetNow(Date date) {
    std::lock_guard lock(gMutex);
    gOrigin = Origin{date, ClockNow()};
}

}  // namespace wk
