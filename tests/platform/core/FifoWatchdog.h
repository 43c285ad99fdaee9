#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace core::testing {

// Runs `work`; should it wait on the FIFO at `fifo` for five seconds, a writer opens the FIFO
// and lets it go on. True when it never had to.
inline bool RunsWithoutWaitingOn(const std::filesystem::path& fifo,
                                 const std::function<void()>& work) {
    std::atomic<bool> done{false}, unblocked{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done) return;
        unblocked = true;
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    work();
    done = true;
    watchdog.join();
    return !unblocked;
}

}  // namespace core::testing
