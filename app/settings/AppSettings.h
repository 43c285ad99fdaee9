#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/engine/RoundingRule.h"
#include "platform/core/Value.h"

namespace engine {
class Calculator;
}
namespace ui {
class View;
}

namespace settings {

// The settings store: registers the default of every setting in the standard user defaults and
// pushes the stored values into the running calculator, its views and services. The application
// owns the one instance (the main screen makes it); the settings rows below the program reach it
// through Shared() while it lives.
//
// Every setting is read from the user defaults when it is applied; nothing is cached apart from
// the last applied appearance and the current theme.
class AppSettings {
  public:
    // Registers the defaults, then applies every setting once. The calculator and the root view
    // belong to the caller, who keeps them alive as long as the store.
    AppSettings(const std::shared_ptr<ui::View>& root, engine::Calculator& calc);
    virtual ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // The live store, or null.
    static AppSettings* Shared();

    // The registered defaults: 22 keys, with the types the readers expect.
    static core::Value::Dictionary RegisteredDefaults();

    // Reads every setting and applies it; repeated with unchanged settings it changes nothing a
    // user sees (only the export button gets a new menu object).
    virtual void ApplySettings();
    // Applies, then queues one animated relayout so the layout settings take effect. Nothing
    // while the defaults are being registered.
    virtual void ApplySettingsLater();
    // "up" rounds away from zero, "down" toward zero, anything else to nearest, ties away.
    virtual engine::RoundingRule RoundingRule(const std::optional<std::string>& text);
    // What a settings row calls after writing its key.
    void SettingChanged() { ApplySettingsLater(); }

    // The "Haptics" text as a level: a whole decimal integer (optional sign, 64-bit range), else
    // 1; no text at all is 2.
    static std::int64_t HapticsLevel(const std::optional<std::string>& text);

    engine::Calculator* Calc = nullptr;  // not owned
    std::weak_ptr<ui::View> rootView;
    core::Value::Dictionary defaults;
    bool settingUp = false;

    // The appearance text last put on the window; empty at start so the first apply sets it.
    std::string LastAppliedAppearance;

  private:
    void ApplyMemory();
    void ApplyExportMenu();
    void ApplyTapeCapacity();
    void ApplyAppearance();
    void ApplyTheme();
    void ApplyHaptics();
    void ApplyRounding();
    void ApplyTapeMode();
    void ApplySounds();
    void ApplyScribbleTool();
    void ApplyStylusButtons();
};

}  // namespace settings
