#include "widgets/IntentCommand.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <iostream>
#include <memory>

#include "platform/core/MainQueue.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/SdlHost.h"
#include "platform/host/SdlPasteboard.h"
#include "shared/AppGroup.h"
#include "shared/LineToClipboardIntent.h"
#include "shared/MemToClipboardIntent.h"

namespace widgets {
namespace {

// The marker each intent leaves in the app group.
const char* MarkerKey(const std::string& command) {
    return command == "mem-to-clipboard" ? shared::kCopiedMemToClipboard
                                         : shared::kCopiedToClipboard;
}

// Blocks the stop signals and returns a descriptor that reads them (-1 when that fails).
int StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    return signalfd(-1, &set, SFD_CLOEXEC);
}

// Runs the intent on the main queue, then the queue until the marker's removal has run. A stop
// signal meanwhile removes the marker at once, so no later timeline starts with "COPIED".
// Returns the intent's text, or nullopt when a signal ended the run (`signal` says which).
std::optional<std::string> Perform(const wk::IntentDispatcher::Invocation& run, int signals,
                                   int* signal,
                                   const std::function<void(const std::string&)>& done) {
    auto& queue = core::MainQueue::Main();
    std::string result;
    queue.Async([&] {
        result = run.intent->perform(run.arguments);
        done(result);
    });
    for (;;) {
        queue.RunQueued();
        queue.RunDueTimers();
        auto wait = queue.TimeUntilNextTimer();
        if (!wait && !queue.HasQueued()) return result;
        int ms = queue.HasQueued() ? 0 : static_cast<int>(std::ceil(*wait * 1000));
        pollfd p{signals, POLLIN, 0};
        if (signals >= 0 && ::poll(&p, 1, ms) > 0) {
            signalfd_siginfo info{};
            if (::read(signals, &info, sizeof info) == sizeof info) *signal = int(info.ssi_signo);
            if (auto suite = core::UserDefaults::Suite(shared::kAppGroup))
                suite->Remove(MarkerKey(run.intent->command));
            return std::nullopt;
        }
        if (signals < 0) ::usleep(static_cast<useconds_t>(ms) * 1000);
    }
}

// The intent runs (its text on standard output, its marker placed and removed), but no clipboard
// got the text: a failure.
int RunWithoutDisplay(const wk::IntentDispatcher::Invocation& run, const std::string& why) {
    std::cerr << "tallivo-widgets: " << why << ", so no clipboard got the text\n";
    int signal = 0;
    auto result = Perform(run, StopSignals(), &signal, [](const std::string& text) {
        std::cout << text << "\n" << std::flush;
    });
    return result ? 1 : 128 + signal;
}

// The child: owns the clipboard. Sends "K" + the text, or "E" + why the clipboard cannot be
// reached, through `out` (nothing on another failure).
[[noreturn]] void RunChild(const wk::IntentDispatcher::Invocation& run, int out) {
    ::setsid();
    const int signals = StopSignals();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) ::_exit(1);
    // SDL's stand-in driver keeps the text to itself: this process would wait for ever.
    if (std::string why; !host::SdlHost::HasDisplay(&why)) {
        const std::string message = "E" + why;
        ssize_t unused = ::write(out, message.data(), message.size());
        (void)unused;
        SDL_Quit();
        ::_exit(1);
    }
    core::Pasteboard::SetGeneral(std::make_shared<host::SdlPasteboard>());
    int signal = 0;
    bool copied = false;
    auto result = Perform(run, signals, &signal, [&](const std::string& text) {
        std::string message = "K" + text;
        ssize_t unused = ::write(out, message.data(), message.size());
        (void)unused;
        ::close(out);
        // Nothing of the parent's terminal or pipes stays held by this process.
        int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        for (int fd : {0, 1, 2}) ::dup2(null, fd);
        copied = core::Pasteboard::General().String().has_value();
    });
    if (!result || !copied) {
        SDL_Quit();
        ::_exit(result ? 0 : 128 + signal);
    }
    // Keep serving the text until another program owns the clipboard (or a stop signal). Losing
    // it arrives as a clipboard update. Reading the clipboard to compare would ask the new owner
    // for its text, and SDL takes back, emptied, a clipboard whose owner does not answer within a
    // second: the text just copied was lost, and a reader asking meanwhile waited forever.
    for (bool lost = false; !lost;) {
        for (SDL_Event e; SDL_PollEvent(&e);) lost = lost || e.type == SDL_CLIPBOARDUPDATE;
        pollfd p{signals, POLLIN, 0};
        if (signals >= 0 && ::poll(&p, 1, 200) > 0) break;
    }
    SDL_Quit();
    ::_exit(0);
}

}  // namespace

const wk::IntentDispatcher& IntentCommand::Dispatcher() {
    static const wk::IntentDispatcher dispatcher = [] {
        wk::IntentDispatcher d;
        d.Register("MemToClipboardIntent", shared::MemToClipboardIntent::Description(),
                   [](const wk::IntentArguments& a) {
                       shared::MemToClipboardIntent intent;
                       intent.memPos = a.Integer("memPos");
                       return intent.Perform();
                   });
        d.Register("LineToClipboardIntent", shared::LineToClipboardIntent::Description(),
                   [](const wk::IntentArguments& a) {
                       shared::LineToClipboardIntent intent;
                       intent.ln = a.Text("ln");
                       intent.pos = a.Integer("pos");
                       return intent.Perform();
                   });
        return d;
    }();
    return dispatcher;
}

std::string IntentCommand::Usage() {
    return Dispatcher().Usage();
}

std::optional<wk::IntentDispatcher::Invocation> IntentCommand::Parse(
    const std::vector<std::string>& args, std::string* error) {
    return Dispatcher().Parse({args.begin() + 1, args.end()}, error);
}

int IntentCommand::Run(const wk::IntentDispatcher::Invocation& run) {
    if (std::string why; !host::SdlHost::HasDisplay(&why)) return RunWithoutDisplay(run, why);
    // X11 clipboard text lives only as long as its owner: a child owns it, forked before SDL
    // or any thread starts.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 1;
    std::cout.flush();
    pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(run, fds[1]);
    }
    ::close(fds[1]);
    std::string message;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        message.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (message.empty() || message[0] != 'K') {
        ::waitpid(pid, nullptr, 0);
        std::cerr << "tallivo-widgets: the clipboard could not be reached"
                  << (message.starts_with('E') ? ": " + message.substr(1) : "") << "\n";
        return 1;
    }
    std::cout << message.substr(1) << "\n";
    return 0;
}

}  // namespace widgets
