#include "app/scribble/CalcLAMYManager.h"

#include "platform/core/UserDefaults.h"
#include "platform/stylus/StylusManager.h"

namespace scribble {

namespace {

std::vector<std::shared_ptr<stylus::Shortcut>>& List() {
    static std::vector<std::shared_ptr<stylus::Shortcut>> list;
    return list;
}

}  // namespace

void CalcLAMYManager::SetShortcuts(std::vector<std::shared_ptr<stylus::Shortcut>> shortcuts) {
    List() = std::move(shortcuts);
    for (const auto& s : List()) stylus::StylusManager::Shared().AddShortcutOption(s);
}

const std::vector<std::shared_ptr<stylus::Shortcut>>& CalcLAMYManager::Shortcuts() {
    return List();
}

std::shared_ptr<stylus::Shortcut> CalcLAMYManager::ShortcutForKey(const std::string& key) {
    // A shortcut without a key is nobody's choice, so an absent setting matches nothing.
    if (key.empty()) return nullptr;
    for (const auto& s : stylus::StylusManager::Shared().Shortcuts())
        if (s->key == key) return s;
    return nullptr;
}

void CalcLAMYManager::ApplyButtonShortcuts() {
    auto& defaults = core::UserDefaults::Standard();
    auto& manager = stylus::StylusManager::Shared();
    if (auto s = ShortcutForKey(defaults.String("LAMYButton1Action").value_or("")))
        manager.SetButton1Shortcut(s);
    if (auto s = ShortcutForKey(defaults.String("LAMYButton2Action").value_or("")))
        manager.SetButton2Shortcut(s);
}

std::vector<std::pair<std::string, std::string>> CalcLAMYManager::ShortcutOptions() {
    std::vector<std::pair<std::string, std::string>> options;
    for (const auto& s : stylus::StylusManager::Shared().Shortcuts())
        options.emplace_back(s->descriptiveText, s->key);
    return options;
}

std::map<std::string, std::string> CalcLAMYManager::StylusInfo() {
    std::map<std::string, std::string> info;
    for (const char* key : {"desc", "battery", "firmwareV", "hardwareV", "serial", "model", "name"})
        info[key] = "-";
    const auto& pen = stylus::StylusManager::Shared().ConnectedPen();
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
