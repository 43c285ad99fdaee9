#pragma once

#include <optional>
#include <string>
#include <vector>

namespace settings {

// One titled section of a choice row's options, shared between the row and the list screen it
// opens (SettingsChoiceCell<V>::OptSection).
template <typename V>
class ChoiceOptSection {
  public:
    struct Option {
        std::string title;
        V value;
        std::optional<std::string> description;  // shown under the list while it is current
    };

    explicit ChoiceOptSection(std::string header = {}, std::string footer = {})
        : Header(std::move(header)), Footer(std::move(footer)) {}

    std::string Header;
    std::string Footer;
    std::vector<Option> Options;

    void Append(std::string title, V value, std::optional<std::string> description = std::nullopt) {
        Options.push_back({std::move(title), std::move(value), std::move(description)});
    }
    // The first option with the value wins.
    std::optional<std::string> TitleFor(const V& value) const {
        if (auto i = IndexOf(value)) return Options[*i].title;
        return std::nullopt;
    }
    std::optional<int> IndexOf(const V& value) const {
        for (size_t i = 0; i < Options.size(); ++i)
            if (Options[i].value == value) return static_cast<int>(i);
        return std::nullopt;
    }
};

}  // namespace settings
