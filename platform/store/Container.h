#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/Checkpointer.h"
#include "platform/store/Context.h"
#include "platform/store/Model.h"

typedef struct sqlite3 sqlite3;

namespace store {

// The store's file and its model. Journal: write-ahead log, or the rollback journal where the
// log cannot be used; synchronous FULL, so a save that returned is on disk; a second process
// waits up to 2 s for a write lock; a new file's pages are 16 KB. The log is copied into the
// file on a thread of its own (Checkpointer), by the save itself when that cannot keep up.
//
// Opening keeps aside, untouched (with its -wal and -journal files under the same stamp; the
// -shm index is deleted), with one warning: a path holding neither a regular file nor a folder (a
// FIFO, a device), a corrupt file, another program's file (none of the model's tables), one whose
// tables lack a column of the model and one of the model's version that lacks one of its tables.
// A fresh file then takes its place, and every row of the model's tables that can still be read
// from the kept file is copied into it. A log or journal beside the file that is no regular file
// is kept aside alone (it holds nothing; SQLite would wait on it or fail). A file is created
// readable by its owner only. An older file is upgraded by the model's steps in one transaction,
// which also makes a table or index that is absent (an index is made in any file of this
// program). A newer file opens as it is when every table and column of the model is there, and
// is kept aside when not. What is no damage is never kept aside: a folder in the file's place,
// or the file, its log, journal or folder that this user may not read or write (a read-only file
// or file system included), fails the open with the reason, everything left as it was.
class Container {
  public:
    static std::unique_ptr<Container> Open(Model model, const std::filesystem::path& path,
                                           std::string* error = nullptr);
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    Context& ViewContext() { return *context_; }
    // A context of its own over a connection of its own to the same file, for the thread that
    // calls this (a save off the main thread); null with `error` when it cannot be opened. It
    // must go before the container.
    std::unique_ptr<Context> OpenContext(std::string* error = nullptr);
    const Model& GetModel() const { return model_; }
    const std::filesystem::path& Path() const { return path_; }
    // "wal" or "delete".
    const std::string& JournalMode() const { return journal_; }
    // The file's schema version (never lowered when a newer build wrote it).
    int FileVersion() const { return fileVersion_; }

    // A file found at the path that this open kept aside, and what was recovered from it.
    struct KeptFile {
        std::filesystem::path file;  // where it is now
        std::string reason;
        std::map<std::string, int64_t> rows;  // rows of each entity the fresh store holds
        // Of those rows, how many hold a value of each optional attribute (entity, then
        // attribute), and how many hold a value of every one.
        std::map<std::string, std::map<std::string, int64_t>> holding;
        std::map<std::string, int64_t> whole;
    };
    const std::optional<KeptFile>& Kept() const { return kept_; }
    // A log or journal beside the file that was no regular file, kept aside where it is now:
    // the store itself opened as it was.
    const std::vector<std::filesystem::path>& KeptCompanions() const { return keptCompanions_; }

  private:
    Container(Model model, std::filesystem::path path)
        : model_(std::move(model)), path_(std::move(path)) {}

    Model model_;
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    // Write transactions open on the contexts of OpenContext (rollback journal only).
    std::shared_ptr<std::atomic<int>> writes_;
    std::unique_ptr<Context> context_;
    std::unique_ptr<Checkpointer> checkpointer_;
    std::string journal_;
    int fileVersion_ = 0;
    std::optional<KeptFile> kept_;
    std::vector<std::filesystem::path> keptCompanions_;
};

}  // namespace store
