#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Pasteboard.h"

namespace host {

// The desktop clipboard: text through SDL (needs an initialised SDL video subsystem). SDL offers
// text only, so an image goes to the desktop's own copy tool — `wl-copy` on Wayland, `xclip` on
// X11 — started without a shell, fed the PNG on its standard input from a short-lived thread
// (the window never waits). The tool keeps serving the image after this program quits and stops
// as soon as another program takes the clipboard. A missing tool, another video driver or a
// failure logs one warning naming the package and leaves the clipboard as it was.
class SdlPasteboard : public core::Pasteboard {
  public:
    // How long a copy tool may take to read the image and go to the background.
    static constexpr double kToolTimeout = 2.0;

    ~SdlPasteboard() override;

    std::optional<std::string> String() const override;
    void SetString(std::optional<std::string> text) override;
    // The image this program put there last, while no text has come since (this program's or
    // another's); the desktop's images are not read back.
    std::optional<std::vector<std::uint8_t>> ImagePng() const override;
    void SetImagePng(std::vector<std::uint8_t> png) override;

    // The command that puts a PNG on the clipboard under SDL's video driver `driver`, and the
    // Debian package that has it; no command for a driver without one.
    struct ImageCopier {
        std::vector<std::string> argv;
        std::string package;
    };
    static ImageCopier ImageCopierFor(std::string_view driver);
    // Copies with `copier` (tests: a tool of their own); what SetImagePng does after choosing.
    void CopyImageWith(const ImageCopier& copier, std::vector<std::uint8_t> png);
    // Waits until every copy tool started has read its image or was stopped.
    void WaitForWriters();

  private:
    struct Writer {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void JoinFinishedWriters();

    mutable std::mutex mutex_;
    std::optional<std::vector<std::uint8_t>> image_;
    std::uint64_t imageGeneration_ = 0;
    std::list<Writer> writers_;  // main thread only
};

}  // namespace host
