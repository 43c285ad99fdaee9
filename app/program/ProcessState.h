#pragma once

namespace program {

// The application's process-wide state that outlives its context: the theme and the
// storyboards. The program never resets it; in-process tests and benchmarks launch the
// application many times and start each from here.
class ProcessState {
  public:
    static void ResetForTests();
};

}  // namespace program
