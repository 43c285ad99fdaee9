#pragma once

#include <filesystem>
#include <memory>
#include <string>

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
// Opening keeps a corrupt or foreign file aside (with its -wal and -journal files under the same
// stamp; the -shm index is deleted) with one warning, and starts a fresh one. An older file is
// upgraded by the model's steps in one transaction. A newer file opens as it is when every table
// and column of the model is there; else the open fails and the file is not touched.
class Container {
  public:
    static std::unique_ptr<Container> Open(Model model, const std::filesystem::path& path,
                                           std::string* error = nullptr);
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    Context& ViewContext() { return *context_; }
    const Model& GetModel() const { return model_; }
    const std::filesystem::path& Path() const { return path_; }
    // "wal" or "delete".
    const std::string& JournalMode() const { return journal_; }
    // The file's schema version (never lowered when a newer build wrote it).
    int FileVersion() const { return fileVersion_; }

  private:
    Container(Model model, std::filesystem::path path) : model_(std::move(model)), path_(std::move(path)) {}

    Model model_;
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Context> context_;
    std::unique_ptr<Checkpointer> checkpointer_;
    std::string journal_;
    int fileVersion_ = 0;
};

}  // namespace store
