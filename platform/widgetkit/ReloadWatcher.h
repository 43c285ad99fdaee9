#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace wk {

// Watches a folder's reload stamp (WidgetCenter::kReloadStampName) and calls back on the main
// queue when it was created, touched or renamed into place. Several changes before the main
// thread runs make one call. inotify does the watching from a reader thread; where it cannot be
// set up, the stamp's modification time is checked every 2 s on a main-queue timer.
class ReloadWatcher {
  public:
    static constexpr double kPollInterval = 2.0;

    // The folder is created when missing. `useInotify` false forces the timer (tests).
    ReloadWatcher(std::filesystem::path folder, std::function<void()> changed,
                  bool useInotify = true);
    ~ReloadWatcher();
    ReloadWatcher(const ReloadWatcher&) = delete;
    ReloadWatcher& operator=(const ReloadWatcher&) = delete;

    bool UsesInotify() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace wk
