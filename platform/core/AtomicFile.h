#pragma once

// Usage:
//   if (!core::AtomicFile::Write(dir / "calc_state", json)) ...;  // old file intact on failure
//   auto bytes = core::AtomicFile::Read(dir / "calc_state");       // nullopt: missing/unreadable
//   core::AtomicFile::WriteNew(dir / "Tape.txt", text);  // fails with file_exists, never replaces
//   auto written = core::AtomicFile::WriteNextFree(dir / "Tape.txt", text);  // "Tape (2).txt" …
//   core::AtomicFile::KeepAside(path);   // a file that failed to load, moved out of the way
//   core::AtomicFile::Stream out(dir / "calc_state");  // Write in pieces:
//   out.Append(piece); …; if (!out.Commit()) … out.Error();  // not committed: old file kept
// Tests make a step fail with: core::AtomicFile::ScopedFailure
// fail(core::AtomicFile::Step::kRename);

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

struct stat;

namespace core {

class AtomicFile {
  public:
    enum class Step { kNone, kCreateTemp, kWrite, kSync, kRename };
    // The permission bits of a file where there was none: owner read/write only (the program's
    // own data), or those of any file the user makes, 0666 less the umask (files the user
    // exports and shares).
    enum class NewFile { kPrivate, kUser };

    // Writes to a temporary file in the same folder, flushes it to disk, renames it over `path`
    // and flushes the folder. A reader sees the old or the new content, never a mix. On failure
    // the old file is untouched and the temporary file removed. A new file gets the old file's
    // permission bits, or those `newFile` names when there was none. Temporaries of `path` that
    // writers killed mid-write left behind (".<name>.tmp-<process id>-XXXXXX" of a process that
    // no longer exists) are removed first.
    static bool Write(const std::filesystem::path& path, std::string_view bytes,
                      std::error_code* error = nullptr, NewFile newFile = NewFile::kPrivate);

    // As Write, without waiting for the disk (no flush of the file or the folder): a reader
    // still sees the old or the new content whole, but a power loss may keep the old one. For
    // data that is written again all the time and can be rebuilt.
    static bool WriteUnflushed(const std::filesystem::path& path, std::string_view bytes,
                               std::error_code* error = nullptr);

    // As Write, but never replaces: when `path` exists (or appears meanwhile) nothing is written
    // and `error` is std::errc::file_exists.
    static bool WriteNew(const std::filesystem::path& path, std::string_view bytes,
                         std::error_code* error = nullptr, NewFile newFile = NewFile::kPrivate);

    // The longest file name a folder takes, in bytes.
    static constexpr std::size_t kMaxNameBytes = 255;

    // As WriteNew, but a taken name gets " (2)", " (3)" … before its extension (the stem cut on
    // a character boundary so the name stays within kMaxNameBytes). The path written, or
    // nullopt with `error` set; no partial file is left behind.
    static std::optional<std::filesystem::path> WriteNextFree(const std::filesystem::path& path,
                                                              std::string_view bytes,
                                                              std::error_code* error = nullptr,
                                                              NewFile newFile = NewFile::kPrivate);

    // The most Read takes by default: far above any state file a person makes (a tape of a
    // million lines is about 100 MB), far below what a start can afford to hold.
    static constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

    // The bytes of a regular file of at most `maxBytes`. Opened without blocking: a FIFO, a
    // device or a folder in the file's place is never waited on nor read, it fails with
    // std::errc::invalid_argument; a larger file fails with std::errc::file_too_large; a missing
    // one with std::errc::no_such_file_or_directory. `info`, when given, receives the status of
    // the file opened (left as it is when none was).
    static std::optional<std::string> Read(const std::filesystem::path& path,
                                           std::error_code* error = nullptr,
                                           std::size_t maxBytes = kMaxReadBytes,
                                           struct stat* info = nullptr);

    // Renames `path` to "<name>.broken-<UTC date and time>" (with a counter when taken) in the
    // same folder and returns the new name; nullopt when there is nothing to move or it fails.
    // A move is recorded in KeptAside, for the alert at start.
    static std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path);

    // Write in pieces, for a text made while it is written: each appended piece is handed to the
    // disk at once (its writeback started), so the flush in Commit waits only for the last ones.
    // Until Commit succeeds nothing replaces `path`; a failed step or a Stream destroyed without
    // Commit removes the temporary file and leaves the old one untouched.
    class Stream {
      public:
        explicit Stream(const std::filesystem::path& path)
            : Stream(path, true, true, NewFile::kPrivate) {}
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        // False once any step failed (Error says why); later calls then do nothing.
        bool Append(std::string_view bytes);
        // Flushes the file, renames it over `path` and flushes the folder. Once only.
        bool Commit();
        std::error_code Error() const { return error_; }

      private:
        friend class AtomicFile;
        Stream(const std::filesystem::path& path, bool replace, bool flush, NewFile newFile);
        bool Fail(int err);

        std::filesystem::path path_;
        std::string tmp_;
        int fd_ = -1;
        bool replace_;
        bool flush_;
        bool done_ = false;
        long long written_ = 0;
        std::error_code error_;
    };

    // While alive, every Write and Stream in this process fails at `step` (as the system call
    // would).
    class ScopedFailure {
      public:
        explicit ScopedFailure(Step step);
        ~ScopedFailure();
        ScopedFailure(const ScopedFailure&) = delete;
        ScopedFailure& operator=(const ScopedFailure&) = delete;

      private:
        Step previous_;
    };

  private:
    static bool WriteFile(const std::filesystem::path& path, std::string_view bytes,
                          std::error_code* error, bool replace, bool flush, NewFile newFile);
};

}  // namespace core
