/*
 * Runs a program as a child process and collects its exit code and both output streams. The
 * constructor forks, points the child's standard output and error at two pipes and leaves the
 * parent the read ends; Wait drains them, then reaps the child. Call Wait once per child, because
 * it closes the pipes and the process id is gone afterwards.
 */
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace widgets::testing {

// What a finished child process left: its exit code (128 + signal when killed) and its output.
struct Result {
    int code = -1;
    std::string out, err;
};

// Starts a program (argument vector, no shell) with extra environment; nullopt values unset.
class Child {
  public:
    Child(const std::vector<std::string>& args,
          const std::map<std::string, std::optional<std::string>>& env,
          const std::string& program = TALLIVO_WIDGETS_PROGRAM) {
        int out[2], err[2];
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(err), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
            for (const auto& [k, v] : env) {
                if (v)
                    ::setenv(k.c_str(), v->c_str(), 1);
                else
                    ::unsetenv(k.c_str());
            }
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            // execv needs the null at the end. It returns only on failure, and then the child
            // leaves with 127 through _exit, which skips the exit handlers and stdio buffers
            // copied from the parent.
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // The parent's write ends are closed by now; with one still open, read would never report
        // the end of the output.
        out_ = out[0];
        err_ = err[0];
    }
    pid_t Pid() const { return pid_; }
    Result Wait() {
        Result r;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        int open = 2;
        // Both pipes are drained in one loop: reading one to its end first could leave the child
        // blocked on the other when that fills up.
        while (open > 0 && ::poll(fds, 2, 20000) > 0) {
            for (auto& p : fds) {
                // A hang-up is handled like data, since it can come alone once the writer is gone.
                if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
                char buf[4096];
                ssize_t n = ::read(p.fd, buf, sizeof buf);
                if (n <= 0) {
                    ::close(p.fd);
                    // poll skips negative descriptors, so a finished pipe no longer wakes the
                    // loop.
                    p.fd = -1;
                    --open;
                } else {
                    (p.fd == out_ ? r.out : r.err).append(buf, size_t(n));
                }
            }
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // A child killed by signal 9 gives 137.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return r;
    }

  private:
    pid_t pid_;
    int out_ = -1, err_ = -1;
};

}  // namespace widgets::testing
