#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Menu.h"

namespace ui {
class View;
class ViewController;
}  // namespace ui

namespace scribble {

class ScribblePageView;

// What the pad asks of the code above it: the page menu's share entries (the export menu sits
// above the scribble pad) and the tutorial (onboarding reaches the pad's overlay, so it sits
// above too). The application fills both at start-up; tests set fakes. Main thread only.
class ScribbleServices {
  public:
    // The share entries for a page: presented by `presenter`, anchored at `sourceView`.
    using ShareMenuProvider = std::function<std::vector<ui::Menu::Child>(
        ui::ViewController& presenter, const std::shared_ptr<ScribblePageView>& page,
        const std::shared_ptr<ui::View>& sourceView)>;
    // Shows the pad's tutorial; unless `force`, only when it has not been shown yet.
    using TutorialPresenter = std::function<void(bool force)>;

    // Opens the page store of a run that started without one (the user is told why when it
    // still cannot be opened); true when it is open.
    using StoreOpener = std::function<bool()>;

    // Unset until export is wired: the page menu's "Share Note" is then disabled.
    static ShareMenuProvider ShareMenuElements;
    static TutorialPresenter ShowTutorial;
    static StoreOpener OpenPageStore;
};

}  // namespace scribble
