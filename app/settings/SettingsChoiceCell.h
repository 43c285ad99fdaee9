#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/ChoiceOptSection.h"
#include "app/settings/ChoiceValue.h"
#include "app/settings/SettingsCell.h"
#include "app/settings/SettingsListViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/StringFormat.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/NavigationController.h"

namespace settings {

// A row whose key holds one of a fixed set of options (V: std::string, std::int64_t or float).
// It shows the stored option's title ("-" for none) and opens the option list on a tap; a choice
// there is stored, shown, reported to the delegate and handed to CustomOnChanged, in that order.
template <typename V>
class SettingsChoiceCell : public SettingsCell {
  public:
    using OptSection = ChoiceOptSection<V>;

    using SettingsCell::SettingsCell;

    std::vector<std::shared_ptr<OptSection>> Sections;
    std::function<void(const V&)> CustomOnChanged;

    // The stored value converted to V, or none.
    virtual std::optional<V> CurrentValue() {
        auto stored = core::UserDefaults::Standard().Object(optionKey);
        if (!stored) return std::nullopt;
        return ChoiceValueFrom<V>(*stored);
    }

    // Replaces the sections by those of a resource property list (see the resources' option
    // lists). A missing or malformed list leaves no sections; a malformed section or option is
    // skipped; each with one warning.
    virtual SettingsChoiceCell& LoadOptions(const std::string& name) {
        Sections.clear();
        auto root = core::Bundle::PlistArray(name);
        if (!root) {
            Warn("the option list \"%@\" is missing or is not a list", {name});
            return *this;
        }
        for (const auto& item : *root) {
            const auto* dict = item.AsDictionary();
            const core::Value::Array* opts = nullptr;
            if (dict)
                if (auto it = dict->find("opts"); it != dict->end()) opts = it->second.AsArray();
            if (!opts) {
                Warn("the option list \"%@\" has a section without options; skipped", {name});
                continue;
            }
            // The lists hold English texts; they show in the user's language.
            auto text = [&](const char* key) -> std::string {
                auto it = dict->find(key);
                const std::string* s = it == dict->end() ? nullptr : it->second.AsString();
                return s && !s->empty() ? core::Localization::Tr(*s, "option list") : std::string();
            };
            auto section = std::make_shared<OptSection>(text("header"), text("footer"));
            for (const auto& opt : *opts) {
                const auto* o = opt.AsDictionary();
                const std::string* desc = nullptr;
                std::optional<V> value;
                if (o) {
                    if (auto it = o->find("desc"); it != o->end()) desc = it->second.AsString();
                    if (auto it = o->find("value"); it != o->end())
                        value = ChoiceValueFrom<V>(it->second);
                }
                if (!desc || !value) {
                    Warn(
                        "the option list \"%@\" has an option without a title or a usable value; "
                        "skipped",
                        {name});
                    continue;
                }
                section->Append(core::Localization::Tr(*desc, "option list"), *value);
            }
            Sections.push_back(section);
        }
        return *this;
    }

    virtual void Setup() {
        SetAccessoryType(AccessoryType::kDisclosureIndicator);
        Sections.push_back(std::make_shared<OptSection>());
    }

    // The title of the first option with the value; "-" when no section has it.
    virtual std::string TitleFor(const V& value) {
        for (const auto& s : Sections)
            if (auto title = s->TitleFor(value)) return *title;
        return "-";
    }

    // Gives option section `index` its header and footer.
    void SetSectionTexts(size_t index, std::string header, std::string footer) {
        if (index >= Sections.size()) return;
        Sections[index]->Header = std::move(header);
        Sections[index]->Footer = std::move(footer);
    }

    void FillContents(Contents& contents) override {
        contents.Text = desc;
        auto current = CurrentValue();
        contents.SecText = current ? TitleFor(*current) : "-";
    }

    void OnSelected(ui::ViewController& host) override {
        auto list = std::make_shared<SettingsListViewController<V>>(Sections, CurrentValue(),
                                                                    StoreChoiceHandler());
        list->SetTitle(desc);
        // The first controller up from the host that has a navigation controller.
        std::shared_ptr<ui::NavigationController> nav;
        for (ui::ViewController* c = &host; c && !nav; c = c->Parent().get())
            nav = c->GetNavigationController();
        if (nav) nav->PushViewController(list, true);
        list->ApplyColors();
    }

    // What the list calls when the user taps an option: store, show, tell, run; true.
    virtual bool StoreChoice(const V& value) {
        core::UserDefaults::Standard().Set(optionKey, ChoiceValueTo(value));
        Refresh();
        NotifyDelegate();
        if (CustomOnChanged) CustomOnChanged(value);
        return true;
    }

  protected:
    void DidMake() override {
        SettingsCell::DidMake();
        Setup();
    }

    // The list holds the row weakly: a row that is gone stores nothing.
    std::function<bool(const V&)> StoreChoiceHandler() {
        std::weak_ptr<SettingsChoiceCell> weak =
            std::static_pointer_cast<SettingsChoiceCell>(SharedFromThis());
        return [weak](const V& value) {
            auto row = weak.lock();
            return row ? row->StoreChoice(value) : false;
        };
    }

  private:
    static void Warn(std::string_view format, std::initializer_list<core::StringFormat::Arg> args) {
        core::Log::Warning("settings: " + core::StringFormat::Apply(format, args));
    }
};

}  // namespace settings
