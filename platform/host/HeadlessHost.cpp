/*
 * Drives a window with no display, on virtual time. The constructor puts a virtual clock into the
 * main queue and recorders in place of the sound and haptic outputs; the destructor takes them out
 * again. Injected input goes to the window stamped with the virtual time and is followed by a loop
 * turn, so a caller can look at the result as soon as the call returns. Time moves only through
 * the clock, by Advance or the drags built on it. Because queue, outputs and pencil preferences
 * are shared by the whole process, hosts alive at the same time would replace each other's.
 */
#include "platform/host/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/core/MainQueue.h"
#include "platform/core/VirtualClock.h"
#include "platform/host/KeyMap.h"
#include "platform/media/RecordingAudioOutput.h"
#include "platform/media/RecordingHapticSink.h"
#include "platform/media/SoundPlayer.h"
#include "platform/render/Canvas.h"
#include "platform/ui/Animator.h"
#include "platform/ui/PencilInteraction.h"

namespace host {

HeadlessHost::HeadlessHost(HostOptions options) : options_(std::move(options)) {
    clock_ = std::make_shared<core::VirtualClock>();
    core::MainQueue& queue = core::MainQueue::Main();
    // Kept so the destructor can hand the queue back the clock it had.
    previousClock_ = queue.GetClock();
    queue.UseClock(clock_);
    ui::Application::SetDeviceIdiom(options_.idiom);
    ui::PencilInteraction::SetPreferredTapAction(options_.pencilTapAction);
    ui::PencilInteraction::SetPrefersPencilOnlyDrawing(options_.pencilOnly);
    window_ = std::make_shared<ui::Window>(gfx::Rect{{0, 0}, options_.size});
    ui::TraitCollection traits;
    traits.idiom = options_.idiom;
    traits.displayScale = options_.scale;
    // Views start with a definite style: an unspecified one becomes light, as in
    // SetInterfaceStyle.
    traits.style = options_.style == ui::InterfaceStyle::kUnspecified ? ui::InterfaceStyle::kLight
                                                                      : options_.style;
    window_->SetBaseTraits(traits);
    window_->SetSafeAreaInsets(options_.safeArea);
    loop_ = std::make_unique<MainLoop>(window_, queue);
    // This is how Advance runs the loop: the clock calls back for each turn. The callback holds
    // `this`, so the destructor clears it first.
    clock_->SetTurn([this] { loop_->Turn(); });
    sounds_ = std::make_shared<media::RecordingAudioOutput>();
    media::SoundPlayer::Shared().SetOutput(sounds_);
    haptics_ = std::make_shared<media::RecordingHapticSink>();
    media::HapticSink::SetShared(haptics_);
}

HeadlessHost::~HeadlessHost() {
    clock_->SetTurn(nullptr);
    // Animations belong to this host's views; drop them before the views go.
    ui::Animator::Shared().DiscardAll();
    // The application was built on the window, so it is released before the host lets go of it.
    app_.reset();
    window_.reset();
    core::MainQueue::Main().UseClock(previousClock_);
    media::SoundPlayer::Shared().SetOutput(nullptr);
    media::HapticSink::SetShared(nullptr);
    // The pencil preferences return to these fixed values, not to those held before the host was
    // made.
    ui::PencilInteraction::SetPreferredTapAction(ui::PencilInteraction::kSwitchEraser);
    ui::PencilInteraction::SetPrefersPencilOnlyDrawing(false);
}

double HeadlessHost::Now() const {
    return clock_->Now();
}

void HeadlessHost::SetRootViewController(std::shared_ptr<ui::ViewController> controller) {
    window_->SetRootViewController(std::move(controller));
    window_->MakeKeyAndVisible();
    RunTurn();
}

// The host owns the application, and the reference returned lasts until the next Launch or the end
// of the host.
ui::Application& HeadlessHost::Launch(std::shared_ptr<ui::ApplicationDelegate> delegate,
                                      const std::vector<std::string>& urls) {
    app_ = std::make_unique<ui::Application>(std::move(delegate), window_);
    // The setter only notes the path, which WindowIconPath() then reports.
    app_->SetWindowIconSetter(options_.iconName.empty() ? "tallivo" : options_.iconName,
                              [this](const std::filesystem::path& path) { iconPath_ = path; });
    app_->Launch(urls);
    RunTurn();
    return *app_;
}

void HeadlessHost::RunTurn() {
    loop_->Turn();
}

bool HeadlessHost::IdleTurn() {
    return loop_->Idle();
}

void HeadlessHost::Advance(double seconds) {
    clock_->Advance(seconds);
}

bool HeadlessHost::Settle(double realSecondsLimit) {
    auto& queue = core::MainQueue::Main();
    // A limit of zero or less still gives one turn before the time is checked.
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(std::max(0.0, realSecondsLimit));
    for (;;) {
        RunTurn();
        // Work first: a job posts its completion before it drops its token, so a job seen
        // finished here has its completion already in the queue checked next.
        const bool working = queue.HasBackgroundWork();
        const auto due = queue.NextDueTime();
        // Only work due by the current virtual time counts. A timer set half a second ahead does
        // not hold this up, as the clock stands still here.
        if (!working && !queue.HasQueued() && !(due && *due <= Now())) return true;
        if (std::chrono::steady_clock::now() >= limit) return false;
        // Sleeps only when a background job is all there is to wait for; queued work goes straight
        // to the next turn.
        if (working && !queue.HasQueued())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void HeadlessHost::TouchDown(gfx::Point p, long id, ui::Touch::Type type) {
    // Remembered by id, because the later moves, the lift and a cancel are not told the type.
    touchTypes_[id] = type;
    window_->HandleTouch(id, ui::Touch::Phase::kBegan, p, Now(), type);
    RunTurn();
}

void HeadlessHost::TouchMove(gfx::Point p, long id) {
    // Expects an earlier TouchDown with this id, which is where the type comes from.
    window_->HandleTouch(id, ui::Touch::Phase::kMoved, p, Now(), touchTypes_[id]);
    RunTurn();
}

void HeadlessHost::TouchUp(gfx::Point p, long id) {
    window_->HandleTouch(id, ui::Touch::Phase::kEnded, p, Now(), touchTypes_[id]);
    // Forgotten on lift, so the id can come back as another type.
    touchTypes_.erase(id);
    RunTurn();
}

void HeadlessHost::PenDown(const PenSample& s, long id) {
    // Stored for TouchCancel, which looks the type up; PenMove and PenUp pass kPencil themselves.
    touchTypes_[id] = ui::Touch::Type::kPencil;
    window_->HandleTouch(id, ui::Touch::Phase::kBegan, s.location, Now(), ui::Touch::Type::kPencil,
                         s.force, s.altitude, s.azimuth);
    RunTurn();
}

void HeadlessHost::PenMove(const PenSample& s, long id) {
    window_->HandleTouch(id, ui::Touch::Phase::kMoved, s.location, Now(), ui::Touch::Type::kPencil,
                         s.force, s.altitude, s.azimuth);
    RunTurn();
}

void HeadlessHost::PenUp(const PenSample& s, long id) {
    window_->HandleTouch(id, ui::Touch::Phase::kEnded, s.location, Now(), ui::Touch::Type::kPencil,
                         s.force, s.altitude, s.azimuth);
    touchTypes_.erase(id);
    RunTurn();
}

void HeadlessHost::TouchCancel(long id) {
    auto& active = window_->Dispatcher().ActiveTouches();
    auto it = active.find(id);
    // An id that is not down is ignored, and no turn runs.
    if (it == active.end()) return;
    // A cancel has no point of its own, so it is sent at the touch's last known location.
    window_->HandleTouch(id, ui::Touch::Phase::kCancelled, it->second->location, Now(),
                         touchTypes_[id]);
    touchTypes_.erase(id);
    RunTurn();
}

void HeadlessHost::Tap(gfx::Point p, long id) {
    TouchDown(p, id);
    TouchUp(p, id);
}

void HeadlessHost::Drag(gfx::Point from, gfx::Point to, double seconds, int steps, long id) {
    // Zero or negative steps become one, which also keeps the divisions below valid.
    steps = std::max(1, steps);
    TouchDown(from, id);
    for (int i = 1; i <= steps; ++i) {
        // The clock moves before each move, so the timestamps are evenly spaced. From x 0 to 100
        // in 0.5 s and 10 steps, move i comes at 0.05 * i s with x = 10 * i; the lift follows the
        // last move with no time between.
        Advance(seconds / steps);
        double t = static_cast<double>(i) / steps;
        TouchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, id);
    }
    TouchUp(to, id);
}

void HeadlessHost::DragTouches(const std::vector<gfx::Point>& from, gfx::Point delta,
                               double seconds) {
    // 0.5 s gives 30 steps and 0 s gives one. The step is `seconds / steps`, so 0.11 s becomes 7
    // steps of about 0.0157 s, not exactly 1/60.
    int steps = std::max(1, static_cast<int>(std::lround(seconds * 60)));
    auto at = [&](size_t i, double t) {
        return gfx::Point{from[i].x + delta.x * t, from[i].y + delta.y * t};
    };
    // The fingers land one after another, each with its own turn but at the same virtual time.
    // Their ids count from 1, which is also the default id of the single-touch calls.
    for (size_t i = 0; i < from.size(); ++i) TouchDown(from[i], static_cast<long>(i + 1));
    for (int s = 1; s <= steps; ++s) {
        // Once per step, not per finger, so all the moves of a step carry the same time.
        Advance(seconds / steps);
        double t = static_cast<double>(s) / steps;
        for (size_t i = 0; i < from.size(); ++i) TouchMove(at(i, t), static_cast<long>(i + 1));
    }
    for (size_t i = 0; i < from.size(); ++i) TouchUp(at(i, 1), static_cast<long>(i + 1));
}

void HeadlessHost::SecondaryDown(gfx::Point p) {
    window_->HandleSecondaryClick(ui::Touch::Phase::kBegan, p, Now());
    RunTurn();
}

void HeadlessHost::SecondaryUp(gfx::Point p) {
    window_->HandleSecondaryClick(ui::Touch::Phase::kEnded, p, Now());
    RunTurn();
}

void HeadlessHost::SecondaryClick(gfx::Point p) {
    SecondaryDown(p);
    SecondaryUp(p);
}

void HeadlessHost::PencilDoubleTap() {
    window_->HandlePencilDoubleTap();
    RunTurn();
}

void HeadlessHost::Hover(gfx::Point p) {
    window_->HandleHover(p);
    RunTurn();
}

bool HeadlessHost::KeyDown(int hidUsage, uint32_t modifiers) {
    // The result is taken from the delivery itself, before the turn runs.
    bool handled =
        window_->HandleKey(KeyMap::PressFor(hidUsage, modifiers, ui::Press::Phase::kBegan, Now()));
    RunTurn();
    return handled;
}

void HeadlessHost::KeyUp(int hidUsage, uint32_t modifiers) {
    window_->HandleKey(KeyMap::PressFor(hidUsage, modifiers, ui::Press::Phase::kEnded, Now()));
    RunTurn();
}

bool HeadlessHost::KeyPress(int hidUsage, uint32_t modifiers) {
    bool handled = KeyDown(hidUsage, modifiers);
    KeyUp(hidUsage, modifiers);
    // The answer is that of the key going down; the release reports nothing.
    return handled;
}

void HeadlessHost::Text(const std::string& text) {
    window_->HandleText(text);
    RunTurn();
}

void HeadlessHost::Preedit(const std::string& text, size_t cursor) {
    window_->HandlePreedit(text, cursor);
    RunTurn();
}

void HeadlessHost::Wheel(gfx::Point p, double dx, double dy) {
    window_->HandleScroll(p, dx, dy, Now());
    RunTurn();
}

void HeadlessHost::Resize(gfx::Size size) {
    // Keeps Options() in step with the window's real size.
    options_.size = size;
    window_->Resize(size);
    RunTurn();
}

void HeadlessHost::SetInterfaceStyle(ui::InterfaceStyle style) {
    window_->SetInterfaceStyle(
        style == ui::InterfaceStyle::kUnspecified ? ui::InterfaceStyle::kLight : style);
    RunTurn();
}

std::unique_ptr<gfx::Bitmap> HeadlessHost::Render() {
    // Layout still pending would otherwise leave old frames in the picture.
    window_->LayoutIfNeeded();
    gfx::Size s = window_->Bounds().size;
    // Points times scale, rounded to whole pixels: 390 x 844 at scale 3 gives 1170 x 2532.
    auto bitmap = std::make_unique<gfx::Bitmap>(
        static_cast<int>(std::lround(s.width * options_.scale)),
        static_cast<int>(std::lround(s.height * options_.scale)), options_.scale);
    gfx::Canvas canvas(*bitmap);
    window_->Render(canvas);
    return bitmap;
}

std::vector<gfx::Rect> HeadlessHost::RenderFrame() {
    window_->LayoutIfNeeded();
    gfx::Size s = window_->Bounds().size;
    int w = static_cast<int>(std::lround(s.width * options_.scale));
    int h = static_cast<int>(std::lround(s.height * options_.scale));
    // The bitmap is kept between calls and replaced only when its pixel size or scale no longer
    // fits.
    if (!frame_ || frame_->PixelWidth() != w || frame_->PixelHeight() != h ||
        frame_->Scale() != options_.scale) {
        frame_ = std::make_unique<gfx::Bitmap>(w, h, options_.scale);
        // A new bitmap holds nothing of earlier frames, so the whole window must count as damaged;
        // otherwise only the latest changes would be drawn into it.
        window_->Damage().AddAll();
    }
    gfx::Canvas canvas(*frame_);
    lastDamage_ = window_->RenderDamage(canvas).Rects();
    // A call that repaints nothing is not counted as a frame.
    if (!lastDamage_.empty()) ++framesRendered_;
    return lastDamage_;
}

bool HeadlessHost::WritePng(const std::string& path, std::string* error) {
    // Draws the whole window afresh, so the frame bitmap and the last damage of RenderFrame() stay
    // as they are.
    return Render()->WritePng(path, error);
}

}  // namespace host
