#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/stylus/PenFacts.h"
#include "platform/stylus/Shortcut.h"

namespace stylus {

class PressToConnectViewController;

// The process's one pen manager: the shortcuts registered for the pen's buttons, the two buttons'
// shortcuts, and the connected pen with its facts. No pen can pair on Linux, so nothing connects
// unless StylusDriver says so (tests and the automation script). Main thread only.
class StylusManager {
  public:
    // Posted on core::NotificationCenter::Default() whenever the connection changes; its user info
    // holds kStatusKey as an unsigned number (kConnected, kDisconnected or an intermediate state).
    static constexpr const char* kConnectionStatusNotice = "StylusConnectionStatusChanged";
    static constexpr const char* kStatusKey = "status";
    enum Status : unsigned { kConnecting = 2, kConnected = 3, kDisconnected = 4 };

    static StylusManager& Shared();

    // Turned on at start-up when a pen was connected before.
    void Enable() { enabled_ = true; }
    bool IsEnabled() const { return enabled_; }

    void AddShortcutOption(std::shared_ptr<Shortcut> shortcut);
    // In registration order.
    const std::vector<std::shared_ptr<Shortcut>>& Shortcuts() const { return shortcuts_; }
    void SetButton1Shortcut(std::shared_ptr<Shortcut> shortcut) { button1_ = std::move(shortcut); }
    void SetButton2Shortcut(std::shared_ptr<Shortcut> shortcut) { button2_ = std::move(shortcut); }
    const std::shared_ptr<Shortcut>& Button1Shortcut() const { return button1_; }
    const std::shared_ptr<Shortcut>& Button2Shortcut() const { return button2_; }

    bool IsStylusConnected() const { return pen_.has_value(); }
    // The connected pen's facts; none without a pen.
    const std::optional<PenFacts>& ConnectedPen() const { return pen_; }

    // The view where a pen would be paired by pressing its tip on the screen.
    std::shared_ptr<PressToConnectViewController> MakePressToConnectViewController() const;

    // Back to the state at launch (tests).
    void Reset();

  private:
    friend class StylusDriver;

    bool enabled_ = false;
    std::vector<std::shared_ptr<Shortcut>> shortcuts_;
    std::shared_ptr<Shortcut> button1_, button2_;
    std::optional<PenFacts> pen_;
};

}  // namespace stylus
