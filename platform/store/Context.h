#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/store/FetchRequest.h"
#include "platform/store/Model.h"
#include "platform/store/Object.h"

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

namespace store {

class Transaction;

// The main context: the objects of the store in memory, and what is saved of them. Main thread
// only. Every value travels as a bound parameter; only the model's checked names reach SQL.
class Context {
  public:
    // A context over `db`, for the thread that makes it; `owns`: it closes the connection when
    // it goes. `writes` counts the write transactions open on the store's connections of this
    // process that a thread owns: such a context adds its own, and the main one (not owning)
    // reads it for its reads that are tried again later (TryRead).
    Context(sqlite3* db, const Model& model, bool owns = false,
            std::shared_ptr<std::atomic<int>> writes = nullptr);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // A new object of the entity, pending until saved; null for an unknown entity.
    std::shared_ptr<Object> Insert(const std::string& entity);
    void Delete(const std::shared_ptr<Object>& object);
    // One transaction writing exactly the pending inserts, changed attributes and deletes. On
    // failure it rolls back, every change stays pending and `error` says why. Nothing pending:
    // succeeds and writes nothing.
    bool Save(std::string* error = nullptr);
    bool HasChanges() const;

    // The matching objects (the registered ones where they exist, their unsaved values winning;
    // pending inserts included, pending deletes left out); nullopt on failure.
    std::optional<std::vector<std::shared_ptr<Object>>> Fetch(const FetchRequest& request,
                                                              std::string* error = nullptr);
    // Saved rows whose attribute is not null (unsaved changes do not count).
    std::optional<int64_t> Count(const std::string& entity, const std::string& attribute,
                                 std::string* error = nullptr);
    // attribute = attribute + delta for every row the predicate (equal or greater) reaches, in
    // the store, objects untouched; then every registered object is refreshed.
    bool BatchAdd(const std::string& entity, const std::string& attribute, int64_t delta,
                  const Predicate& predicate, std::string* error = nullptr);
    // Sets the attribute to 0 … n − 1 in the order of its stored values, then of row ids, in one
    // statement; rows already in place are not written. Then every registered object is
    // refreshed.
    bool Renumber(const std::string& entity, const std::string& attribute,
                  std::string* error = nullptr);
    // The attribute of a saved object as the store holds it now, whatever this context has
    // loaded or changed of it (another program on the same file may have written since).
    std::optional<Value> StoredValue(const std::shared_ptr<Object>& object,
                                     const std::string& attribute, std::string* error = nullptr);
    // Whether a saved object's row is still in the store (another program on the same file may
    // have deleted it); nullopt when that cannot be read.
    std::optional<bool> IsStored(const std::shared_ptr<Object>& object,
                                 std::string* error = nullptr);
    // The object leaves the context with its pending changes dropped: its row is gone from the
    // store, and a later row of the same id is another object's.
    void Forget(const std::shared_ptr<Object>& object);
    bool InTransaction() const { return !transactions_.empty(); }
    // Every registered object re-reads the attributes it has no pending change of; a loaded
    // blob is dropped and read again on next access.
    void RefreshAllObjects();
    // The same for one object (another connection wrote its row).
    void Refresh(const std::shared_ptr<Object>& object);
    // The object of a stored row: the registered one, or a new one that reads its attributes on
    // first access; null when the store holds no such row (or it cannot be read).
    std::shared_ptr<Object> ObjectAt(const std::string& entity, int64_t row,
                                     std::string* error = nullptr);

    // Moves with every insert, delete, attribute change, save, batch update, refresh and
    // rollback: an answer computed from the context holds while it stays the same.
    uint64_t ChangeCount() const { return changes_; }

    const Model& GetModel() const { return model_; }
    // Objects alive in memory (for tests of the identity map).
    size_t RegisteredCount() const;

  private:
    friend class Object;
    friend class Transaction;
    friend class TryRead;

    struct Key {
        const Entity* entity;
        int64_t row;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    struct ObjectState {
        std::shared_ptr<Object> object;
        std::optional<int64_t> rowId;
        std::vector<Value> values;
        std::vector<bool> loaded, changed;
        bool inserted, deleted, held;
    };
    struct Snapshot {
        std::vector<ObjectState> objects;
        std::map<Key, std::weak_ptr<Object>> registered;
        std::vector<std::shared_ptr<Object>> pending;
        std::vector<std::weak_ptr<Object>> created;
    };

    void AssertMainThread() const;
    void Hold(Object& object);
    std::shared_ptr<Object> Make(const Entity& entity);
    bool LoadAttribute(Object& object, size_t index);
    // Row `row`'s attribute `index` as stored; a blob without a row reads as absent.
    bool ReadStored(const Entity& e, int64_t row, size_t index, Value& out, std::string* error);
    // The bytes of row `row`'s value in a blob table, read through SQLite's blob handle.
    std::optional<std::string> ReadBlob(const std::string& table, int64_t row, std::string* error);
    bool WriteObject(Object& object, std::vector<std::pair<Object*, int64_t>>& newRows);
    bool Run(const std::string& sql,
             const std::vector<std::pair<const Value*, Attribute::Type>>& values,
             std::optional<int64_t> row);
    bool Exec(const char* sql, std::string* error);
    // A write transaction of a thread's own context begins or ends.
    void Writing(bool begins);
    // SQLite's wait for a lock: up to 2 s, or none for a read tried again later that finds a
    // thread's own context writing.
    static int Busy(void* context, int count);
    // The prepared statement for `sql`, kept for the context's life: a list asks the same few
    // queries once per row it shows. Null when it does not prepare.
    sqlite3_stmt* Prepare(const std::string& sql);
    // A failure inside an open transaction marks it failed.
    void Failed(const std::string& text, std::string* error);
    Snapshot TakeSnapshot() const;
    void Restore(Snapshot& snapshot);

    // Re-reads what `object` has no pending change of, dropping a loaded blob.
    void RefreshObject(Object& object);

    sqlite3* db_;
    bool owns_ = false;
    const Model& model_;
    std::thread::id thread_;
    std::map<Key, std::weak_ptr<Object>> registered_;
    std::vector<std::shared_ptr<Object>> pending_;
    std::vector<Transaction*> transactions_;
    int savepoints_ = 0;
    uint64_t changes_ = 0;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::shared_ptr<std::atomic<int>> writes_;
    int tries_ = 0;        // TryRead scopes open
    bool gaveUp_ = false;  // a read in them gave up on a lock
};

}  // namespace store
