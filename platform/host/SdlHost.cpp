#include "platform/host/SdlHost.h"

#include <SDL.h>
#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/ChildEnvironment.h"
#include "platform/core/MainQueue.h"
#include "platform/host/DesktopAppearance.h"
#include "platform/host/KeyTextPairing.h"
#include "platform/host/SdlPasteboard.h"
#include "platform/media/SdlAudioOutput.h"
#include "platform/media/SoundPlayer.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/ui/Animator.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/MenuSystem.h"

namespace host {

namespace {

// A new window surface is drawn over whole at once: its pages are put in place in one call
// rather than trapped one by one on first touch, which costs much more on a virtual machine.
// Kernels without the call refuse it, and the pages then come on first touch as before.
void PopulatePixels(const SDL_Surface* surface) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(surface->pixels) & ~(page - 1);
    const auto end =
        reinterpret_cast<std::uintptr_t>(surface->pixels) +
        static_cast<std::uintptr_t>(surface->pitch) * static_cast<std::uintptr_t>(surface->h);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

uint32_t Modifiers(uint16_t mod) {
    uint32_t m = 0;
    if (mod & KMOD_SHIFT) m |= ui::kModShift;
    if (mod & KMOD_CTRL) m |= ui::kModCommand;  // Ctrl plays the command key on Linux
    if (mod & KMOD_ALT) m |= ui::kModAlternate;
    return m;
}

double Now() {
    return core::MainQueue::Main().GetClock()->Now();
}

// An SVG icon drawn at 128 pixels for the window manager; null when it cannot be read.
SDL_Surface* MakeIconFromFile(const std::filesystem::path& path) {
    auto image = gfx::Image::FromSvgFile(path.string());
    if (!image) return nullptr;
    constexpr int kSide = 128;
    gfx::Bitmap bitmap(kSide, kSide);
    {
        gfx::Canvas canvas(bitmap);
        image->Draw(canvas, {{0, 0}, {double(kSide), double(kSide)}});
    }
    cairo_surface_t* s = bitmap.Surface();
    cairo_surface_flush(s);
    SDL_Surface* copy =
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!copy) return nullptr;
    const unsigned char* src = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < kSide; ++y)
        std::memcpy(static_cast<unsigned char*>(copy->pixels) + y * copy->pitch, src + y * stride,
                    kSide * 4);
    return copy;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// "WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0": the displays the environment names.
std::string NamedDisplays() {
    std::string named;
    for (const char* variable : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY"}) {
        if (IsSet(variable))
            named += (named.empty() ? "" : " and ") + std::string(variable) + "=" +
                     std::getenv(variable);
    }
    return named;
}

// SDL's drivers for the displays the environment names, in SDL's own order; empty when the
// environment chooses the driver itself.
std::string NamedVideoDrivers() {
    if (IsSet("SDL_VIDEODRIVER")) return {};
    std::string drivers;
    if (IsSet("DISPLAY")) drivers = "x11";
    if (IsSet("WAYLAND_DISPLAY") || IsSet("WAYLAND_SOCKET"))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// Copies a rectangle of premultiplied ARGB32 rows (Cairo's, opaque) into the window surface.
void CopyToSurface(SDL_Surface& surface, const SDL_Rect& rect, const unsigned char* from,
                   int stride) {
    auto* to = static_cast<unsigned char*>(surface.pixels) +
               static_cast<size_t>(rect.y) * surface.pitch + rect.x * 4;
    Uint32 format = surface.format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        for (int y = 0; y < rect.h; ++y)
            std::memcpy(to + static_cast<size_t>(y) * surface.pitch,
                        from + static_cast<size_t>(y) * stride, static_cast<size_t>(rect.w) * 4);
        return;
    }
    to = static_cast<unsigned char*>(surface.pixels) + static_cast<size_t>(rect.y) * surface.pitch +
         rect.x * surface.format->BytesPerPixel;
    SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888, from, stride, format, to,
                      surface.pitch);
}

}  // namespace

