#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/HostOptions.h"
#include "platform/host/KeyTextPairing.h"
#include "platform/host/MainLoop.h"
#include "platform/host/SdlTextInput.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace media {
class SdlAudioOutput;
}

namespace host {

class DesktopAppearance;
class SdlPasteboard;

// Shows the window on the desktop with SDL2: a resizable HiDPI window redrawn only when
// something changed; the mouse acts as a one-finger touch, touch screens give real fingers;
// keys, text input, wheel; focus changes make the application resign or become active,
// minimising sends it to the background, closing the window (or SIGTERM/SIGINT) terminates it
// after its save hooks. Runs on the real clock; the system clipboard backs the pasteboard and
// SDL's audio device plays the sounds.
class SdlHost {
  public:
    explicit SdlHost(HostOptions options = {});
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // False with `error` when no window can be shown, among others when no display can be
    // reached (see HasDisplay).
    bool Open(std::string* error);
    // False, with why in one line, when the environment names no display (DISPLAY,
    // WAYLAND_DISPLAY, WAYLAND_SOCKET) or, once SDL's video subsystem runs, when SDL fell back
    // to a driver that shows nothing (offscreen, dummy) because the display named could not be
    // reached. A driver the environment asks for (SDL_VIDEODRIVER) is taken as meant.
    static bool HasDisplay(std::string* why);
    ui::Window& GetWindow() { return *window_; }
    std::shared_ptr<ui::Window> WindowPtr() { return window_; }
    ui::Application& Launch(std::shared_ptr<ui::ApplicationDelegate> delegate,
                            const std::vector<std::string>& urls = {});
    void SetRootViewController(std::shared_ptr<ui::ViewController> controller);

    // Runs until the application terminates. Returns the process exit code.
    int Run();
    // Runs for about `seconds` of real time, or until quit.
    void RunFor(double seconds);
    void RequestQuit() { quit_ = true; }
    // Brings the window to the front (restoring it when minimised), as for a second start.
    void Raise();
    bool QuitRequested() const { return quit_; }
    int FramesPresented() const { return frames_; }
    // Whether the window is on the screen: from the first frame presented on.
    bool WindowShown() const;
    double Scale() const { return scale_; }

  private:
    // How long the first frame waits for the desktop's appearance at most (seconds).
    static constexpr double kAppearanceWait = 0.1;

    void Pump(double maxWait);
    void Handle(const SDL_Event& e);
    void Terminate();
    // Delivers the batch's keys and texts, paired.
    void FlushKeys();
    void UpdateGeometry();
    // The window's size in device pixels.
    void DrawableSize(int* w, int* h) const;
    void Present();
    gfx::Point ToPoints(double x, double y) const;

    HostOptions options_;
    std::shared_ptr<ui::Window> window_;
    std::unique_ptr<MainLoop> loop_;
    std::shared_ptr<SdlPasteboard> pasteboard_;
    std::unique_ptr<ui::Application> app_;
    SDL_Window* sdlWindow_ = nullptr;
    // Null where the frame goes to the window surface (see Open).
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // SDL's, the last one drawn to
    std::unique_ptr<gfx::Bitmap> frame_;
    int texW_ = 0, texH_ = 0;  // the texture's or the surface's size
    double scale_ = 1;         // device pixels per point
    double zoom_ = 1;          // SDL window units per point
    bool mouseDown_ = false;
    bool quit_ = false;
    bool exposed_ = false;
    bool shown_ = false;     // the window, hidden until its first frame
    bool idleLeft_ = false;  // the last idle turn left work for the next
    bool waitedForAppearance_ = false;
    // The window's icon, drawn after the first frame.
    std::optional<std::filesystem::path> pendingIcon_;
    // The sound device, opened after the first frame too.
    std::weak_ptr<media::SdlAudioOutput> pendingAudio_;
    int frames_ = 0;
    uint32_t wakeEvent_ = 0;
    std::vector<KeyTextPairing::Event> keys_;
    std::unique_ptr<SdlTextInput> textInput_;
    // Follows the desktop's light or dark preference unless the options chose one.
    std::unique_ptr<DesktopAppearance> appearance_;
};

}  // namespace host
