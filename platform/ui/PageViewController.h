#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class GestureRecognizer;
class PageViewControllerDataSource;
class PageViewControllerDelegate;

// Pages side by side, one shown at a time, as a child controller whose view fills the page view.
// Changed from code (sliding in from the trailing or leading side) or by a horizontal swipe,
// which moves the shown page and its neighbour with the finger and then completes or goes back.
class PageViewController : public ViewController {
  public:
    enum class NavigationDirection { kForward, kReverse };
    static constexpr double kDuration = 0.3;
    static constexpr double kFlickSpeed = 500;      // pt/s towards the neighbour completes
    static constexpr double kEdgeResistance = 0.3;  // how far the page follows with no neighbour

    PageViewController();
    ~PageViewController() override;

    // Both held weakly.
    void SetDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) {
        dataSource_ = std::move(dataSource);
    }
    void SetDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The shown page (one), empty before the first is set.
    const std::vector<std::shared_ptr<ViewController>>& ViewControllers() const { return shown_; }
    // Shows the first of `pages`. Animated, it slides in from the trailing side (forward) or the
    // leading side (reverse) while the old page slides out; a transition still running is
    // finished at once first. The completion gets whether the animation ran to its end.
    void SetViewControllers(std::vector<std::shared_ptr<ViewController>> pages,
                            NavigationDirection direction, bool animated,
                            std::function<void(bool)> completion = {});

    void LoadView() override;
    void ViewDidLayoutSubviews() override;

  private:
    struct Transition {
        std::shared_ptr<ViewController> from, to;
        double toX = 0;  // final x of `to` is 0; `from` ends at -toX
        std::function<void(bool)> completion;
        int id = 0;
        bool appearance = false;  // the pages heard their will-appear / will-disappear
    };

    void HandlePan(GestureRecognizer& recognizer);
    void Place(ViewController& page, double x);
    bool InWindow();
    void Join(const std::shared_ptr<ViewController>& page);
    void Leave(const std::shared_ptr<ViewController>& page, bool appearance);
    // Hooks: the pages hear their appearance changes (not when a swipe goes back).
    void Start(Transition transition, bool animated, bool hooks);
    void FinishTransition(int id, bool finished);
    void EndDrag(double dx, double velocity, bool cancelled);

    std::weak_ptr<PageViewControllerDataSource> dataSource_;
    std::weak_ptr<PageViewControllerDelegate> delegate_;
    std::vector<std::shared_ptr<ViewController>> shown_;
    std::optional<Transition> transition_;
    int nextTransition_ = 1;
    // The swipe in progress.
    bool dragging_ = false;
    int dragDirection_ = 0;  // +1 towards the next page, -1 towards the previous one
    std::shared_ptr<ViewController> neighbour_;
};

}  // namespace ui
