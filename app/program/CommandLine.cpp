/*
 * Turns the argument list into a CommandLine and supplies the help text. Parsing goes in passes: a
 * scan for flags that matter early, the host's own options, the program's options and URLs, and
 * last the checks that tie options together. The result is built in a local and copied to `out` on
 * success, so a failed parse leaves `out` as it was and gives the reason in `error`.
 */
#include "app/program/CommandLine.h"

#include "app/program/DriveScript.h"

#include "platform/core/Url.h"

bool CommandLine::Parse(const std::vector<std::string>& argsIn, CommandLine* out,
                        std::string* error) {
    CommandLine c;
    c.host.size = {1024, 768};
    std::vector<std::string> args = argsIn;
    // Looks at each argument wherever it stands, even in the place of another option's value:
    // `--drive --help` asks for help.
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") c.help = true;
        if (a == "--version") c.version = true;
        if (a == "--size") c.sizeGiven = true;
    }
    // Help and version win over mistakes elsewhere: `--bogus --help` succeeds, as nothing else has
    // been checked yet.
    if (c.help || c.version) {
        *out = c;
        return true;
    }
    if (!c.host.ParseArguments(args, error)) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            c.headless = true;
        } else if (a == "--onboarding") {
            c.onboarding = true;
        } else if (a == "--drive") {
            if (i + 1 >= args.size()) {
                *error = "--drive needs a file (or - for standard input)";
                return false;
            }
            // The next argument is taken whatever it looks like, so "-" reaches here without being
            // treated as an option.
            c.drive = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            *error = "unknown option " + a;
            return false;
        } else {
            auto url = core::Url::Parse(a);
            if (!url || url->scheme.empty()) {
                *error = "not a URL: " + a;
                return false;
            }
            c.urls.push_back(a);
        }
    }
    // These checks wait until the loop is over so that the options may come in either order.
    if (c.drive && !c.headless) {
        *error = "--drive needs --headless";
        return false;
    }
    if (c.onboarding && !c.headless) {
        *error = "--onboarding needs --headless (a window always runs it)";
        return false;
    }
    if (c.headless && !c.drive) {
        *error = "--headless needs --drive FILE";
        return false;
    }
    *out = c;
    return true;
}

// The script commands' part comes from DriveScript's table, so a command added there needs no edit
// here.
std::string CommandLine::Usage() {
    return R"(usage: tallivo [options] [URL...]

A calculator with a history tape. URLs of the sumvio: scheme are opened at start
(sumvio://command.typed?type=KEYS types keys, sumvio://ui.openmem opens the memory panel);
a second start hands its URLs to the running window. One tallivo writes a home at a time: a
script run, or a start that finds no window to hand its URLs to, on a home in use stops with a
message and exit status 1.

options:
  --idiom phone|tablet      device class to emulate (default tablet)
  --size WxH                window size in points (default 1024x768, fitted to the display)
  --scale S                 device pixels per point (headless) or zoom (window)
  --safe-area T,L,B,R       safe-area insets in points
  --style light|dark        appearance (default: follow the desktop)
  --headless                no window: run the automation script given with --drive
  --drive FILE|-            the automation script (- reads standard input)
  --onboarding              headless: show the introduction or what's new when due, as a
                            window does at its first appearance
  --pencil-tap-action A     headless: what the pencil's double-tap is set to do: ignore,
                            eraser (default), previous, palette or attributes
  --pencil-only             headless: the pencil-only drawing preference on
  --help                    this text
  --version                 the version

)" + DriveScript::Usage();
}
