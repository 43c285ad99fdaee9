#pragma once

// Usage:
//   share::ChildProcess::Options o;  o.timeoutSeconds = 10;
//   share::ChildProcess::Run("lpstat", {"-d", "-e"}, o, [](const share::ChildProcess::Result& r) {
//       if (r.outcome == share::ChildProcess::Outcome::kExited && r.status == 0) ... r.output ...
//   });

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace share {

// Runs another program. It is looked up on PATH and started with an argument vector, never
// through a shell: no argument is split, expanded or read as anything but itself. Standard input
// is the null device; every descriptor above 2 is closed in the child; the child leads its own
// process group. The wait runs on a worker thread against real time, and the completion runs on
// the main queue, which holds a background-work token until it has been posted.
class ChildProcess {
  public:
    static constexpr std::size_t kMaxCapture = 64 * 1024;

    struct Options {
        // Real seconds until the group gets SIGTERM, and SIGKILL one second later.
        double timeoutSeconds = 10;
        // Apart from us (its own session), so it outlives the application; its output goes to
        // the null device, since whatever it starts would inherit our pipes. After
        // `graceSeconds` it is reported still running, never killed, and reaped when it ends.
        bool detached = false;
        double graceSeconds = 5;
        // Added to (or replacing in) the inherited environment, less what is withheld
        // (core::ChildEnvironment).
        std::vector<std::pair<std::string, std::string>> environment;
    };

    enum class Outcome { kExited, kNotFound, kTimedOut, kStillRunning, kFailedToStart };

    struct Result {
        Outcome outcome = Outcome::kFailedToStart;
        // kExited: the exit status (128 + the signal's number when a signal ended it).
        int status = 0;
        // At most kMaxCapture bytes each; empty for a detached child.
        std::string output;
        std::string errorOutput;
        // kFailedToStart: errno.
        int error = 0;
        pid_t pid = 0;
    };
    using Completion = std::function<void(const Result&)>;

    static void Run(const std::string& program, const std::vector<std::string>& arguments,
                    Options options, Completion completion);

    // The program's path on PATH (an executable file), as the start would find it.
    static std::optional<std::filesystem::path> Find(const std::string& program);
};

}  // namespace share
