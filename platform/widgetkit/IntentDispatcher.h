#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgetkit/IntentArguments.h"
#include "platform/widgetkit/IntentDescription.h"

namespace wk {

// Turns `NAME --param value …` into a typed run of a registered intent. NAME is the intent's
// type name in kebab case without "Intent" (MemToClipboardIntent → mem-to-clipboard); each
// parameter is its name in kebab case (memPos → --mem-pos). Integers are decimal and fit 64
// bits; texts must be UTF-8.
class IntentDispatcher {
  public:
    using Perform = std::function<std::string(const IntentArguments&)>;
    struct Intent {
        std::string command;
        IntentDescription description;
        Perform perform;
    };
    struct Invocation {
        const Intent* intent = nullptr;
        IntentArguments arguments;
    };

    void Register(const std::string& typeName, IntentDescription description, Perform perform);
    const std::vector<Intent>& Intents() const { return intents_; }

    // nullopt with a one-line `error` for an unknown intent, option or malformed value, or a
    // required parameter left out.
    std::optional<Invocation> Parse(const std::vector<std::string>& args, std::string* error) const;
    // One line per intent: the command, its options and its title and summary (each "${name}"
    // there written as the option that gives it).
    std::string Usage() const;

    static std::string KebabCase(const std::string& name);
    static std::string CommandName(const std::string& typeName);

  private:
    std::vector<Intent> intents_;
};

}  // namespace wk
