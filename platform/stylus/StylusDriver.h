#pragma once

#include "platform/stylus/PenFacts.h"

namespace stylus {

// Plays the pen's side for tests and the automation script: each call changes the shared
// manager's connection and posts the status notice as a real pen's connection would.
// Main thread only.
class StylusDriver {
  public:
    static void Connect(PenFacts pen);  // status kConnected
    static void Disconnect();           // facts gone, status kDisconnected
    static void PostStatus(unsigned status);
};

}  // namespace stylus
