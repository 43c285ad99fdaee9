#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/stylus/PenFacts.h"
#include "platform/stylus/Shortcut.h"

namespace stylus {

class PressToConnectViewController;

// The pen manager: the shortcuts registered for the pen's buttons, the two buttons' shortcuts,
// and the connected pen with its facts. The application owns one and makes it the shared one
// while it lives. No pen can pair on Linux, so nothing connects unless StylusDriver says so
// (tests and the automation script). Every member may be called from any thread (a pen's driver
// calls from its own); what it returns is a copy taken under the lock.
class StylusManager {
  public:
    // Posted on core::NotificationCenter::Default(), always on the main thread through the main
    // queue, whenever the connection changes; its user info holds kStatusKey as an unsigned number
    // (kConnected, kDisconnected or an intermediate state).
    static constexpr const char* kConnectionStatusNotice = "StylusConnectionStatusChanged";
    static constexpr const char* kStatusKey = "status";
    enum Status : unsigned { kConnecting = 2, kConnected = 3, kDisconnected = 4 };

    StylusManager() = default;
    // Stops the pen's button thread; a manager that goes stops being the shared one.
    ~StylusManager();
    StylusManager(const StylusManager&) = delete;
    StylusManager& operator=(const StylusManager&) = delete;

    // The manager the pen kit's users reach, or null when none was made shared.
    static StylusManager* Shared();
    static void SetShared(StylusManager* manager);

    // Turned on at start-up when a pen was connected before.
    void Enable();
    bool IsEnabled() const;

    void AddShortcutOption(std::shared_ptr<Shortcut> shortcut);
    // In registration order.
    std::vector<std::shared_ptr<Shortcut>> Shortcuts() const;
    void SetButton1Shortcut(std::shared_ptr<Shortcut> shortcut);
    void SetButton2Shortcut(std::shared_ptr<Shortcut> shortcut);
    std::shared_ptr<Shortcut> Button1Shortcut() const;
    std::shared_ptr<Shortcut> Button2Shortcut() const;

    bool IsStylusConnected() const;
    // The connected pen's facts; none without a pen.
    std::optional<PenFacts> ConnectedPen() const;

    // The view where a pen would be paired by pressing its tip on the screen.
    static std::shared_ptr<PressToConnectViewController> MakePressToConnectViewController();

  private:
    friend class StylusDriver;
    void SetPen(std::optional<PenFacts> pen);

    static std::atomic<StylusManager*> shared_;

    mutable std::mutex mutex_;
    bool enabled_ = false;
    std::vector<std::shared_ptr<Shortcut>> shortcuts_;
    std::shared_ptr<Shortcut> button1_, button2_;
    std::optional<PenFacts> pen_;
};

}  // namespace stylus
