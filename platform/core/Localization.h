#pragma once

// Usage: std::string title = core::Localization::Tr("Clear The Tape?", "Erase tape dialog");
// Keys are the English texts; English needs no table. Other languages come from
// <resources>/strings/<language>.json, one JSON object of key → translation. The comment is for
// translators only.

#include <optional>
#include <string>
#include <string_view>

namespace core {

class Localization {
  public:
    // The translation for the current language, or the key itself.
    static std::string Tr(std::string_view key, std::string_view comment = {});

    // The language in use: the first of LANGUAGE, LC_ALL, LC_MESSAGES, LANG that is set, cut to
    // "ll" or "ll_CC" ("de_DE.UTF-8" → "de_DE"); "en" when none is set or it is "C"/"POSIX".
    static std::string Language();
    // Tests: forces a language (nullopt: back to the environment) and forgets loaded tables.
    static void OverrideLanguage(std::optional<std::string> language);
};

}  // namespace core
