#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Insets.h"
#include "platform/render/Size.h"
#include "platform/ui/Idiom.h"
#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/PencilInteraction.h"

namespace host {

// The emulated device: window size in points, pixel density, idiom, safe area, appearance.
struct HostOptions {
    gfx::Size size{1024, 768};
    double scale = 1.0;  // headless: device pixels per point; SDL: extra zoom over the desktop's
    ui::Idiom idiom = ui::Idiom::kTablet;
    gfx::Insets safeArea;
    ui::InterfaceStyle style =
        ui::InterfaceStyle::kUnspecified;  // unspecified: follow desktop / light
    std::string title = "Tallivo";
    // Windowed only: the desktop's id for the window (X11 class, Wayland app id; empty: SDL's
    // default), the icon resource "icons/<iconName>.svg" (empty: none), the smallest size the
    // user may make it, and whether a default size larger than the display's usable area shrinks
    // to fit it.
    std::string appId;
    std::string iconName;
    gfx::Size minimumSize;
    bool fitToDisplay = false;
    bool resizable = true;
    // Kept above other windows where the desktop honours it.
    bool alwaysOnTop = false;
    // Headless only: the platform's pencil preferences the host sets for its run (the windowed
    // program keeps the defaults: no desktop reports them).
    int pencilTapAction = ui::PencilInteraction::kSwitchEraser;
    bool pencilOnly = false;

    // The desktop's appearance where it can be read without asking a session service: the GTK
    // settings, then GTK_THEME (DesktopAppearance::Fallback). The window asks the portal too.
    static ui::InterfaceStyle DesktopStyle();

    static HostOptions Sized(gfx::Size size, double scale = 1.0) {
        HostOptions o;
        o.size = size;
        o.scale = scale;
        return o;
    }

    // Reads --idiom phone|tablet, --size WxH, --safe-area t,l,b,r, --scale S, --style light|dark,
    // --pencil-tap-action ignore|eraser|previous|palette|attributes and --pencil-only from argv,
    // removing what it used. Returns false (with `error`) on a malformed value.
    bool ParseArguments(std::vector<std::string>& args, std::string* error);
    // The tap action of a name of --pencil-tap-action; nullopt for another name.
    static std::optional<ui::PencilInteraction::TapAction> PencilTapActionNamed(
        std::string_view name);
};

}  // namespace host
