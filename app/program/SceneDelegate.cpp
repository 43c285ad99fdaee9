/*
 * Connects the window's scene and turns links into actions on the main screen. Each link is parsed
 * and checked step by step, and the first failed check ends it with a warning. A valid one acts at
 * once when the context has a main screen; otherwise its request is stored in the context's
 * typeOnLaunch or uiOnLaunch. WillConnect relies on that second path for the launch links.
 */
#include "app/program/SceneDelegate.h"

#include "app/controls/CalcButton.h"
#include "app/engine/Calculator.h"
#include "app/layout/Layout.h"
#include "app/program/AppContext.h"
#include "app/program/MainViewController.h"
#include "app/tape/TapeMovesController.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Url.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/Window.h"

namespace program {

namespace {

void Ignore(const std::string& url, const std::string& why) {
    core::Log::Warning("deep link ignored (" + why + "): " + core::Log::Excerpt(url));
}

}  // namespace

void SceneDelegate::WillConnect(ui::Window& window, const std::vector<std::string>& urls) {
    core::Log::Trace("Creating Scene for: Default Configuration");
    // Comes before MainViewController is built from the context, so the stored launch requests are
    // already in place by then. Of several launch links of the same kind, the last one overwrites
    // the others.
    HandleURLContexts(urls);
    auto w = std::static_pointer_cast<ui::Window>(window.SharedFromThis());
    window_ = w;
    context_.window = w;
    auto main = std::make_shared<MainViewController>(context_);
    context_.mainScreen = main;
    window.SetRootViewController(main);
}

void SceneDelegate::HandleURLContexts(const std::vector<std::string>& urls) {
    for (const auto& u : urls) HandleUrl(u);
}

void SceneDelegate::HandleUrl(const std::string& text) {
    auto url = core::Url::Parse(text);
    if (!url) return Ignore(text, "malformed");
    // Any text can arrive here (command line, a second start), not only this scheme's links.
    if (url->scheme != kScheme) return Ignore(text, "other scheme");
    if (!url->host || url->host->empty()) return Ignore(text, "no host");
    auto controller = context_.MainScreen();
    if (*url->host == "command.typed") {
        const auto* item = url->FirstQueryItem("type");
        if (!item) return Ignore(text, "no \"type\" item");
        if (!item->value || item->value->empty()) return Ignore(text, "empty \"type\" value");
        // The size is in bytes, not characters: 256 bytes pass, while 257 refuse the whole link
        // rather than cutting the value.
        if (item->value->size() > kMaxTypedKeys)
            return Ignore(text,
                          "\"type\" value longer than " + std::to_string(kMaxTypedKeys) + " bytes");
        if (controller) {
            if (auto* calc = controller->Calc()) calc->TypeKeys(*item->value);
            controller->RefreshDisplay();
        } else {
            context_.typeOnLaunch = *item->value;
        }
        return;
    }
    if (*url->host == "ui.openmem") {
        if (!controller) {
            context_.uiOnLaunch = "mem.open";
            return;
        }
        // A display that is dragged or at the bottom goes back to normal first, and the layout is
        // applied and run at once, so that VisibleMemoryKey below is asked in the final
        // arrangement.
        const auto& drag = layout::Layout::Applied()->Get(layout::LProp::kDragState);
        if (drag == "displayAtBottom" || drag == "displayDragged") {
            if (auto* mover = controller->TapeMover()) mover->ReturnDisplayToNormal();
            layout::Layout::Apply();
            if (auto root = controller->GetView()) root->LayoutIfNeeded();
        }
        // Held weakly across the delay: if the key is gone by then, the press is dropped.
        std::weak_ptr<ui::View> key = controller->VisibleMemoryKey();
        core::MainQueue::Main().AsyncAfter(kMemoryPressDelay, [key] {
            if (auto k = key.lock()) PressMemoryButton(k);
        });
        return;
    }
    Ignore(text, "unknown host");
}

void SceneDelegate::PressMemoryButton(const std::shared_ptr<ui::View>& key) {
    // The cast gives null both for a null key and for a view that is no CalcButton; neither is
    // pressed.
    auto button = std::dynamic_pointer_cast<controls::CalcButton>(key);
    if (!button) return;
    button->ShowPressedLook();
    button->SendActions(ui::kTouchUpInside);
}

}  // namespace program
