// The real program's start: exec of build/app/tallivo to its first presented frame (its window
// mapped and showing drawn content), on a virtual X display of the benchmark's own, with an empty
// home each time; the processor time its threads took until then (cpu_ms), their page faults
// (faults) and its resident memory (rss_first_mb); and its resident memory a second after that
// frame (rss_mb). TALLIVO_START_PROGRAM runs
// another build of the program instead (to compare two builds side by side).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "bench/TempHome.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// An Xvfb of our own for the whole run, and a connection to it.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-noreset", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }
    ~VirtualDisplay() {
        if (display_) XCloseDisplay(display_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Display* Get() const { return display_; }
    const std::string& Name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

VirtualDisplay& TheDisplay() {
    static VirtualDisplay display;
    return display;
}

std::string Program() {
    if (const char* other = std::getenv("TALLIVO_START_PROGRAM"); other && *other) return other;
    return TALLIVO_PROGRAM;
}

// Drawn content, as a person would call it: at least 40 colours among the window's pixels.
bool ShowsContent(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
    XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    std::set<unsigned long> colours;
    for (int y = 0; y < a.height && colours.size() < 40; y += 4)
        for (int x = 0; x < a.width && colours.size() < 40; x += 4)
            colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return colours.size() >= 40;
}

// The next event within `seconds`; false when none came.
bool NextEvent(Display* d, XEvent* e, double seconds) {
    if (XPending(d) == 0) {
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    }
    XNextEvent(d, e);
    return true;
}

// The processor time all of the process's threads have run so far, in milliseconds.
double ProcessorMilliseconds(pid_t pid) {
    double ms = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        if (stat >> ns) ms += ns / 1e6;
    }
    return ms;
}

// Page faults of all its threads so far (a first touch of memory is one, and on a virtual machine
// a costly one).
double MinorFaults(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::size_t close = text.rfind(')');  // the name may hold spaces
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 10 && fields >> field; ++i) {
    }
    return std::atof(field.c_str());  // the 10th: minflt
}

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void BM_WindowStartToFirstFrame(benchmark::State& state) {
    Display* d = TheDisplay().Get();
    if (!d) {
        state.SkipWithError("no Xvfb (install xvfb)");
        return;
    }
    const std::string program = Program();
    bench::TempHome home;
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    double rss = 0, cpu = 0, faults = 0, firstRss = 0;
    for (auto _ : state) {
        home.Clear();
        XSync(d, True);
        const auto start = Clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", TheDisplay().Name().c_str(), 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        Window shown = 0;
        bool drawn = false;
        while (!drawn && Since(start) < 30) {
            XEvent e;
            if (!shown) {
                if (NextEvent(d, &e, 0.5) && e.type == MapNotify && e.xmap.event == root)
                    shown = e.xmap.window;
                continue;
            }
            drawn = ShowsContent(d, shown);
            if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(Since(start));
        const double processor = ProcessorMilliseconds(pid);
        const double touched = MinorFaults(pid);
        const double resident = static_cast<double>(ResidentKilobytes(pid)) / 1024;
        if (!drawn) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            state.SkipWithError(("no drawn window from " + program).c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        rss += static_cast<double>(ResidentKilobytes(pid)) / 1024;
        cpu += processor;
        faults += touched;
        firstRss += resident;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    state.counters["rss_mb"] = rss / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["faults"] = faults / static_cast<double>(state.iterations());
    state.counters["rss_first_mb"] = firstRss / static_cast<double>(state.iterations());
}
// Five starts, each its own repetition, for their median.
BENCHMARK(BM_WindowStartToFirstFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
