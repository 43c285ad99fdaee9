#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Menu.h"

namespace ui {

// A place in a menu whose elements come later: the first time a menu holding it is shown, its
// provider runs (on the main thread) and gets a completion; until the completion is called the
// place shows one disabled row "Loading…". The element keeps what the completion gave, so the
// same menu shown again shows those elements without asking again. Main thread only.
class DeferredMenuElement : public std::enable_shared_from_this<DeferredMenuElement> {
  public:
    using Completion = std::function<void(std::vector<Menu::Child>)>;
    using Provider = std::function<void(Completion)>;

    static std::shared_ptr<DeferredMenuElement> Make(Provider provider);
    explicit DeferredMenuElement(Provider provider) : provider_(std::move(provider)) {}

    // Runs the provider unless it ran before. The completion takes the first call only; it
    // holds the element weakly.
    void Load();
    bool IsLoaded() const { return loaded_; }
    const std::vector<Menu::Child>& Elements() const { return elements_; }
    // Runs once when the elements arrive (an open panel showing "Loading…" rebuilds its rows).
    // Ignored when they are already here.
    void WhenLoaded(std::function<void()> fn);

    // The accessibility identifier of the "Loading…" row.
    const std::string& AccessibilityIdentifier() const { return accessibilityId_; }
    void SetAccessibilityIdentifier(std::string id) { accessibilityId_ = std::move(id); }

  private:
    void Complete(std::vector<Menu::Child> elements);

    Provider provider_;
    bool started_ = false;
    bool loaded_ = false;
    std::vector<Menu::Child> elements_;
    std::vector<std::function<void()>> waiters_;
    std::string accessibilityId_;
};

}  // namespace ui
