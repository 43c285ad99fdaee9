/*
 * Finds the resources folder on the first call and keeps the answer for the life of the process,
 * so a later change of the environment variable has no effect.
 */
#include "platform/ui/Resources.h"

#include <cstdlib>
#include <filesystem>

namespace ui {

std::string Resources::Folder() {
    static std::string folder = [] {
        if (const char* env = std::getenv("TALLIVO_RESOURCES"); env && *env)
            return std::string(env);
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            auto dir = exe.parent_path();
            for (auto candidate : {dir / "resources", dir / "../share/tallivo/resources",
                                   dir / "../resources", dir / "../../resources"}) {
                if (std::filesystem::is_directory(candidate, ec))
                    return std::filesystem::weakly_canonical(candidate, ec).string();
            }
        }
        // Reached when no candidate is a directory or the link can't be read; being relative, it
        // depends on the working directory.
        return std::string("resources");
    }();
    return folder;
}

}  // namespace ui
