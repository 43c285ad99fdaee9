/*
 * Logs a notice and shows it as an alert over the main screen when that screen is in a window. A
 * notice that must be seen is first stored in the user defaults under its own id, then presented,
 * and closing its alert removes the entry. The start-up pass reads the same stored dictionary and
 * presents what is left in it.
 */
#include "app/scribble/UserNotice.h"

#include <glib.h>

#include <cstdio>
#include <map>
#include <memory>

#include "app/controls/MainScreen.h"
#include "app/controls/ShowAlert.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace scribble {

namespace {

// Notices told but not closed yet: id -> {title, message}. Ids sort in the order told.
constexpr const char* kUnseenKey = "UnseenNotices";

// Null unless the main screen has a controller whose loaded view is in a window; callers then
// present nothing.
ui::ViewController* Presenter() {
    auto* screen = controls::MainScreen::Shared();
    auto* presenter = screen ? screen->GetViewController() : nullptr;
    if (!presenter || !presenter->IsViewLoaded() || !presenter->GetView()->GetWindow())
        return nullptr;
    return presenter;
}

core::Value::Dictionary Unseen() {
    auto stored = core::UserDefaults::Standard().Object(kUnseenKey);
    const auto* all = stored ? stored->AsDictionary() : nullptr;
    return all ? *all : core::Value::Dictionary{};
}

// Erasing an id that is already gone writes nothing, and the last one erased takes the whole key
// with it.
void Seen(const std::string& id) {
    auto all = Unseen();
    if (!all.erase(id)) return;
    auto& defaults = core::UserDefaults::Standard();
    if (all.empty()) {
        defaults.Remove(kUnseenKey);
    } else {
        defaults.Set(kUnseenKey, core::Value(std::move(all)));
    }
}

void Present(const std::string& id, const std::string& title, const std::string& message) {
    // One alert a notice: one told as the screen came up is also among the unseen it then shows.
    static std::map<std::string, std::weak_ptr<ui::AlertController>> shown;
    auto* presenter = Presenter();
    // The alert is held weakly: while it lives a second one for the same id is refused, and once
    // it is gone the id can be presented again.
    if (!presenter || !shown[id].expired()) return;
    shown[id] =
        controls::ShowAlert(*presenter, title, message, [id](ui::AlertAction&) { Seen(id); });
}

}  // namespace

bool UserNotice::Show(const std::string& title, const std::string& message,
                      std::vector<std::shared_ptr<ui::AlertAction>> choices) {
    core::Log::Warning(message.empty() ? title : title + " " + message);
    auto* presenter = Presenter();
    if (!presenter) return false;
    if (choices.empty()) {
        controls::ShowAlert(*presenter, title, message);
        return true;
    }
    auto alert =
        std::make_shared<ui::AlertController>(title, message, ui::AlertController::Style::kAlert);
    for (auto& choice : choices) alert->AddAction(std::move(choice));
    presenter->Present(alert, true);
    return true;
}

void UserNotice::ShowUntilSeen(const std::string& title, const std::string& message) {
    core::Log::Warning(message.empty() ? title : title + " " + message);
    char id[48];
    // Twenty zero-padded digits make text order equal time order, and the random suffix separates
    // notices told in the same microsecond. 20 + 1 + 8 characters and the terminator fit the 48
    // bytes.
    std::snprintf(id, sizeof id, "%020lld-%08x", static_cast<long long>(g_get_real_time()),
                  g_random_int());
    auto all = Unseen();
    all[id] = core::Value::Dictionary{{"title", title}, {"message", message}};
    // Stored before presenting, so the entry remains even when Present finds no screen.
    core::UserDefaults::Standard().Set(kUnseenKey, core::Value(std::move(all)));
    Present(id, title, message);
}

void UserNotice::ShowUnseen() {
    // The loop walks a copy, so Seen can rewrite the stored dictionary meanwhile.
    for (const auto& entry : Unseen()) {
        auto text = [&entry](const char* key) {
            const auto* value = entry.second.Find(key);
            const auto* s = value ? value->AsString() : nullptr;
            return s ? *s : std::string();
        };
        const std::string title = text("title"), message = text("message");
        if (title.empty() && message.empty()) {
            Seen(entry.first);  // nothing to tell
        } else {
            Present(entry.first, title, message);
        }
    }
}

}  // namespace scribble
