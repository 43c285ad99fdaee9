#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace share {

// Opens a file or folder with the desktop's handler for it (xdg-open).
class DesktopOpener {
  public:
    enum class Outcome { kOpened, kNotInstalled, kFailed };
    struct Result {
        Outcome outcome = Outcome::kFailed;
        // kFailed: xdg-open's exit status and what it means.
        int status = 0;
        std::string detail;
    };

    // How long xdg-open may run before the file counts as opened: it may wait until the
    // program it started ends.
    double graceSeconds = 5;

    // xdg-open is on PATH.
    static bool CanOpen();
    // `path` is made absolute, so xdg-open never takes it for an option or a URL. The
    // completion runs on the main queue.
    void Open(const std::filesystem::path& path,
              std::function<void(const Result&)> completion) const;
};

}  // namespace share
