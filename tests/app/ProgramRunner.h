#pragma once

// Runs build/app/tallivo as a child process (TALLIVO_PROGRAM) with arguments, standard input and
// a home folder, and collects its exit status and output.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// `env`: "NAME=value" sets, a bare "NAME" removes. A run past `timeoutSeconds` (0: none) is
// stopped and its status is -1.
inline Outcome RunProgram(const std::vector<std::string>& args, const std::string& input,
                          const std::filesystem::path& home,
                          const std::vector<std::string>& env = {}, unsigned timeoutSeconds = 0) {
    namespace fs = std::filesystem;
    fs::path dir = home / "io";
    fs::create_directories(dir);
    fs::path in = dir / "in", out = dir / "out", err = dir / "err";
    std::ofstream(in) << input;
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TALLIVO_HOME", home.c_str(), 1);
        for (const auto& e : env) {
            if (e.find('=') == std::string::npos) {
                unsetenv(e.c_str());
            } else {
                putenv(strdup(e.c_str()));
            }
        }
        alarm(timeoutSeconds);  // outlives the exec
        if (!freopen(in.c_str(), "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
            !freopen(err.c_str(), "w", stderr))
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(TALLIVO_PROGRAM)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TALLIVO_PROGRAM, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    auto slurp = [](const fs::path& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

}  // namespace apptest
