// ui-gallery: renders a page of UI samples to PNG, or shows it in a window.
//   ui-gallery [--page controls|samples|table|grouped|popover|alert|menus|textfield|ink] --out
//   gallery.png [--size 780x900] [--scale 2]
//              [--style light|dark]
//   ui-gallery [--page NAME] --window [--idiom phone|tablet]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "tools/ui-gallery/AlertPageController.h"
#include "tools/ui-gallery/ControlsPageController.h"
#include "tools/ui-gallery/GalleryController.h"
#include "tools/ui-gallery/GroupedPageController.h"
#include "tools/ui-gallery/InkPageController.h"
#include "tools/ui-gallery/MenusPageController.h"
#include "tools/ui-gallery/PopoverPageController.h"
#include "tools/ui-gallery/TablePageController.h"
#include "tools/ui-gallery/TextFieldPageController.h"

namespace {

// The page's controller; null for an unknown name.
std::shared_ptr<ui::ViewController> MakePage(const std::string& name, bool window) {
    if (name == "controls") return std::make_shared<ControlsPageController>();
    if (name == "samples") return std::make_shared<GalleryController>();
    if (name == "table") return std::make_shared<TablePageController>();
    if (name == "grouped") return std::make_shared<GroupedPageController>();
    if (name == "popover") return std::make_shared<PopoverPageController>();
    if (name == "alert") return std::make_shared<AlertPageController>();
    // The page's flag means snapshot, the opposite of window.
    if (name == "menus") return std::make_shared<MenusPageController>(!window);
    if (name == "textfield") return std::make_shared<TextFieldPageController>();
    if (name == "ink") return std::make_shared<InkPageController>();
    return nullptr;
}

}  // namespace

// Returns 2 for bad arguments or an unknown page, 1 when the window cannot open or the PNG cannot
// be written, and otherwise 0 or the result of the window's run loop.
int main(int argc, char** argv) {
    setenv("TALLIVO_RESOURCES", TALLIVO_SOURCE_RESOURCES, 0);  // an explicit setting wins
    std::vector<std::string> args(argv + 1, argv + argc);
    host::HostOptions options;
    options.size = {780, 900};
    options.title = "UI gallery";
    std::string error;
    // The host's own options are parsed first. The loop below has no case for --size, --scale or
    // --style and rejects what it does not know, so it counts on this call having taken them out
    // of args.
    if (!options.ParseArguments(args, &error)) {
        std::fprintf(stderr, "ui-gallery: %s\n", error.c_str());
        return 2;
    }
    std::string out;
    std::string page = "controls";
    bool window = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option that needs a value matches only if another argument follows, so a trailing
        // --out or --page ends in the usage message. The inner ++i steps over the value. When an
        // option is repeated, the last one wins.
        if (args[i] == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--page" && i + 1 < args.size()) {
            page = args[++i];
        } else if (args[i] == "--window") {
            window = true;
        } else {
            std::fprintf(stderr,
                         "usage: ui-gallery [--page "
                         "controls|samples|table|grouped|popover|alert|menus|textfield|ink] (--out "
                         "FILE | --window) "
                         "[--size WxH] [--scale S] [--style light|dark]\n");
            return 2;
        }
    }
    // One of the two is required. With both given the window wins and no file is written.
    if (out.empty() && !window) {
        std::fprintf(stderr, "ui-gallery: give --out FILE or --window\n");
        return 2;
    }
    // The page is looked up before a host exists, so a mistyped name fails without opening a
    // window. A page added to MakePage also has to be added to the usage text and to the message
    // below, which list the names by hand.
    auto controller = MakePage(page, window);
    if (!controller) {
        std::fprintf(stderr,
                     "ui-gallery: no page \"%s\" (controls, samples, table, grouped, popover, "
                     "alert, menus, textfield, ink)\n",
                     page.c_str());
        return 2;
    }
    if (window) {
        host::SdlHost h(options);
        if (!h.Open(&error)) {
            std::fprintf(stderr, "ui-gallery: %s\n", error.c_str());
            return 1;
        }
        h.SetRootViewController(controller);
        return h.Run();
    }
    host::HeadlessHost h(options);
    h.SetRootViewController(controller);
    h.Advance(0.5);  // let the pressed keys' shadow transitions finish
    // The cast gives null for every other page. Stage comes after the root controller is set and
    // time has advanced, because it uses fields that LoadView creates, and before WritePng so that
    // its result is in the picture.
    if (auto fields = std::dynamic_pointer_cast<TextFieldPageController>(controller))
        fields->Stage(h);
    if (!h.WritePng(out, &error)) {
        std::fprintf(stderr, "ui-gallery: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
