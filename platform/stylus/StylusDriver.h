#pragma once

#include "platform/stylus/PenFacts.h"

namespace stylus {

// Plays the pen's side for tests and the automation script: each call changes the shared
// manager's connection at once and posts the status notice through the main queue, as a real
// pen's connection would; without a shared manager there is no pen to connect or press. Any
// thread (the button's shortcut itself runs on the pen's thread).
class StylusDriver {
  public:
    static void Connect(PenFacts pen);  // status kConnected
    static void Disconnect();           // facts gone, status kDisconnected
    static void PostStatus(unsigned status);
    // A press of the pen's button 1 or 2: runs that button's shortcut on the pen's own thread,
    // as the pen's driver does, and returns once it has run. A button without a shortcut (or
    // another number) does nothing. The thread starts at the first press and ends when the
    // manager goes and at exit.
    static void PressButton(int button);
    static void StopButtonThread();
};

}  // namespace stylus
