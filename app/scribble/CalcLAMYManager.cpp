/*
 * Links the stored button settings to the shortcuts that the shared pen manager holds.
 * SetShortcuts has to run before ApplyButtonShortcuts, which looks each stored key up among the
 * registered ones. Nothing is kept here: the manager is asked for afresh, and where there is none
 * the methods do nothing or return an empty or placeholder result.
 */
#include "app/scribble/CalcLAMYManager.h"

#include "platform/core/UserDefaults.h"
#include "platform/stylus/StylusManager.h"

namespace scribble {

namespace {

// The registered shortcuts live in the pen manager; without one there are none.
std::vector<std::shared_ptr<stylus::Shortcut>> Registered() {
    auto* manager = stylus::StylusManager::Shared();
    return manager ? manager->Shortcuts() : std::vector<std::shared_ptr<stylus::Shortcut>>{};
}

}  // namespace

void CalcLAMYManager::SetShortcuts(std::vector<std::shared_ptr<stylus::Shortcut>> shortcuts) {
    auto* manager = stylus::StylusManager::Shared();
    // Shortcuts passed in without a manager are dropped, not kept for later, so they have to be
    // registered again once there is one.
    if (!manager) return;
    for (auto& s : shortcuts) manager->AddShortcutOption(std::move(s));
}

std::shared_ptr<stylus::Shortcut> CalcLAMYManager::ShortcutForKey(const std::string& key) {
    // A shortcut without a key is nobody's choice, so an absent setting matches nothing.
    if (key.empty()) return nullptr;
    for (const auto& s : Registered())
        if (s->key == key) return s;
    return nullptr;
}

void CalcLAMYManager::ApplyButtonShortcuts() {
    auto* manager = stylus::StylusManager::Shared();
    if (!manager) return;
    auto& defaults = core::UserDefaults::Standard();
    // An unset setting becomes the empty key, for which ShortcutForKey returns null; the setter is
    // then skipped and the button keeps what it had.
    if (auto s = ShortcutForKey(defaults.String("LAMYButton1Action").value_or("")))
        manager->SetButton1Shortcut(s);
    if (auto s = ShortcutForKey(defaults.String("LAMYButton2Action").value_or("")))
        manager->SetButton2Shortcut(s);
}

std::vector<std::pair<std::string, std::string>> CalcLAMYManager::ShortcutOptions() {
    std::vector<std::pair<std::string, std::string>> options;
    for (const auto& s : Registered()) options.emplace_back(s->descriptiveText, s->key);
    return options;
}

std::map<std::string, std::string> CalcLAMYManager::StylusInfo() {
    std::map<std::string, std::string> info;
    // Filled in first so that all seven keys are present with or without a pen, and a caller can
    // look each one up without a check.
    for (const char* key : {"desc", "battery", "firmwareV", "hardwareV", "serial", "model", "name"})
        info[key] = "-";
    auto* manager = stylus::StylusManager::Shared();
    const auto pen = manager ? manager->ConnectedPen() : std::nullopt;
    if (!pen) return info;
    auto text = [](const std::optional<std::string>& s) { return s.value_or(""); };
    info["desc"] = text(pen->friendlyName);
    info["battery"] = std::to_string(pen->batteryLevel) + "%";
    info["firmwareV"] = text(pen->firmwareVersion);
    info["hardwareV"] = text(pen->hardwareVersion);
    info["serial"] = text(pen->serialNumber);
    info["model"] = text(pen->modelFriendlyName);
    info["name"] = text(pen->friendlyName);
    return info;
}

}  // namespace scribble