SdlHost::SdlHost(HostOptions options) : options_(std::move(options)) {
    ui::Application::SetDeviceIdiom(options_.idiom);
    window_ = std::make_shared<ui::Window>(gfx::Rect{{0, 0}, options_.size});
    loop_ = std::make_unique<MainLoop>(window_, core::MainQueue::Main());
    // Variables SDL reads while it opens, set here rather than in Open: the host is made before
    // the program starts threads of its own, and a variable added while another thread reads the
    // environment can crash that thread. They stay set (taking them out would change the
    // environment under those threads); the programs we start do not get them.
    // SDL reads the window's class from the environment. Ours ties the window to its desktop
    // entry (a value the user set wins); a program we start (the widget program starts the
    // calculator) chooses its own.
    auto set = [](const char* variable, const std::string& value) {
        core::ChildEnvironment::SetForThisProcess(variable, value);
    };
    if (!options_.appId.empty()) {
        for (const char* variable : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"})
            if (!std::getenv(variable)) set(variable, options_.appId);
    }
    // SDL opens the session bus through libdbus, which without one named runs dbus-launch: a
    // fork of this whole process at every start, and a bus started for us where the tool is
    // installed. An address no transport takes makes it give up at once instead.
    if (!DesktopAppearance::SessionBusAddress()) set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

SdlHost::~SdlHost() {
    core::MainQueue::Main().SetWakeup(nullptr);
    if (pasteboard_) pasteboard_->WaitForWriters();  // before SDL and this program go
    core::Pasteboard::SetGeneral(nullptr);
    ui::MenuSystem::Shared().SetFullScreenToggle(nullptr);
    media::SoundPlayer::Shared().SetOutput(nullptr);  // closes the audio device before SDL_Quit
    ui::Animator::Shared().DiscardAll();
    app_.reset();
    window_.reset();
    frame_.reset();  // it may draw into the window's own surface
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
    // The host owns SDL for the process: SDL_Quit also closes SDL's D-Bus connection.
    if (sdlWindow_) SDL_Quit();
}

bool SdlHost::Open(std::string* error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Long compositions arrive whole instead of cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // Without one SDL runs a driver that shows nothing: the window would run unseen for ever.
    if (!HasDisplay(error)) return false;
    // Only the drivers of the displays the environment names are tried: another one tried in
    // vain prints its library's complaint (Wayland's about XDG_RUNTIME_DIR) before our own line.
    const std::string drivers = NamedVideoDrivers();
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error)
            *error = drivers.empty()
                         ? std::string("SDL: ") + SDL_GetError()
                         : "no usable display (" + NamedDisplays() + " cannot be reached)";
        return false;
    }
    if (!HasDisplay(error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    zoom_ = options_.scale > 0 ? options_.scale : 1;
    textInput_ = std::make_unique<SdlTextInput>(zoom_);
    int w = static_cast<int>(std::lround(options_.size.width * zoom_));
    int h = static_cast<int>(std::lround(options_.size.height * zoom_));
    SDL_Rect usable;
    if (options_.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
        usable.h > 0) {
        w = std::min(w, usable.w);
        h = std::min(h, usable.h);
    }
    // Hidden until its first frame is drawn (Present shows it): mapped at once, the window
    // stood empty for the whole start.
    sdlWindow_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                                      (options_.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                                      (options_.alwaysOnTop ? SDL_WINDOW_ALWAYS_ON_TOP : 0));
    if (!sdlWindow_) {
        if (error) *error = std::string("SDL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // Asked now, on its own thread: the answer is usually in before the first frame.
    if (options_.style == ui::InterfaceStyle::kUnspecified) {
        appearance_ = std::make_unique<DesktopAppearance>([this](ui::InterfaceStyle style) {
            if (window_) window_->SetInterfaceStyle(style);
        });
    }
    if (options_.minimumSize.width > 0 && options_.minimumSize.height > 0) {
        SDL_SetWindowMinimumSize(
            sdlWindow_, static_cast<int>(std::lround(options_.minimumSize.width * zoom_)),
            static_cast<int>(std::lround(options_.minimumSize.height * zoom_)));
    }
    // Drawn once the first frame is out (see Pump): the window manager takes it a moment later.
    if (!options_.iconName.empty())
        if (auto path = core::Bundle::PathFor("icons/" + options_.iconName, "svg"))
            pendingIcon_ = *path;
    // The frame is drawn by the CPU. X11 takes its damaged rectangles straight from SDL's window
    // surface (shared memory), with no GL context: under a display without GPU that context is
    // Mesa's software stack (LLVM), tens of megabytes and milliseconds loaded only to upload our
    // pixels. Other drivers (Wayland) have no window surface of their own, so a renderer
    // presents there, with the desktop's scale.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        // SDL would otherwise back the window surface with a GL texture of its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            if (error) *error = std::string("SDL renderer: ") + SDL_GetError();
            return false;
        }
    }
    wakeEvent_ = SDL_RegisterEvents(1);
    uint32_t wake = wakeEvent_;
    // Only work handed over by another thread needs to wake the loop: what the loop's own thread
    // hands over is seen before it waits again, and a wake from there cut short the wait for the
    // next frame of an animation.
    core::MainQueue::Main().SetWakeup([wake, loop = std::this_thread::get_id()] {
        if (std::this_thread::get_id() == loop) return;
        SDL_Event e{};
        e.type = wake;
        SDL_PushEvent(&e);
    });
    pasteboard_ = std::make_shared<SdlPasteboard>();
    core::Pasteboard::SetGeneral(pasteboard_);
    // Opening the sound device (the sound server, or ALSA's configuration) waits for the first
    // frame, as the icon does.
    auto audio = std::make_shared<media::SdlAudioOutput>(true);
    pendingAudio_ = audio;
    media::SoundPlayer::Shared().SetOutput(audio);
    SDL_StartTextInput();
    SDL_Window* sdlWindow = sdlWindow_;
    ui::MenuSystem::Shared().SetFullScreenToggle([sdlWindow] {
        bool full = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(sdlWindow, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    });

    ui::TraitCollection traits;
    traits.idiom = options_.idiom;
    traits.style = appearance_ ? appearance_->Current() : options_.style;
    window_->SetBaseTraits(traits);
    window_->SetSafeAreaInsets(options_.safeArea);
    UpdateGeometry();
    return true;
}

bool SdlHost::HasDisplay(std::string* why) {
    if (IsSet("SDL_VIDEODRIVER")) return true;
    const std::string named = NamedDisplays();
    if (named.empty()) {
        if (why) *why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    const std::string name = driver ? driver : "";
    if (name != "offscreen" && name != "dummy") return true;
    if (why) *why = "no usable display (" + named + " cannot be reached)";
    return false;
}

void SdlHost::DrawableSize(int* w, int* h) const {
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, w, h);
    } else {
        SDL_GetWindowSizeInPixels(sdlWindow_, w, h);
    }
}

void SdlHost::UpdateGeometry() {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(sdlWindow_, &ww, &wh);
    DrawableSize(&pw, &ph);
    if (ww <= 0 || wh <= 0 || pw <= 0) return;
    gfx::Size points{ww / zoom_, wh / zoom_};
    scale_ = pw / points.width;
    ui::TraitCollection t = window_->BaseTraits();
    t.displayScale = scale_;
    window_->SetBaseTraits(t);
    window_->Resize(points);
}

gfx::Point SdlHost::ToPoints(double x, double y) const {
    return {x / zoom_, y / zoom_};
}

ui::Application& SdlHost::Launch(std::shared_ptr<ui::ApplicationDelegate> delegate,
                                 const std::vector<std::string>& urls) {
    app_ = std::make_unique<ui::Application>(std::move(delegate), window_);
    // The window's icon follows the application's alternate icon.
    app_->SetWindowIconSetter(options_.iconName, [this](const std::filesystem::path& path) {
        if (!sdlWindow_) return;
        // Before the first frame it waits for it, as the default icon does, and replaces it.
        if (!shown_) {
            pendingIcon_ = path;
            return;
        }
        if (SDL_Surface* icon = MakeIconFromFile(path)) {
            SDL_SetWindowIcon(sdlWindow_, icon);
            SDL_FreeSurface(icon);
        }
    });
    app_->Launch(urls);
    return *app_;
}

bool SdlHost::WindowShown() const {
    return sdlWindow_ && (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_SHOWN) != 0;
}

void SdlHost::Raise() {
    if (!sdlWindow_) return;
    if (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(sdlWindow_);
    SDL_RaiseWindow(sdlWindow_);
}

void SdlHost::SetRootViewController(std::shared_ptr<ui::ViewController> controller) {
    window_->SetRootViewController(std::move(controller));
    window_->MakeKeyAndVisible();
}

void SdlHost::FlushKeys() {
    if (keys_.empty()) return;
    auto batch = std::move(keys_);
    keys_.clear();
    for (const auto& d : KeyTextPairing::Pair(batch, Now())) {
        if (d.kind == KeyTextPairing::Delivery::Kind::kPress)
            window_->HandleKey(d.press);
        else
            window_->HandleText(d.text);
    }
}

// A quit (window closed, SIGTERM, SIGINT) can arrive before the loop turn that runs what other
// threads handed over, such as a link a second start forwarded and was told was taken: that runs
// first, so the save that terminating makes includes it.
void SdlHost::Terminate() {
    core::MainQueue::Main().RunQueued();
    if (app_) app_->Terminate();
    quit_ = true;
}

void SdlHost::Handle(const SDL_Event& e) {
    double t = Now();
    // Keys and texts wait for the end of the batch (or another kind of event) so that each
    // printable key-down is paired with the text it typed.
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP && e.type != SDL_TEXTINPUT) FlushKeys();
    switch (e.type) {
        case SDL_QUIT:
            Terminate();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateGeometry();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    if (app_) app_->Activate();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    window_->Dispatcher().CancelAll(t);
                    mouseDown_ = false;
                    if (app_) app_->Deactivate();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (app_) app_->EnterBackground();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    Terminate();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // The texture still holds the whole frame: show it again.
                    exposed_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_RIGHT) {
                window_->HandleSecondaryClick(ui::Touch::Phase::kBegan,
                                              ToPoints(e.button.x, e.button.y), t);
                break;
            }
            if (e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            window_->HandleTouch(-1, ui::Touch::Phase::kBegan, ToPoints(e.button.x, e.button.y), t,
                                 ui::Touch::Type::kMouse);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (!mouseDown_) {
                if (e.motion.state == 0) window_->HandleHover(ToPoints(e.motion.x, e.motion.y));
                break;
            }
            window_->HandleTouch(-1, ui::Touch::Phase::kMoved, ToPoints(e.motion.x, e.motion.y), t,
                                 ui::Touch::Type::kMouse);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_RIGHT) {
                window_->HandleSecondaryClick(ui::Touch::Phase::kEnded,
                                              ToPoints(e.button.x, e.button.y), t);
                break;
            }
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            window_->HandleTouch(-1, ui::Touch::Phase::kEnded, ToPoints(e.button.x, e.button.y), t,
                                 ui::Touch::Type::kMouse);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            gfx::Size s = window_->Bounds().size;
            gfx::Point p{e.tfinger.x * s.width, e.tfinger.y * s.height};
            auto phase = e.type == SDL_FINGERDOWN ? ui::Touch::Phase::kBegan
                         : e.type == SDL_FINGERUP ? ui::Touch::Phase::kEnded
                                                  : ui::Touch::Phase::kMoved;
            // Finger ids are non-negative; the mouse uses -1.
            long id = static_cast<long>(e.tfinger.fingerId & 0x7fffffff);
            window_->HandleTouch(id, phase, p, t, ui::Touch::Type::kDirect,
                                 std::max(0.0, double(e.tfinger.pressure)));
            break;
        }
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            window_->HandleScroll(ToPoints(mx, my), e.wheel.preciseX, -e.wheel.preciseY, t);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyTextPairing::Event k;
            k.kind = e.type == SDL_KEYDOWN ? KeyTextPairing::Event::Kind::kKeyDown
                                           : KeyTextPairing::Event::Kind::kKeyUp;
            k.scancode = e.key.keysym.scancode;
            k.modifiers = Modifiers(e.key.keysym.mod);
            k.keysym = e.key.keysym.sym;
            keys_.push_back(std::move(k));
            break;
        }
        case SDL_TEXTEDITING:
        case SDL_TEXTEDITING_EXT:
            if (textInput_) textInput_->Handle(e, *window_);
            break;
        case SDL_TEXTINPUT: {
            KeyTextPairing::Event k;
            k.kind = KeyTextPairing::Event::Kind::kText;
            k.text = e.text.text;
            keys_.push_back(std::move(k));
            break;
        }
        default:
            break;
    }
}

