#pragma once

#include <string>
#include <vector>

#include "platform/render/Insets.h"
#include "platform/render/Size.h"
#include "platform/ui/Idiom.h"
#include "platform/ui/InterfaceStyle.h"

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

    static HostOptions Sized(gfx::Size size, double scale = 1.0) {
        HostOptions o;
        o.size = size;
        o.scale = scale;
        return o;
    }

    // Reads --idiom phone|tablet, --size WxH, --safe-area t,l,b,r, --scale S, --style light|dark
    // from argv, removing what it used. Returns false (with `error`) on a malformed value.
    bool ParseArguments(std::vector<std::string>& args, std::string* error);
};

}  // namespace host
