#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host/HostOptions.h"

// The program's command line: `tallivo [options] [URL…]`.
struct CommandLine {
    host::HostOptions host;
    bool sizeGiven = false;  // an explicit --size is taken as given
    bool headless = false;
    bool onboarding = false;           // headless runs the what's-new check too
    std::optional<std::string> drive;  // a file, or "-" for standard input
    std::vector<std::string> urls;
    bool help = false;
    bool version = false;

    // False with the reason in `error` for an unknown option, a bad value, a positional argument
    // that is not a URL, and --drive and --headless without each other.
    static bool Parse(const std::vector<std::string>& args, CommandLine* out, std::string* error);
    static std::string Usage();
};
