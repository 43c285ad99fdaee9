/*
 * Finds the application's executable and starts it as a separate process, with an optional URL as
 * its only argument. Open asks FindApp for a path and falls back to a PATH search by bare name
 * when there is none. A detached thread then waits for the child, so the caller never blocks on
 * it.
 */
#include "widgets/AppLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/core/ChildEnvironment.h"
#include "platform/core/Log.h"

namespace widgets {

std::optional<std::filesystem::path> AppLauncher::FindApp() {
    // An empty variable counts as unset. A non-empty one is returned without checking that the
    // file exists, so a wrong path shows up only when the spawn fails.
    if (const char* app = std::getenv("TALLIVO_APP"); app && *app)
        return std::filesystem::path(app);
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto dir = self.parent_path();
        for (auto candidate : {dir / "tallivo", dir / ".." / "app" / "tallivo"})
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
    }
    return std::nullopt;
}

bool AppLauncher::Open(const std::optional<std::string>& url) {
    const auto app = FindApp();
    const std::string program = app ? app->string() : "tallivo";
    std::vector<std::string> args{program};
    if (url) args.push_back(*url);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Not the variables this program's window set for SDL: the calculator chooses its own.
    core::ChildEnvironment environment;
    pid_t pid = 0;
    int rc = app ? ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(),
                                 environment.Pointers())
                 : ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(),
                                  environment.Pointers());
    // The spawn functions return the error number instead of setting errno, which is why rc goes
    // to strerror.
    if (rc != 0) {
        core::Log::Warning("tallivo-widgets: cannot start " + program + ": " + std::strerror(rc));
        return false;
    }
    // The child lives on its own; only its exit status is collected here.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so it is repeated; without a completed wait the ended
        // child would remain as a zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace widgets