void SdlHost::Present() {
    int pw = 0, ph = 0;
    DrawableSize(&pw, &ph);
    if (pw <= 0 || ph <= 0) return;
    if (renderer_ && (!texture_ || pw != texW_ || ph != texH_)) {
        frame_.reset();  // it may draw into the window's own surface
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, pw, ph);
        texW_ = pw;
        texH_ = ph;
        if (!texture_) return;
        window_->Damage().AddAll();
    }
    SDL_Surface* surface = nullptr;
    if (!renderer_) {
        // A resize makes SDL drop the surface; a new one holds nothing of the last frame.
        surface = SDL_GetWindowSurface(sdlWindow_);
        if (!surface) return;
        if (surface != surface_ || surface->w != texW_ || surface->h != texH_) {
            surface_ = surface;
            PopulatePixels(surface);
            texW_ = surface->w;
            texH_ = surface->h;
            frame_.reset();
            // 32-bit pixels with the colour bytes where Cairo has them (the usual X11 visual) are
            // drawn in place: no frame of our own to fill and copy.
            const Uint32 format = surface->format->format;
            if ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
                surface->pitch % 4 == 0)
                frame_ = gfx::Bitmap::Over(static_cast<unsigned char*>(surface->pixels), surface->w,
                                           surface->h, surface->pitch, scale_);
            window_->Damage().AddAll();
        }
        pw = std::min(pw, surface->w);
        ph = std::min(ph, surface->h);
    }
    const bool inPlace = surface && frame_ && frame_->Surface() &&
                         cairo_image_surface_get_data(frame_->Surface()) == surface->pixels;
    // One frame buffer, reused until the drawable size or density changes; each frame redraws
    // and uploads only what was damaged.
    if (!frame_ || frame_->PixelWidth() != pw || frame_->PixelHeight() != ph ||
        frame_->Scale() != scale_) {
        frame_ = inPlace ? gfx::Bitmap::Over(static_cast<unsigned char*>(surface->pixels), pw, ph,
                                             surface->pitch, scale_)
                         : std::make_unique<gfx::Bitmap>(pw, ph, scale_);
        window_->Damage().AddAll();
    }
    ui::DamageRegion region;
    {
        gfx::Canvas canvas(*frame_);
        region = window_->RenderDamage(canvas);
    }
    cairo_surface_t* s = frame_->Surface();
    cairo_surface_flush(s);
    const unsigned char* pixels = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    std::vector<SDL_Rect> rects;
    for (const gfx::Rect& r : region.Rects()) {
        int x0 = std::clamp(static_cast<int>(std::lround(r.MinX() * scale_)), 0, pw);
        int y0 = std::clamp(static_cast<int>(std::lround(r.MinY() * scale_)), 0, ph);
        int x1 = std::clamp(static_cast<int>(std::lround(r.MaxX() * scale_)), 0, pw);
        int y1 = std::clamp(static_cast<int>(std::lround(r.MaxY() * scale_)), 0, ph);
        if (x1 <= x0 || y1 <= y0) continue;
        SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
        const unsigned char* from = pixels + static_cast<size_t>(y0) * stride + x0 * 4;
        if (surface) {
            if (!inPlace) CopyToSurface(*surface, rect, from, stride);
            rects.push_back(rect);
        } else {
            SDL_UpdateTexture(texture_, &rect, from, stride);
        }
    }
    if (region.IsEmpty() && !exposed_ && shown_) return;
    if (!shown_) {
        // The window appears with its first content; its exposure presents it again.
        SDL_ShowWindow(sdlWindow_);
        shown_ = true;
    }
    if (surface) {
        if (exposed_ || rects.empty()) {
            SDL_UpdateWindowSurface(sdlWindow_);
        } else {
            SDL_UpdateWindowSurfaceRects(sdlWindow_, rects.data(), static_cast<int>(rects.size()));
        }
    } else {
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }
    exposed_ = false;
    ++frames_;
}

