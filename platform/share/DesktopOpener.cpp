/*
 * Runs xdg-open as a detached child and turns the way that run went into opened, not installed, or
 * failed with a readable reason.
 */
#include "platform/share/DesktopOpener.h"

#include "platform/share/ChildProcess.h"

namespace share {

namespace {

constexpr const char* kProgram = "xdg-open";

// A status without a text of its own is given by number: 1 becomes "xdg-open failed (1)".
std::string Meaning(int status) {
    switch (status) {
        case 2:
            return "the file does not exist";
        case 3:
            return "a program xdg-open needs is missing";
        case 4:
            return "no program opens it";
        default:
            return "xdg-open failed (" + std::to_string(status) + ")";
    }
}

}  // namespace

bool DesktopOpener::CanOpen() {
    return ChildProcess::Find(kProgram).has_value();
}

void DesktopOpener::Open(const std::filesystem::path& path,
                         std::function<void(const Result&)> completion) const {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // When no absolute path can be formed, the path is tried as it was given.
    if (ec) absolute = path;
    ChildProcess::Options options;
    options.detached = true;
    options.graceSeconds = graceSeconds;
    ChildProcess::Run(
        kProgram, {absolute.string()}, options,
        [completion = std::move(completion)](const ChildProcess::Result& r) {
            Result out;
            using O = ChildProcess::Outcome;
            if ((r.outcome == O::kExited && r.status == 0) || r.outcome == O::kStillRunning) {
                out.outcome = Outcome::kOpened;
            } else if (r.outcome == O::kNotFound) {
                out.outcome = Outcome::kNotInstalled;
            } else {
                // After an exit this is xdg-open's own status; when the start itself failed it is
                // 0, and only the detail tells the two apart.
                out.status = r.status;
                out.detail =
                    r.outcome == O::kExited ? Meaning(r.status) : "xdg-open could not start";
            }
            if (completion) completion(out);
        });
}

}  // namespace share
