// tallivo: the calculator. A window on the desktop, or headless with an automation script.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/ErrorText.h"
#include "app/program/AppDelegate.h"
#include "app/program/CommandLine.h"
#include "app/program/DriveScript.h"
#include "platform/core/Bundle.h"
#include "platform/core/ChildEnvironment.h"
#include "platform/core/HomeLock.h"
#include "platform/core/HugeHeap.h"
#include "platform/core/Locale.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "platform/host/SingleInstance.h"
#include "platform/render/SvgLibrary.h"
#include "platform/render/TextContext.h"

namespace {

// How long a start waits for a home whose last process is still closing its files.
constexpr std::chrono::seconds kHomePatience{3};

}  // namespace

int main(int argc, char** argv) {
    core::HugeHeap::Reserve(64 << 20);
    // Arguments first: numbers such as "1.5" are read before the locale changes.
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine command;
    std::string error;
    if (!CommandLine::Parse(args, &command, &error)) {
        std::fprintf(stderr, "tallivo: %s\n\n%s", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (command.help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (command.version) {
        std::printf("tallivo %s\n", core::Bundle::ShortVersion().c_str());
        return 0;
    }
    if (!core::Locale::AdoptEnvironment()) {
        core::Log::Warning("the locale the environment names is not installed; using the C locale");
        std::setlocale(LC_ALL, "C");
    }
    // The recognition service's credentials are the program's own: no program it starts gets them.
    core::ChildEnvironment::Withhold("TALLIVO_MATHOCR_");
    engine::SetErrorTextLookup([](std::string_view key, std::string_view comment) {
        return core::Localization::Tr(key, comment);
    });

    // One writer per home: a second process on a home in use hands its links to the window there
    // or stops, before it reads or writes anything of it.
    auto takeHome = [](std::unique_ptr<core::HomeLock>* home) {
        std::error_code why;
        const std::optional<std::filesystem::path> folder = core::Paths::Data(&why);
        if (!folder) {
            core::Log::Warning("the data folder cannot be made (" + why.message() +
                               "); running without the home's lock");
            return true;
        }
        *home = std::make_unique<core::HomeLock>(*folder, kHomePatience);
        switch ((*home)->GetStatus()) {
            case core::HomeLock::Status::kHeld:
                return true;
            case core::HomeLock::Status::kUnavailable:
                core::Log::Warning((*home)->Problem() + "; running without the home's lock");
                return true;
            case core::HomeLock::Status::kInUse:
                break;
        }
        std::fprintf(stderr,
                     "tallivo: %s is in use by another tallivo; this one stopped without changing "
                     "anything there (quit the other, or give this one its own TALLIVO_HOME)\n",
                     folder->c_str());
        return false;
    };
    // Released last: everything that writes the home has gone by then.
    std::unique_ptr<core::HomeLock> home;
    std::shared_ptr<program::AppDelegate> delegate;
    auto makeDelegate = [&command, &delegate] {
        delegate = std::make_shared<program::AppDelegate>();
        // The delegate runs the command line's links at scene connection, before the main screen
        // exists, as a cold start does; the application itself is launched without URLs.
        delegate->SetLaunchUrls(command.urls);
        delegate->Context().checksVersion = !command.headless || command.onboarding;
    };

    if (command.headless) {
        if (!takeHome(&home)) return 1;
        makeDelegate();
        gfx::TextContext::Preload();
        gfx::SvgLibrary::Preload();
        host::HeadlessHost host(command.host);
        host.Launch(delegate);
        DriveScript script(host, std::cout, std::cerr);
        return *command.drive == "-" ? script.RunStream(std::cin) : script.RunFile(*command.drive);
    }

    host::SingleInstance instance(host::SingleInstance::DefaultPath().value_or(""));
    switch (instance.Start(command.urls)) {
        case host::SingleInstance::Role::kForwarded:
            return 0;
        case host::SingleInstance::Role::kNotDelivered:
            return 1;
        default:
            break;
    }
    // A window there took the links; a script run or a window that cannot be reached holds it.
    if (!takeHome(&home)) return 1;
    makeDelegate();
    host::HostOptions options = command.host;
    options.title = "Tallivo";
    options.appId = "tallivo";
    options.iconName = "tallivo";
    options.minimumSize = {320, 480};
    options.fitToDisplay = !command.sizeGiven;
    host::SdlHost window(options);
    // Started once the environment and the locale are set (the host sets SDL's variables): the
    // threads read them, and changing either while another thread reads it is not safe.
    gfx::TextContext::Preload();
    gfx::SvgLibrary::Preload();
    if (!window.Open(&error)) {
        std::fprintf(stderr,
                     "tallivo: cannot open a window: %s; run with --headless --drive FILE without "
                     "a display\n",
                     error.c_str());
        return 1;
    }
    instance.SetRaiseWindow([&window] { window.Raise(); });
    window.Launch(delegate);
    return window.Run();
}
