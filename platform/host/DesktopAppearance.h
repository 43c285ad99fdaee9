#pragma once

// Usage (main thread):
//   host::DesktopAppearance appearance([&](ui::InterfaceStyle s) { window.SetInterfaceStyle(s); });
//   window.SetInterfaceStyle(appearance.Current());

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/InterfaceStyle.h"

namespace host {

// The desktop's light or dark preference, followed as Linux desktop programs follow it: the
// settings portal's "color-scheme" of "org.freedesktop.appearance" on the session bus, else the
// GTK settings (settings.ini), else GTK_THEME; light when none of them says. The portal is asked,
// and then listened to, on a thread of its own, so nothing waits for the bus; the fallbacks are
// read once, when this is made. Every change the portal tells of reaches `changed` on the main
// queue. Without a session bus or a portal on it, only the fallbacks count, silently.
class DesktopAppearance {
  public:
    using Handler = std::function<void(ui::InterfaceStyle)>;

    explicit DesktopAppearance(Handler changed);
    ~DesktopAppearance();
    DesktopAppearance(const DesktopAppearance&) = delete;
    DesktopAppearance& operator=(const DesktopAppearance&) = delete;

    // The preference as known now: the portal's once it has answered, else the fallbacks.
    ui::InterfaceStyle Current() const;
    // Waits at most `seconds` (real time) until the portal has answered or is known to be
    // absent; true when it has.
    bool WaitForPortal(double seconds) const;

    // The fallbacks alone: the GTK settings files, then GTK_THEME.
    static ui::InterfaceStyle Fallback();
    // A GTK settings file's word: dark for gtk-application-prefer-dark-theme or a theme named
    // "…-dark"; light for a [Settings] group that says neither; nullopt without one.
    static std::optional<ui::InterfaceStyle> FromGtkSettings(const std::string& keyFileText);
    // The settings files GTK reads, most important first.
    static std::vector<std::filesystem::path> GtkSettingsFiles();
    // The session bus the environment names, or its standard socket in XDG_RUNTIME_DIR; nullopt
    // for none (a bus would have to be started, which is never done for us).
    static std::optional<std::string> SessionBusAddress();
    // The portal's color-scheme value: 1 dark, 2 light, anything else no preference.
    static std::optional<ui::InterfaceStyle> FromColorScheme(unsigned value);

    struct State;

  private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace host
