#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/core/TempDir.h"

namespace share::testing {

inline std::filesystem::path FakesFolder() {
    return std::filesystem::path(TALLIVO_SOURCE_DIR) / "tests/fixtures/share/bin";
}

// The fakes' log (`SHARE_FAKE_LOG`): each call as the program's name, then its arguments.
inline std::vector<std::vector<std::string>> ReadCalls(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> fields;
    for (size_t at = 0, end; (end = all.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(all.substr(at, end - at));
    std::vector<std::vector<std::string>> calls;
    for (size_t i = 0; i + 1 < fields.size(); i += 2 + std::stoul(fields[i]))
        calls.emplace_back(fields.begin() + i + 1,
                           fields.begin() + std::min(fields.size(), i + 2 + std::stoul(fields[i])));
    return calls;
}

// A home of its own, the fake lp, lpstat and xdg-open first on PATH (or alone), and their log.
struct ShareEnv {
    explicit ShareEnv(bool fakesOnly = false)
        : tallivoHome("TALLIVO_HOME", home.path().string()),
          path("PATH", FakesFolder().string() +
                           (fakesOnly ? std::string() : ":" + std::string(::getenv("PATH")))),
          log("SHARE_FAKE_LOG", (home.path() / "calls").string()) {}

    // Each call: the program's name, then its arguments.
    std::vector<std::vector<std::string>> Calls() const { return ReadCalls(home.path() / "calls"); }

    core::testing::TempDir home;
    core::testing::ScopedEnv tallivoHome;
    core::testing::ScopedEnv path;
    core::testing::ScopedEnv log;
};

}  // namespace share::testing
