/*
 * Maps a command line to a registered intent and its typed arguments. Register stores each intent
 * under a command derived from its type name, and Parse picks one by the first word, then reads
 * the rest as pairs of option and value. KebabCase writes the option names for both Parse and
 * Usage, so the help shows exactly what is accepted.
 */
#include "platform/widgetkit/IntentDispatcher.h"

#include <cctype>
#include <charconv>

#include "platform/core/Utf8.h"

namespace wk {

std::string IntentDispatcher::KebabCase(const std::string& name) {
    std::string out;
    for (char c : name) {
        // Each capital after the first character starts a new word: "memPos" gives "mem-pos", and
        // "openURL" gives "open-u-r-l".
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (!out.empty()) out += '-';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

std::string IntentDispatcher::CommandName(const std::string& typeName) {
    std::string base = typeName;
    const std::string suffix = "Intent";
    // The size test keeps a type named just "Intent" from ending up with an empty command.
    if (base.size() > suffix.size() && base.ends_with(suffix))
        base.resize(base.size() - suffix.size());
    return KebabCase(base);
}

void IntentDispatcher::Register(const std::string& typeName, IntentDescription description,
                                Perform perform) {
    // An Invocation points into this vector, and growth may move its elements, so register every
    // intent before keeping a Parse result.
    intents_.push_back({CommandName(typeName), std::move(description), std::move(perform)});
}

std::optional<IntentDispatcher::Invocation> IntentDispatcher::Parse(
    const std::vector<std::string>& args, std::string* error) const {
    auto fail = [&](std::string message) -> std::optional<Invocation> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (args.empty()) return fail("intent: which intent?");
    Invocation run;
    // The search runs to the end, so of two intents with the same command the later one is used.
    for (const Intent& i : intents_)
        if (i.command == args[0]) run.intent = &i;
    if (!run.intent) return fail("unknown intent \"" + args[0] + "\"");
    // The word after an option is its value even when it starts with "--". An option given twice
    // keeps its last value.
    for (size_t k = 1; k < args.size(); k += 2) {
        const IntentParameter* param = nullptr;
        for (const IntentParameter& p : run.intent->description.parameters)
            if (args[k] == "--" + KebabCase(p.name)) param = &p;
        if (!param) return fail("unknown option \"" + args[k] + "\" for " + run.intent->command);
        if (k + 1 >= args.size()) return fail(args[k] + " needs a value");
        const std::string& value = args[k + 1];
        if (param->type == IntentParameter::Type::kInteger) {
            std::int64_t n = 0;
            const char* end = value.data() + value.size();
            auto [ptr, ec] = std::from_chars(value.data(), end, n);
            // from_chars stops at the first character it can't use, so the ptr test refuses "12x",
            // while ec catches overflow and text without digits. A leading minus is accepted, a
            // leading plus is not.
            if (value.empty() || ec != std::errc() || ptr != end)
                return fail(args[k] + " takes a whole number that fits 64 bits, not \"" + value +
                            "\"");
            run.arguments.Set(param->name, n);
        } else {
            if (!core::Utf8::IsValid(value)) return fail(args[k] + " takes UTF-8 text");
            run.arguments.Set(param->name, value);
        }
    }
    for (const IntentParameter& p : run.intent->description.parameters) {
        if (p.optional || run.arguments.Has(p.name)) continue;
        return fail(run.intent->command + " needs --" + KebabCase(p.name));
    }
    return run;
}

std::string IntentDispatcher::Usage() const {
    std::string out;
    for (const Intent& i : intents_) {
        out += "  intent " + i.command;
        std::string summary = i.description.summary;
        for (const IntentParameter& p : i.description.parameters) {
            const std::string option = "--" + KebabCase(p.name);
            const std::string value = p.type == IntentParameter::Type::kInteger ? " N" : " TEXT";
            out += p.optional ? " [" + option + value + "]" : " " + option + value;
            // The summary's placeholders name the options that fill them.
            const std::string placeholder = "${" + p.name + "}";
            // The search resumes after the inserted option, so replaced text is not scanned again.
            for (size_t at = summary.find(placeholder); at != std::string::npos;
                 at = summary.find(placeholder, at + option.size()))
                summary.replace(at, placeholder.size(), option);
        }
        out += "\n      " + i.description.title + ": " + summary + "\n";
    }
    return out;
}

}  // namespace wk
