#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace host {

// One calculator window per user. The first process listens on a private Unix-domain socket; a
// later one hands it its URLs and exits, and the first opens them and comes to the front.
//
//   host::SingleInstance instance(host::SingleInstance::DefaultPath().value_or(""));
//   switch (instance.Start(urls)) {
//       case host::SingleInstance::Role::kForwarded: return 0;
//       case host::SingleInstance::Role::kNotDelivered: return 1;
//       default: break;   // first (or alone): show the window
//   }
//   instance.SetRaiseWindow([&] { sdlHost.Raise(); });
//
// The message is the URL count, then each URL's length and bytes (counts and lengths 32-bit
// big-endian); the first instance answers one byte, 1 taken or 0 dropped. At most 16 URLs of at
// most 64 KiB each, all UTF-8; anything else is dropped whole with a warning, as is a peer of
// another user or one that does not finish its message within 2 s.
class SingleInstance {
  public:
    static constexpr std::size_t kMaxUrls = 16;
    static constexpr std::size_t kMaxUrlBytes = 64 * 1024;

    enum class Role {
        kFirst,         // this process listens: it shows the window
        kForwarded,     // a running instance took the URLs: exit with status 0
        kNotDelivered,  // a running instance did not take them (dropped or no answer): exit
        kAlone,         // no socket could be used (logged): run without forwarding
    };

    // `socketPath` empty: every Start gives kAlone.
    explicit SingleInstance(std::filesystem::path socketPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // "tallivo.sock" in the user's runtime folder (core::Paths::Runtime), or without one in the
    // owner-only folder "run" of the data folder; nullopt when neither can be had.
    static std::optional<std::filesystem::path> DefaultPath();

    // Forwards `urls` to the listening instance, or becomes it. A socket file nobody listens on
    // is replaced. Concurrent starts take turns through "<socket>.lock".
    Role Start(const std::vector<std::string>& urls);
    bool IsListening() const { return listenFd_ >= 0; }

    // Runs on the main queue after each forwarded message's URLs went, in order, to
    // ui::Application::Shared()->OpenUrl (a second start without URLs only raises).
    void SetRaiseWindow(std::function<void()> raise);

  private:
    struct Hooks {
        std::function<void()> raise;
    };

    Role Claim(const std::vector<std::string>& urls);
    std::optional<Role> Forward(const std::string& message, int* connectError);
    bool Listen(int* error);
    void Serve();
    void Answer(int fd);

    std::filesystem::path path_;
    int listenFd_ = -1;
    int stopFd_ = -1;
    ino_t socketInode_ = 0;
    std::thread thread_;
    std::shared_ptr<Hooks> hooks_ = std::make_shared<Hooks>();
};

}  // namespace host
