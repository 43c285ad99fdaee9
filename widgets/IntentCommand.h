#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/widgetkit/IntentDispatcher.h"

namespace widgets {

// `intent NAME [--param value]…`: runs one of the clipboard intents as the system would, prints
// its result and keeps the process alive until the intent's marker has been removed again.
// With a display the text goes to the desktop clipboard from a child process that keeps
// offering it until another program takes the clipboard over.
class IntentCommand {
  public:
    static const wk::IntentDispatcher& Dispatcher();
    static std::string Usage();
    // args[0] is "intent". nullopt with `error` for a bad command line.
    static std::optional<wk::IntentDispatcher::Invocation> Parse(
        const std::vector<std::string>& args, std::string* error);
    // The exit code.
    static int Run(const wk::IntentDispatcher::Invocation& invocation);
};

}  // namespace widgets
