/*
 * Turns the program's arguments into a CommandLine value and holds the help text. Parse goes over
 * the words in stages: a scan for the flags that cut everything short, then the host options' own
 * parser, then a loop that takes this program's options and treats the remaining words as URLs.
 * Checks on combinations come last, when the whole line has been read. The result is built in a
 * local value and copied to the caller on success, so a failed parse leaves *out as it was and
 * gives its reason in *error.
 */
#include "app/CommandLine.h"

#include "platform/core/Url.h"

bool CommandLine::Parse(const std::vector<std::string>& argsIn, CommandLine* out,
                        std::string* error) {
    CommandLine c;
    // The default size goes in before the host options are parsed, so that an explicit --size can
    // replace it. The usage text quotes the same 1024x768 and has to follow a change here.
    c.host.size = {1024, 768};
    // ParseArguments gets a copy of the caller's list. The loop below has no branch for words such
    // as --size or --idiom and would refuse them as unknown, so it depends on that call having
    // taken them out of args.
    std::vector<std::string> args = argsIn;
    // Whole words are matched wherever they stand, before anything is validated: "--bogus --help"
    // still succeeds, with help set.
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") c.help = true;
        if (a == "--version") c.version = true;
        // Kept as a flag of its own because host.size holds a value either way: 1024x768 given by
        // hand looks just like the default.
        if (a == "--size") c.sizeGiven = true;
    }
    if (c.help || c.version) {
        *out = c;
        return true;
    }
    if (!c.host.ParseArguments(args, error)) return false;
    // An index rather than a range loop, since --drive also consumes the word after it.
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
            // The next word is taken whatever it looks like, which is how "-" gets through as a
            // file name. When --drive is repeated, the last one counts.
            c.drive = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            *error = "unknown option " + a;
            return false;
        } else {
            // Words that are no option end up here. The option test above asks for more than one
            // character, so a lone "-" or an empty word has to pass as a URL too.
            auto url = core::Url::Parse(a);
            if (!url || url->scheme.empty()) {
                *error = "not a URL: " + a;
                return false;
            }
            // The text is kept as it was typed, in the order of the command line; the parsed form
            // serves the check alone.
            c.urls.push_back(a);
        }
    }
    // The combinations are checked after the loop so that the order of options doesn't matter:
    // "--drive f --headless" and "--headless --drive f" are equal.
    if (c.drive && !c.headless) {
        *error = "--drive needs --headless";
        return false;
    }
    if (c.onboarding && !c.headless) {
        *error = "--onboarding needs --headless (a window always runs it)";
        return false;
    }
    // Together with the first check, this makes --headless and --drive come as a pair or not at
    // all. "--headless --onboarding" passes the two checks above and is stopped here.
    if (c.headless && !c.drive) {
        *error = "--headless needs --drive FILE";
        return false;
    }
    *out = c;
    return true;
}

// Nothing in this text is generated: a new option, script command, key name or default has to be
// entered here by hand as well as in the parser that reads it.
std::string CommandLine::Usage() {
    // A raw string, so quotes, backslashes and line breaks are printed just as they stand, and any
    // indentation added to these lines would show in the output.
    return R"(usage: tallivo [options] [URL...]

A calculator with a history tape. URLs of the sumvio: scheme are opened at start
(sumvio://command.typed?type=KEYS types keys, sumvio://ui.openmem opens the memory panel);
a second start hands its URLs to the running window.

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

automation script (one command per line; # starts a comment; numbers use "."):
  tap ID                    touch down and up at the view's centre
  longpress ID              touch down, 0.6 s, up
  key COMBO                 ctrl+, shift+, alt+ then a US-layout character or a key name:
                            Return Backspace Tab Escape Space Delete Left Right Up Down
                            Home End
                            KP_0..KP_9 KP_Decimal KP_Plus KP_Minus KP_Multiply KP_Divide
                            KP_Enter KP_Equals NumLock
  type TEXT                 the keys that type TEXT on a US layout, each with its text
  text TEXT                 TEXT (any UTF-8) committed at once, as an input method does
  paste TEXT                TEXT onto the clipboard, then Ctrl+V
  drag ID DX DY SECONDS     touch down, move by DX,DY over SECONDS, up
  drag2 ID DX DY SECONDS    the same with two fingers 10 points above and below the centre
  scroll ID DY              one mouse-wheel event of DY points at the view's centre
  scroll ID DX DY SECONDS   touchpad scrolling adding up to DX,DY over SECONDS (positive DX
                            shows what lies to the right)
  swipe ID left|right|up|down
  stroke ID SECONDS X,Y X,Y...
                            one finger stroke through the points (in the view's
                            coordinates), each segment taking the same share of SECONDS
  ink ID X Y W H FILE.json  the strokes of FILE.json ({"strokes": [[[x, y, t_ms], ...], ...]})
                            at their recorded times, fitted into the view's rectangle X,Y,W,H
  wait SECONDS              advance the virtual clock
  resize WxH                new window size
  url URL                   open a deep link in the running application
  background | foreground   leave (saving) / come back
  shot FILE.png             render the window as it is now (a new tape line slides in
                            0.2 s after its key: wait 0.5 first to see it settled)
  dump FILE.json            the view tree
  clipboard                 print "clipboard: " and the clipboard text as JSON (or null)
  clipimage FILE.png        write the clipboard's image and print "clipimage: WxH" (or
                            "clipimage: null" when it holds none)
  default KEY               print "default KEY: " and the setting as JSON (or null)
  default KEY TEXT          store TEXT as the setting and apply the settings
  setdefault KEY JSON       store a setting (true, 2, 0.5, "text"; null removes it) and apply
                            the settings as a settings row does
  pen connect [NAME [BATTERY]] | pen disconnect | pen status N | pen button 1|2
                            the pen stand-in: a pen (battery 0-100) connects, goes away,
                            posts the status number N, or has its button 1 or 2 pressed
  pencil doubletap          the pencil's double-tap
  pencil action A           the pencil's preferred double-tap action: ignore, eraser,
                            previous, palette or attributes
  quit                      quit as a window close does (saving); also at the end of the script
ID: an accessibility identifier, double-quoted when it has spaces ("Display label").
)";
}
