/*
 * Adds PNG files to the user's pictures folder and tells whether that folder can be written to. An
 * addition runs on a detached thread that reads, checks and writes the whole file, then posts the
 * outcome to the main queue; the access check runs at once on the caller's thread and only its
 * answer is posted. The calls share no state of this class, so they need no order among them.
 */
#include "platform/share/PhotoLibrary.h"

#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/core/AtomicFile.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Paths.h"

namespace share {

namespace fs = std::filesystem;

namespace {

// The signature and a whole IHDR chunk header.
bool IsPng(std::string_view bytes) {
    // 33 bytes are the 8 of the signature plus the 25 of an IHDR chunk: 4 length, 4 type, 13 data,
    // 4 checksum. The second literal needs its explicit length, since it starts with zero bytes
    // and would otherwise be taken as empty.
    return bytes.size() >= 33 && bytes.starts_with("\x89PNG\r\n\x1a\n") &&
           bytes.substr(8, 8) == std::string_view("\0\0\0\x0dIHDR", 8);
}

PhotoLibrary::Error MakeError(int code, bool withReason, const fs::path& source,
                              const fs::path& target) {
    PhotoLibrary::Error e;
    e.code = code;
    if (withReason) e.failureReason = std::strerror(code);
    e.info = {{"source", source.string()}, {"target", target.string()}};
    return e;
}

std::pair<bool, std::optional<PhotoLibrary::Error>> Copy(const fs::path& source) {
    std::error_code ec;
    auto bytes = core::AtomicFile::Read(source, &ec);
    if (!bytes) return {false, MakeError(ec ? ec.value() : EIO, true, source, {})};
    if (!IsPng(*bytes)) return {false, MakeError(EINVAL, false, source, {})};
    auto folder = core::Paths::UserPictures(&ec);
    if (!folder) return {false, MakeError(ec ? ec.value() : ENOENT, true, source, {})};
    const fs::path target = *folder / source.filename();
    auto written =
        core::AtomicFile::WriteNextFree(target, *bytes, &ec, core::AtomicFile::NewFile::kUser);
    // The target reported is the name asked for, without a number added for a taken one.
    if (!written) return {false, MakeError(ec ? ec.value() : EIO, true, source, target)};
    return {true, std::nullopt};
}

}  // namespace

void PhotoLibrary::RequestAuthorization(AccessLevel,
                                        std::function<void(AuthorizationStatus)> callback) {
    auto folder = core::Paths::UserPictures();
    // Adding an entry to a folder takes both write and search permission on it.
    const bool writable = folder && ::access(folder->c_str(), W_OK | X_OK) == 0;
    const auto status = writable ? AuthorizationStatus::kAuthorized : AuthorizationStatus::kDenied;
    core::MainQueue::Main().Async([callback = std::move(callback), status] {
        if (callback) callback(status);
    });
}

void PhotoLibrary::PerformChanges(CreationRequest request,
                                  std::function<void(bool, std::optional<Error>)> completion) {
    auto token = core::MainQueue::Main().BeginBackgroundWork();
    std::thread([file = std::move(request.file), completion = std::move(completion),
                 token]() mutable {
        auto outcome = Copy(file);
        core::MainQueue::Main().Async([completion = std::move(completion), outcome] {
            if (completion) completion(outcome.first, outcome.second);
        });
        token.reset();
    }).detach();
}

std::optional<fs::path> PhotoLibrary::SettingsLocation() {
    auto location = core::Paths::UserPicturesLocation();
    if (!location) return std::nullopt;
    std::error_code ec;
    for (fs::path p = *location; !p.empty(); p = p.parent_path()) {
        if (fs::is_directory(p, ec)) return p;
        // The root is its own parent, so without this the walk could go on for ever. With
        // /home/u/Pictures missing it ends sooner, at /home/u.
        if (p == p.parent_path()) break;
    }
    return std::nullopt;
}

}  // namespace share
