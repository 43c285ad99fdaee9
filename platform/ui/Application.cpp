#include "platform/ui/Application.h"

#include "platform/ui/MenuSystem.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
Application* g_shared = nullptr;
Idiom g_idiom = Idiom::kTablet;
}  // namespace

Application::Application(std::shared_ptr<ApplicationDelegate> delegate,
                         std::shared_ptr<Window> window)
    : delegate_(delegate ? std::move(delegate) : std::make_shared<ApplicationDelegate>()),
      window_(std::move(window)) {}

Application::~Application() {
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
    g_shared = this;
    state_ = State::kInactive;
    delegate_->WillFinishLaunching();
    delegate_->DidFinishLaunching();
    delegate_->SceneWillConnect(*window_);
    window_->MakeKeyAndVisible();
    MenuSystem::Shared().Attach(delegate_);
    MenuSystem::Shared().MainMenu();
    for (const auto& u : urls) delegate_->OpenUrl(u);
    Activate();
}

void Application::OpenUrl(const std::string& url) {
    if (state_ == State::kNotRunning || state_ == State::kTerminated) return;
    delegate_->OpenUrl(url);
}

bool Application::SendAction(const std::string& action, Responder* sender) {
    return window_->SendAction(action, sender);
}

void Application::Activate() {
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
    if (state_ != State::kInactive) return;
    state_ = State::kBackground;
    delegate_->DidEnterBackground();
}

void Application::Terminate() {
    if (state_ == State::kTerminated || state_ == State::kNotRunning) return;
    EnterBackground();
    delegate_->SceneDidDisconnect();
    delegate_->WillTerminate();
    state_ = State::kTerminated;
}

}  // namespace ui
