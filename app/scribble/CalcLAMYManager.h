#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/stylus/Shortcut.h"

namespace scribble {

// The pen's side of the scribble pad: the pad registers its tool shortcuts here, the settings
// give the pen's two buttons one of them by key, and the stylus settings page lists them and the
// connected pen's facts. Static only, on the shared pen manager (without one: no shortcuts, no
// pen); main thread.
class CalcLAMYManager {
  public:
    // Registers every shortcut with the pen manager, in order.
    static void SetShortcuts(std::vector<std::shared_ptr<stylus::Shortcut>> shortcuts);

    // Buttons 1 and 2 take the shortcuts whose keys "LAMYButton1Action" and "LAMYButton2Action"
    // hold; a key nobody registered leaves its button as it was.
    static void ApplyButtonShortcuts();
    // The first registered shortcut with exactly this key.
    static std::shared_ptr<stylus::Shortcut> ShortcutForKey(const std::string& key);
    // (descriptive text, key) of every registered shortcut, in order.
    static std::vector<std::pair<std::string, std::string>> ShortcutOptions();
    // "desc", "battery", "firmwareV", "hardwareV", "serial", "model", "name": "-" each without a
    // pen; a fact the pen does not report is empty. Read afresh at every call.
    static std::map<std::string, std::string> StylusInfo();
};

}  // namespace scribble
