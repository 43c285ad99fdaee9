#pragma once

#include <filesystem>
#include <string>

namespace share {

// What a share sheet shares: a file (an absolute path) or a text.
struct ActivityItem {
    enum class Kind { kFile, kText };

    Kind kind = Kind::kText;
    std::filesystem::path file;
    std::string text;

    static ActivityItem File(std::filesystem::path path) {
        return {Kind::kFile, std::move(path), {}};
    }
    static ActivityItem Text(std::string text) { return {Kind::kText, {}, std::move(text)}; }
    bool IsFile() const { return kind == Kind::kFile; }
};

}  // namespace share
