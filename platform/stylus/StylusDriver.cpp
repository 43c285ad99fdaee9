#include "platform/stylus/StylusDriver.h"

#include "platform/core/NotificationCenter.h"
#include "platform/stylus/StylusManager.h"

namespace stylus {

void StylusDriver::Connect(PenFacts pen) {
    StylusManager::Shared().pen_ = std::move(pen);
    PostStatus(StylusManager::kConnected);
}

void StylusDriver::Disconnect() {
    StylusManager::Shared().pen_.reset();
    PostStatus(StylusManager::kDisconnected);
}

void StylusDriver::PostStatus(unsigned status) {
    core::NotificationCenter::Default().Post(StylusManager::kConnectionStatusNotice, nullptr,
                                             {{StylusManager::kStatusKey, status}});
}

}  // namespace stylus
