#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/HostOptions.h"
#include "platform/host/MainLoop.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace core {
class Clock;
class VirtualClock;
}  // namespace core

namespace media {
class RecordingAudioOutput;
class RecordingHapticSink;
}  // namespace media

namespace host {

// Runs a window without a screen: a virtual clock drives the main queue, input is injected, and
// the window renders to a bitmap or PNG; sounds and haptic impacts are recorded. For tests and
// screenshots.
//
//   host::HeadlessHost h(host::HostOptions::Sized({390, 844}, 3));
//   h.SetRootViewController(vc);
//   h.Tap({100, 200});
//   h.Advance(0.3);                      // timers, layout, animations
//   h.WritePng("/tmp/shot.png");
class HeadlessHost {
  public:
    explicit HeadlessHost(HostOptions options = {});
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    ui::Window& GetWindow() { return *window_; }
    std::shared_ptr<ui::Window> WindowPtr() { return window_; }
    core::VirtualClock& Clock() { return *clock_; }
    double Now() const;
    const HostOptions& Options() const { return options_; }
    // What the sound player played and the impacts generators fired while this host lived.
    media::RecordingAudioOutput& Sounds() { return *sounds_; }
    media::RecordingHapticSink& Haptics() { return *haptics_; }

    // Shows a controller (without the application life cycle).
    void SetRootViewController(std::shared_ptr<ui::ViewController> controller);
    // Full launch through an application delegate.
    ui::Application& Launch(std::shared_ptr<ui::ApplicationDelegate> delegate,
                            const std::vector<std::string>& urls = {});
    ui::Application* GetApplication() { return app_.get(); }

    // Runs one loop turn now / moves the clock, running every turn that falls due.
    void RunTurn();
    void Advance(double seconds);
    // The idle turn a windowed host gives between frames (MainLoop::Idle); nothing calls it
    // on its own here. Returns whether idle work is left.
    bool IdleTurn();
    // Runs loop turns without moving the clock until no background work is held (see
    // core::MainQueue::BeginBackgroundWork) and nothing is queued or due now, or until
    // `realSecondsLimit` seconds of real time have passed. False when the limit ended it.
    bool Settle(double realSecondsLimit);

    // Touches (window coordinates). Each call delivers the event and runs a turn.
    void TouchDown(gfx::Point p, long id = 1, ui::Touch::Type type = ui::Touch::Type::kDirect);
    void TouchMove(gfx::Point p, long id = 1);
    void TouchUp(gfx::Point p, long id = 1);
    void TouchCancel(long id = 1);
    // Down and up at one point (no time passes).
    void Tap(gfx::Point p, long id = 1);
    // Down at `from`, `steps` moves evenly spread over `seconds` to `to`, up at `to`.
    void Drag(gfx::Point from, gfx::Point to, double seconds, int steps = 10, long id = 1);
    // Fingers 1, 2, … down at `from`, moved together by `delta` in steps of 1/60 s over
    // `seconds` (at least one step), then lifted: a multi-finger drag.
    void DragTouches(const std::vector<gfx::Point>& from, gfx::Point delta, double seconds);
    // A pen sample: where, how hard and at what angles (a touch of type kPencil).
    struct PenSample {
        gfx::Point location;
        double force = 1.0;
        double altitude = 1.5707963267948966;
        double azimuth = 0;
    };
    void PenDown(const PenSample& s, long id = kPenId);
    void PenMove(const PenSample& s, long id = kPenId);
    void PenUp(const PenSample& s, long id = kPenId);
    static constexpr long kPenId = -3;
    // The mouse acts as a one-finger touch of type kMouse.
    void MouseDown(gfx::Point p) { TouchDown(p, kMouseId, ui::Touch::Type::kMouse); }
    void MouseMove(gfx::Point p) { TouchMove(p, kMouseId); }
    void MouseUp(gfx::Point p) { TouchUp(p, kMouseId); }
    static constexpr long kMouseId = -1;
    // A right click (down and up at one point): a long press decided at once.
    void SecondaryClick(gfx::Point p);
    void SecondaryDown(gfx::Point p);
    void SecondaryUp(gfx::Point p);
    // The mouse moved with no button down.
    void Hover(gfx::Point p);

    // A pencil's double-tap on its barrel (runs a turn). The preferences it is read with come
    // from the options and can be changed with ui::PencilInteraction's setters.
    void PencilDoubleTap();

    // Keys by HID usage; modifiers are ui::KeyModifiers. Returns whether a key command ran.
    bool KeyDown(int hidUsage, uint32_t modifiers = 0);
    void KeyUp(int hidUsage, uint32_t modifiers = 0);
    bool KeyPress(int hidUsage, uint32_t modifiers = 0);
    void Text(const std::string& text);
    // The input method's composition (empty ends it); `cursor` is a byte offset into it.
    void Preedit(const std::string& text, size_t cursor);
    // Wheel notches over `p` (see ui::Window::HandleScroll).
    void Wheel(gfx::Point p, double dx, double dy);

    void Resize(gfx::Size size);
    void SetInterfaceStyle(ui::InterfaceStyle style);

    // Renders the whole window (after pending layout) at the host's scale into a new bitmap.
    std::unique_ptr<gfx::Bitmap> Render();
    bool WritePng(const std::string& path, std::string* error = nullptr);

    // A frame as a windowed host draws it: after pending layout, only the damaged region is
    // redrawn into the host's persistent frame bitmap. Returns the rectangles repainted (window
    // coordinates, pixel-aligned); empty when nothing had to be drawn.
    std::vector<gfx::Rect> RenderFrame();
    // What the last RenderFrame() repainted.
    const std::vector<gfx::Rect>& LastDamage() const { return lastDamage_; }
    // The persistent frame bitmap (null before the first RenderFrame()).
    const gfx::Bitmap* Frame() const { return frame_.get(); }
    // Frames RenderFrame() drew something in.
    int FramesRendered() const { return framesRendered_; }
    // The icon file the running window was last given (none before a launch).
    const std::optional<std::filesystem::path>& WindowIconPath() const { return iconPath_; }

  private:
    HostOptions options_;
    std::shared_ptr<core::VirtualClock> clock_;
    std::shared_ptr<core::Clock> previousClock_;
    std::shared_ptr<ui::Window> window_;
    std::unique_ptr<MainLoop> loop_;
    std::unique_ptr<ui::Application> app_;
    std::map<long, ui::Touch::Type> touchTypes_;
    std::shared_ptr<media::RecordingAudioOutput> sounds_;
    std::shared_ptr<media::RecordingHapticSink> haptics_;
    std::unique_ptr<gfx::Bitmap> frame_;
    std::vector<gfx::Rect> lastDamage_;
    std::optional<std::filesystem::path> iconPath_;
    int framesRendered_ = 0;
};

}  // namespace host
