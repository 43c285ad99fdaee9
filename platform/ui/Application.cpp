/*
 * Moves the application through its states and tells the delegate about each change. The
 * life-cycle calls check state_ first, so a repeated or out-of-order report from the host causes
 * no callback. Larger steps are built from smaller ones: Terminate goes through EnterBackground,
 * which goes through Deactivate.
 */
#include "platform/ui/Application.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/AlternateIcon.h"
#include "platform/ui/MenuSystem.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
Application* g_shared = nullptr;
Idiom g_idiom = Idiom::kTablet;
}  // namespace

// A null delegate becomes a plain ApplicationDelegate with empty callbacks, so delegate_ needs no
// checks. The window must not be null, as Launch dereferences it.
Application::Application(std::shared_ptr<ApplicationDelegate> delegate,
                         std::shared_ptr<Window> window)
    : delegate_(delegate ? std::move(delegate) : std::make_shared<ApplicationDelegate>()),
      window_(std::move(window)) {}

Application::~Application() {
    // A later launch may have replaced the pointer, which must then stay.
    if (g_shared == this) g_shared = nullptr;
}

Application* Application::Shared() {
    return g_shared;
}
Idiom Application::DeviceIdiom() {
    return g_idiom;
}
void Application::SetDeviceIdiom(Idiom idiom) {
    g_idiom = idiom;
}

void Application::Launch(const std::vector<std::string>& urls) {
    if (state_ != State::kNotRunning) return;
    // Both are set before the first callback, so the delegate can already use Shared() and
    // OpenUrl.
    g_shared = this;
    state_ = State::kInactive;
    delegate_->WillFinishLaunching();
    delegate_->DidFinishLaunching();
    delegate_->SceneWillConnect(*window_);
    window_->MakeKeyAndVisible();
    ApplyWindowIcon();
    MenuSystem::Shared().Attach(delegate_);
    MenuSystem::Shared().MainMenu();
    for (const auto& u : urls) delegate_->OpenUrl(u);
    Activate();
}

std::optional<std::string> Application::AlternateIconName() const {
    return AlternateIcon::Recorded();
}

void Application::SetAlternateIconName(std::optional<std::string> name,
                                       std::function<void(std::optional<std::string>)> completion) {
    auto error = AlternateIcon::Set(name);
    if (!error) ApplyWindowIcon();
    // Queued on success and on failure alike, so the completion does not run inside this call.
    if (completion) core::MainQueue::Main().Async([completion, error] { completion(error); });
}

void Application::SetWindowIconSetter(std::string ownIcon,
                                      std::function<void(const std::filesystem::path&)> setter) {
    ownIcon_ = std::move(ownIcon);
    iconSetter_ = std::move(setter);
}

void Application::ApplyWindowIcon() {
    if (!iconSetter_) return;
    if (auto file = AlternateIcon::CurrentIconFile(ownIcon_)) iconSetter_(*file);
}

void Application::OpenUrl(const std::string& url) {
    if (state_ == State::kNotRunning || state_ == State::kTerminated) return;
    delegate_->OpenUrl(url);
}

bool Application::SendAction(const std::string& action, Responder* sender) {
    return window_->SendAction(action, sender);
}

void Application::Activate() {
    // Coming back from the background passes through kInactive and goes on to activation below,
    // giving WillEnterForeground and then DidBecomeActive.
    if (state_ == State::kBackground) {
        delegate_->WillEnterForeground();
        state_ = State::kInactive;
    }
    if (state_ != State::kInactive) return;
    state_ = State::kActive;
    delegate_->DidBecomeActive();
}

void Application::Deactivate() {
    if (state_ != State::kActive) return;
    window_->Dispatcher().CancelAll(0);
    delegate_->WillResignActive();
    state_ = State::kInactive;
}

void Application::EnterBackground() {
    Deactivate();
    // Stops an application that is not running, already in the background or terminated;
    // Deactivate has just made an active one inactive.
    if (state_ != State::kInactive) return;
    state_ = State::kBackground;
    delegate_->DidEnterBackground();
}

void Application::Terminate() {
    if (state_ == State::kTerminated || state_ == State::kNotRunning) return;
    // From kActive the callbacks are WillResignActive, DidEnterBackground, SceneDidDisconnect,
    // WillTerminate; from kBackground just the last two.
    EnterBackground();
    delegate_->SceneDidDisconnect();
    delegate_->WillTerminate();
    state_ = State::kTerminated;
}

}  // namespace ui
