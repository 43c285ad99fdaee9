#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace host {
class HeadlessHost;
}

// The automation script of `tallivo --headless --drive FILE`: one command per line against the
// running application in a headless host (taps, keys, waits on the virtual clock, deep links,
// life-cycle steps, screenshots, view dumps, the clipboard). See docs/ARCHITECTURE.md.
class DriveScript {
  public:
    // A parsed line: the command word and its arguments (ids unquoted; TEXT arguments whole).
    struct Command {
        std::string name;
        std::vector<std::string> args;
    };
    enum class Result { kContinue, kQuit, kError };

    DriveScript(host::HeadlessHost& host, std::ostream& out, std::ostream& err);

    // A file is checked whole before anything runs; standard input ("-") line by line. Returns
    // the exit status: 0 after `quit` or the end (the terminate path ran), 2 on an error.
    int RunFile(const std::string& path);
    int RunStream(std::istream& in);
    // One line (blank lines and "#" comments do nothing). An error is reported on the error
    // stream with its line number and has no effect.
    Result RunLine(const std::string& line, int number);

    // The line's command, or the error text. nullopt command with no error: a blank or comment.
    static std::optional<Command> Parse(const std::string& line, std::string* error);
    // Every command word Parse accepts (the usage text documents each).
    static const std::vector<std::string>& CommandNames();
    // The script's part of `--help`: every command's syntax and what it does.
    static std::string Usage();
    // The printed form of the clipboard line.
    static std::string ClipboardLine(const std::optional<std::string>& text);
    // A user default as `default` prints it: JSON (true, 2, 0.1, "dark"), or null.
    static std::string DefaultJson(const std::optional<core::Value>& value);
    // What `setdefault` stores for a JSON text: a boolean, an integer (no fraction or exponent),
    // a real or a string; an inner nullopt for null (the key is removed). nullopt for anything
    // else (arrays, objects, malformed text).
    static std::optional<std::optional<core::Value>> DefaultFromJson(const std::string& text);

  private:
    // Real seconds a line waits for background work before the script goes on with a warning.
    static constexpr double kSettleSeconds = 10;

    struct CommandRow;
    static const std::vector<CommandRow>& CommandTable();
    static const CommandRow* FindRow(const std::string& name);

    Result Fail(int number, const std::string& what);
    void Settle();
    void Terminate();

    host::HeadlessHost& host_;
    std::ostream& out_;
    std::ostream& err_;
};
