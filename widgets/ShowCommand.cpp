/*
 * Opens the widget window and runs it until the host ends, with a default set of tiles when the
 * caller names none. Run finds the app group's folder, lays out a first WidgetWindow just to learn
 * the size, opens the host at that size, and then builds the window that is shown at the host's
 * scale.
 */
#include "widgets/ShowCommand.h"

#include <csignal>
#include <memory>

#include "platform/core/Paths.h"
#include "platform/host/SdlHost.h"
#include "shared/AppGroup.h"
#include "widgets/WidgetWindow.h"

namespace widgets {

std::vector<WidgetRequest> ShowCommand::DefaultTiles() {
    using wk::Family;
    auto tile = [](const char* kind, Family f) {
        return WidgetRequest{kind, f, WidgetRequest::DefaultMode(f)};
    };
    // These requests do not go through WidgetRequest::Parse, so each kind must be in the bundle
    // and support the family given here.
    return {tile("LastCalculationWidget", Family::kSystemSmall),
            tile("MemoryWidget", Family::kSystemSmall),
            tile("LastCalculationWidget", Family::kAccessoryRectangular),
            tile("LastCalculationWidget", Family::kAccessoryCircular),
            tile("OpenCalcWidget", Family::kAccessoryCircular),
            tile("ClearCalculatorWidget", Family::kAccessoryCircular)};
}

int ShowCommand::Run(std::vector<WidgetRequest> tiles, double scale, std::optional<bool> dark,
                     std::string* error) {
    // A stop asked for while the window is still opening waits until the host, which ends the
    // window cleanly on one, is listening.
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (int s : {SIGTERM, SIGINT}) sigaddset(&stops, s);
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    // Restores the caller's signal mask on the early returns as well.
    struct Unblock {
        sigset_t mask;
        ~Unblock() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } unblock{previous};
    auto group = core::Paths::Group(shared::kAppGroup);
    if (!group) {
        *error = "the app group's folder cannot be made";
        return 1;
    }
    host::HostOptions options;
    options.title = "Tallivo Widgets";
    options.appId = "tallivo-widgets";
    options.iconName = "tallivo";
    options.resizable = false;
    options.alwaysOnTop = true;
    options.scale = scale;
    if (dark) options.style = *dark ? ui::InterfaceStyle::kDark : ui::InterfaceStyle::kLight;
    const bool isDark =
        dark.value_or(host::HostOptions::DesktopStyle() == ui::InterfaceStyle::kDark);
    // The window's size is known before it opens; the pictures follow its pixel density.
    WidgetWindow::Options o{
        tiles.empty() ? DefaultTiles() : std::move(tiles), isDark, 2, *group, true, nullptr};
    // Layout depends on the tile families alone, so the provisional scale of 2 does not change the
    // size. `o` is copied because it is used again below.
    auto probe = std::make_shared<WidgetWindow>(o);
    options.size = probe->ContentSize();
    host::SdlHost host(options);
    if (!host.Open(error)) {
        *error = "cannot open the widget window: " + *error;
        return 1;
    }
    o.scale = host.Scale();
    host.SetRootViewController(std::make_shared<WidgetWindow>(std::move(o)));
    // A stop that arrived while blocked is delivered here.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return host.Run();
}

}  // namespace widgets
