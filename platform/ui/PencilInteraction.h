#pragma once

#include <memory>

namespace ui {

class PencilInteraction;
class View;
class Window;

class PencilInteractionDelegate {
  public:
    virtual ~PencilInteractionDelegate() = default;
    virtual void PencilInteractionDidTap(PencilInteraction& interaction) = 0;
};

// A pencil's double-tap on its barrel, heard by a view: the window delivers each double-tap to
// every enabled interaction whose view is in it, in the order they were attached. An attached
// interaction lives as long as its view. Main thread only.
//
// The platform's preferences are read-only to the application; on Linux only the headless host
// sets them (no desktop reports a pen's double-tap or a pencil-only setting).
class PencilInteraction : public std::enable_shared_from_this<PencilInteraction> {
  public:
    enum TapAction : int {
        kIgnore = 0,
        kSwitchEraser = 1,
        kSwitchPrevious = 2,
        kShowColorPalette = 3,
        kShowInkAttributes = 4,
    };

    // The delegate is held weakly.
    static std::shared_ptr<PencilInteraction> Make(
        std::weak_ptr<PencilInteractionDelegate> delegate);
    explicit PencilInteraction(std::weak_ptr<PencilInteractionDelegate> delegate)
        : delegate_(std::move(delegate)) {}

    // Attaches it to `view` (moving it from a view it was attached to before), or detaches it.
    void AttachTo(const std::shared_ptr<View>& view);
    void Detach();
    std::shared_ptr<View> GetView() const { return view_.lock(); }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // What the user chose a double-tap to do (default: switch to the eraser) and whether they
    // want only the pencil to draw (default: no).
    static TapAction PreferredTapAction();
    static bool PrefersPencilOnlyDrawing();
    // For the headless host and tests. Any number is kept: a value the application does not know
    // reaches it as it is.
    static void SetPreferredTapAction(int action);
    static void SetPrefersPencilOnlyDrawing(bool only);

    // One double-tap to the enabled interactions of views in `window` (Window calls this).
    static void DeliverDoubleTap(const Window& window);

  private:
    std::weak_ptr<PencilInteractionDelegate> delegate_;
    std::weak_ptr<View> view_;
    bool enabled_ = true;
};

}  // namespace ui