void SdlHost::Pump(double maxWait) {
    core::MainQueue& q = core::MainQueue::Main();
    double wait = maxWait;
    if (auto next = q.TimeUntilNextTimer()) wait = std::min(wait, *next);
    if (q.HasQueued() || exposed_ || idleLeft_) {
        wait = 0;
    } else if (loop_->NeedsRender()) {
        // While something animates, time moving on alone leaves damage: the next frame waits for
        // the loop's frame timer (a frame at most) rather than coming as fast as the loop turns.
        wait = loop_->Animating() ? std::min(wait, ui::DisplayLink::kFrameInterval) : 0;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(std::max(0.0, wait) * 1000)))) {
        Handle(e);
        while (!quit_ && SDL_PollEvent(&e)) Handle(e);
        FlushKeys();
    }
    if (quit_) return;
    if (!shown_ && appearance_ && !waitedForAppearance_) {
        // The first frame waits a moment for the desktop's answer rather than show the other
        // appearance first; the answer it brings is queued for this turn.
        waitedForAppearance_ = true;
        appearance_->WaitForPortal(kAppearanceWait);
    }
    loop_->Turn();
    if (textInput_) {
        SdlTextInput::Update u = textInput_->AfterTurn(*window_);
        if (u.clearComposition) SDL_ClearComposition();
        if (u.rect) SDL_SetTextInputRect(&*u.rect);
    }
    // The main menu's Quit terminates the application as a window close does.
    if (app_ && app_->GetState() == ui::Application::State::kTerminated) {
        quit_ = true;
        return;
    }
    // The frame is of one time, and animations started by this turn start with it.
    ui::Animator& animator = ui::Animator::Shared();
    animator.BeginFrame(Now());
    if (exposed_ || loop_->NeedsRender()) Present();
    animator.EndFrame();
    if (pendingIcon_ && shown_) {
        if (SDL_Surface* icon = MakeIconFromFile(*pendingIcon_)) {
            SDL_SetWindowIcon(sdlWindow_, icon);
            SDL_FreeSurface(icon);
        }
        pendingIcon_.reset();
    }
    if (shown_ && !pendingAudio_.expired()) {
        if (auto audio = pendingAudio_.lock()) audio->Release();
        pendingAudio_.reset();
    }
    // Between frames once the window shows; input that comes in meanwhile ends the slice.
    idleLeft_ = shown_ && loop_->Idle([] {
        SDL_PumpEvents();
        return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    });
}

int SdlHost::Run() {
    while (!quit_) Pump(1.0);
    return 0;
}

void SdlHost::RunFor(double seconds) {
    double end = Now() + seconds;
    while (!quit_ && Now() < end) Pump(std::max(0.0, std::min(0.05, end - Now())));
}

}  // namespace host
