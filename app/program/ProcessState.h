#pragma once

namespace program {

// The application's process-wide state: the shared controller and delegate, the layout machine's
// statics, AppState's registrations, the theme, sounds and haptics. The program never resets it;
// in-process tests and benchmarks launch the application many times and start each from here.
class ProcessState {
  public:
    static void ResetForTests();
};

}  // namespace program
