/*
 * Supplies the text shown for an invalid result: the first ErrorText() call asks the installed
 * lookup and keeps the answer, so SetErrorTextLookup has to run before it.
 */
#include "app/engine/ErrorText.h"

#include <utility>

namespace engine {

namespace {

using Lookup = std::function<std::string(std::string_view, std::string_view)>;

Lookup& InstalledLookup() {
    static Lookup lookup;
    return lookup;
}

}  // namespace

void SetErrorTextLookup(Lookup lookup) {
    InstalledLookup() = std::move(lookup);
}

const std::string& ErrorText() {
    // A function-local static: initialised once, thread-safely, and never refreshed.
    static const std::string text = [] {
        const Lookup& lookup = InstalledLookup();
        // Calling an empty std::function would throw; an empty translation also falls through to
        // "Error".
        if (lookup) {
            std::string localized = lookup("Error", "calc display for invalid operation result");
            if (!localized.empty()) return localized;
        }
        return std::string("Error");
    }();
    return text;
}

}  // namespace engine
