/*
 * Maps rows of an SQLite database to objects in memory, holds their unsaved changes, and writes
 * them back in transactions. Reads pass through a registry of weak pointers keyed by entity and
 * row id, so a row that is already in memory comes back as the same object. Setting, inserting or
 * deleting puts the object on a strong pending list, which Save writes out and clears. A
 * transaction pairs a database transaction or savepoint with a snapshot of the objects, so that a
 * rollback returns both to the same point. A store error marks the open transactions as failed,
 * and committing one of them then rolls it back.
 */
#include "platform/store/Context.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <set>
#include <string_view>

#include "platform/store/ScopedFault.h"
#include "platform/store/Transaction.h"

namespace store {

namespace {

// One use of a prepared statement of the context: reset and unbound when done, so that no read
// stays open and no bound bytes outlive their value.
class Statement {
  public:
    // A null statement is accepted: it is what Prepare returns on failure, and callers test for it
    // through operator bool before binding.
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement() {
        if (!stmt_) return;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* Get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";  // names are checked identifiers
}

// Handles the integer and the absent value; a string gives false here, because BindValue needs the
// attribute's type to choose between text and blob.
bool Bind(sqlite3_stmt* s, int index, const Value& v) {
    if (std::holds_alternative<int32_t>(v))
        return sqlite3_bind_int(s, index, std::get<int32_t>(v)) == SQLITE_OK;
    if (std::holds_alternative<std::monostate>(v)) return sqlite3_bind_null(s, index) == SQLITE_OK;
    return false;
}

// Bytes are bound without a copy (SQLITE_STATIC): `v` outlives the statement's use, which
// unbinds them before its caller returns.
bool BindValue(sqlite3_stmt* s, int index, const Value& v, Attribute::Type type) {
    if (!std::holds_alternative<std::string>(v)) return Bind(s, index, v);
    const std::string& bytes = std::get<std::string>(v);
    if (type == Attribute::Type::kText) {
        return sqlite3_bind_text(s, index, bytes.data(), static_cast<int>(bytes.size()),
                                 SQLITE_STATIC) == SQLITE_OK;
    }
    // A null pointer would bind NULL: an empty blob is bound as a zero-length blob.
    if (bytes.empty()) return sqlite3_bind_zeroblob(s, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob(s, index, bytes.data(), static_cast<int>(bytes.size()),
                             SQLITE_STATIC) == SQLITE_OK;
}

// A column as the attribute's type. Text and blobs read as their bytes whichever of the two a
// hand-edited file stored, and a number stored there as its digits: only NULL is absent, so what
// another program put there is never taken for nothing and replaced. An integer attribute of
// another type reads as absent; one outside 32 bits is clamped.
Value ReadColumn(sqlite3_stmt* s, int column, Attribute::Type type) {
    // The type is asked for before any value is read, because a column read may convert the value
    // in place, after which SQLite leaves the reported type undefined.
    int t = sqlite3_column_type(s, column);
    if (t == SQLITE_NULL) return {};
    if (type == Attribute::Type::kInt32) {
        if (t != SQLITE_INTEGER) return {};
        // For example, a stored 3000000000 reads as 2147483647 rather than wrapping to a negative
        // number.
        return static_cast<int32_t>(
            std::clamp<sqlite3_int64>(sqlite3_column_int64(s, column), INT32_MIN, INT32_MAX));
    }
    const void* data = t == SQLITE_BLOB ? sqlite3_column_blob(s, column)
                                        : static_cast<const void*>(sqlite3_column_text(s, column));
    // The length is taken after the pointer: the text read may convert the value, and the byte
    // count must be that of the converted form.
    size_t n = static_cast<size_t>(sqlite3_column_bytes(s, column));
    // SQLite returns a null pointer for a zero-length blob; it becomes an empty string, which
    // stays distinct from the absent value returned for NULL.
    return data ? std::string(static_cast<const char*>(data), n) : std::string();
}

std::string DbError(sqlite3* db) {
    return sqlite3_errmsg(db);
}

}  // namespace

struct Transaction::State {
    // The objects as they were when the transaction began, plus weak references to those that
    // Insert makes while it is open. Restore needs both.
    Context::Snapshot snapshot;
    std::string savepoint;  // empty for the outermost
};

// ---- Object ----

size_t Object::Index(const std::string& attribute) const {
    auto i = entity_->IndexOf(attribute);
    assert(i && "unknown attribute");
    return i ? *i : 0;
}

// Reads an unloaded attribute from the store on first use. If that read fails, the attribute stays
// unloaded and the next call tries again. The reference points into the object's own values, so a
// later Set or refresh changes what it refers to.
const Value& Object::Get(const std::string& attribute) {
    size_t i = Index(attribute);
    if (!loaded_[i] && context_ && rowId_) context_->LoadAttribute(*this, i);
    return values_[i];
}

// Setting a loaded attribute to the value it already has is no change and leaves the object off
// the pending list. An attribute not loaded yet counts as changed whatever the value, since the
// stored one is not read for the comparison.
void Object::Set(const std::string& attribute, Value value) {
    size_t i = Index(attribute);
    if (loaded_[i] && values_[i] == value) return;
    values_[i] = std::move(value);
    loaded_[i] = true;
    changed_[i] = true;
    if (context_) {
        // The counter also goes up in Insert, Delete, Save, Forget, the refreshes and Restore, but
        // not when a read merely loads a value.
        ++context_->changes_;
        context_->Hold(*this);
    }
}

bool Object::IsLoaded(const std::string& attribute) const {
    return loaded_[Index(attribute)];
}

bool Object::IsChanged(const std::string& attribute) const {
    return changed_[Index(attribute)];
}

bool Object::HasChanges() const {
    return inserted_ || deleted_ ||
           std::find(changed_.begin(), changed_.end(), true) != changed_.end();
}

// ---- Context ----

Context::Context(sqlite3* db, const Model& model, bool owns,
                 std::shared_ptr<std::atomic<int>> writes)
    : db_(db),
      owns_(owns),
      model_(model),
      thread_(std::this_thread::get_id()),
      writes_(std::move(writes)) {
    // Two contexts can share the counter: the one that owns its connection raises it while
    // writing, and the one that does not own its connection consults it in Busy.
    if (writes_ && !owns_) sqlite3_busy_handler(db_, &Context::Busy, this);
}

// SQLite's busy callback: returning 0 gives up with a busy error, and any other value makes SQLite
// try the lock again. The count is the number of earlier calls for the same lock.
int Context::Busy(void* context, int count) {
    auto& self = *static_cast<Context*>(context);
    // Only the rollback journal makes a read wait for a write (its commit locks the whole file):
    // a read that can be made again later does not wait for a thread of this process.
    if (self.tries_ > 0 && *self.writes_ > 0) {
        // Records that the wait was cut short here, as opposed to having used up the whole
        // timeout.
        self.gaveUp_ = true;
        return 0;
    }
    // SQLite's own wait of sqlite3_busy_timeout(2000): steps growing to 100 ms, 2 s in all.
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    // Entry i is the sum of the delays before step i: 1 + 2 + 5 = 8 ms have passed when step 3
    // begins. A change to kDelays needs the matching change here.
    static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    static constexpr int kSteps = sizeof kDelays / sizeof kDelays[0], kTimeoutMs = 2000;
    int delay = kDelays[std::min(count, kSteps - 1)];
    // Past the table each step adds 100 ms: at count 12 the time already waited is 228 + 100 = 328
    // ms.
    int prior =
        count < kSteps ? kTotals[count] : kTotals[kSteps - 1] + delay * (count - (kSteps - 1));
    // The last wait is shortened to end at the limit. At count 28, 1928 ms have passed, so the
    // delay becomes 72 ms; at count 29 the remainder is negative and the handler gives up.
    if (prior + delay > kTimeoutMs) delay = kTimeoutMs - prior;
    if (delay <= 0) return 0;
    sqlite3_sleep(delay);
    return 1;
}

// Must be called in pairs, true then false, around a write transaction; a missed end would leave
// the counter raised and make the other context's reads give up early.
void Context::Writing(bool begins) {
    if (owns_ && writes_) *writes_ += begins ? 1 : -1;
}

// Objects may outlive the context, so their back pointers are cleared and their later Get and Set
// calls stay in memory. Newly inserted objects are not in the registry yet, which is why the
// pending list is walked as well. Statements are finalized before the connection closes.
Context::~Context() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    for (auto& [key, weak] : registered_) {
        if (auto o = weak.lock()) o->context_ = nullptr;
    }
    for (auto& o : pending_) o->context_ = nullptr;
    if (writes_ && !owns_) sqlite3_busy_timeout(db_, 2000);  // the handler's context goes
    if (owns_) sqlite3_close_v2(db_);
}

// Keeps one compiled statement per SQL text, owned by the context until its destructor. Two
// overlapping uses of the same text would share one cursor and its bindings, so a use must end
// before the next begins. A failed compile is not cached and returns null.
sqlite3_stmt* Context::Prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        assert(!sqlite3_stmt_busy(it->second) &&
               "a statement is reused only after its last use ended");
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

void Context::AssertMainThread() const {
    assert(std::this_thread::get_id() == thread_ && "the store's context is main-thread only");
}

size_t Context::RegisteredCount() const {
    size_t n = 0;
    // Entries whose object is gone stay in the map until a refresh of all objects drops them or a
    // new object takes the key, so they are left out of the count.
    for (auto& [key, weak] : registered_) n += !weak.expired();
    return n;
}

// The pending list holds a strong reference, so an object with unsaved changes survives even if
// its user lets go of it; the registry's weak pointer would not keep it. The flag prevents a
// second entry.
void Context::Hold(Object& object) {
    if (object.held_) return;
    object.held_ = true;
    pending_.push_back(object.shared_from_this());
}

// Builds an object with no values loaded and no row id. The caller decides what it is: Insert
// marks it as new, while Fetch and ObjectAt give it a row and register it.
std::shared_ptr<Object> Context::Make(const Entity& entity) {
    std::shared_ptr<Object> o = entity.make ? entity.make() : std::make_shared<Object>();
    o->entity_ = &entity;
    o->context_ = this;
    size_t n = entity.attributes.size();
    o->values_.assign(n, Value{});
    o->loaded_.assign(n, false);
    o->changed_.assign(n, false);
    return o;
}

bool Context::Exec(const char* sql, std::string* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    if (error) *error = msg ? msg : DbError(db_);
    // The message is allocated by SQLite and must go back through its own free function, which
    // accepts null.
    sqlite3_free(msg);
    return false;
}

// Marks the whole stack of open transactions, so that Commit refuses even when the caller ignored
// the error. The first error is kept, as later ones are often its consequences.
void Context::Failed(const std::string& text, std::string* error) {
    if (error) *error = text;
    for (Transaction* t : transactions_) {
        if (!t->failed_) {
            t->failed_ = true;
            t->error_ = text;
        }
    }
}

std::shared_ptr<Object> Context::Insert(const std::string& entity) {
    AssertMainThread();
    const Entity* e = model_.Find(entity);
    if (!e) return nullptr;
    auto o = Make(*e);
    ++changes_;
    // A new object has no row to read from, so its absent values count as loaded and Get returns
    // them as they are.
    o->loaded_.assign(e->attributes.size(), true);
    o->inserted_ = true;
    Hold(*o);
    // Recorded in each open transaction, not just the innermost, because a rollback at any level
    // has to detach the object. The references do not keep it alive.
    for (Transaction* t : transactions_) t->state_->snapshot.created.push_back(o);
    return o;
}

// Marks a saved object for deletion; its row goes when Save runs. Null, an object of another
// context and one already marked are ignored.
void Context::Delete(const std::shared_ptr<Object>& object) {
    AssertMainThread();
    if (!object || object->context_ != this || object->deleted_) return;
    ++changes_;
    if (!object->rowId_) {
        // Never saved: it simply goes away.
        object->held_ = false;
        object->inserted_ = false;
        object->context_ = nullptr;
        pending_.erase(std::remove(pending_.begin(), pending_.end(), object), pending_.end());
        return;
    }
    object->deleted_ = true;
    Hold(*object);
}

bool Context::HasChanges() const {
    for (auto& o : pending_) {
        if (o->HasChanges()) return true;
    }
    return false;
}

// Writes the pending objects as one unit. Their flags, row ids and registry entries change only
// after the database has accepted the end of the transaction, so after a failure the changes are
// still pending and Save can be called again.
bool Context::Save(std::string* error) {
    AssertMainThread();
    ++changes_;
    std::vector<std::shared_ptr<Object>> work;
    for (auto& o : pending_) {
        if (o->HasChanges()) work.push_back(o);
    }
    if (work.empty()) {
        for (auto& o : pending_) o->held_ = false;
        pending_.clear();
        return true;
    }
    // Checked before anything is begun, so this failure leaves no transaction to undo.
    if (auto fault = ScopedFault::Check(ScopedFault::Kind::kSave)) {
        Failed(*fault, error);
        return false;
    }
    std::string why;
    const bool top = transactions_.empty();
    if (top) Writing(true);
    // Ends the count of a transaction of its own, however it ends.
    struct Done {
        Context& context;
        bool top;
        ~Done() {
            if (top) context.Writing(false);
        }
    } done{*this, top};
    // IMMEDIATE takes the write lock at the start, so a conflict with another writer shows up here
    // and not halfway through the writes. Inside an open Transaction a savepoint is used, because
    // SQLite does not nest BEGIN.
    const char* begin = top ? "BEGIN IMMEDIATE" : "SAVEPOINT store_save";
    if (!Exec(begin, &why)) {
        Failed(why, error);
        return false;
    }
    std::vector<std::pair<Object*, int64_t>> newRows;
    bool ok = true;
    for (auto& o : work) {
        ok = WriteObject(*o, newRows);
        if (!ok) break;
    }
    // Read before the rollback, whose own statements would replace the connection's last error.
    if (!ok) why = DbError(db_);
    if (ok) {
        const char* end = transactions_.empty() ? "COMMIT" : "RELEASE store_save";
        ok = Exec(end, &why);
    }
    if (!ok) {
        if (transactions_.empty()) {
            Exec("ROLLBACK", nullptr);
        } else {
            // ROLLBACK TO undoes the writes but leaves the savepoint on SQLite's stack; RELEASE
            // then removes it.
            Exec("ROLLBACK TO store_save", nullptr);
            Exec("RELEASE store_save", nullptr);
        }
        Failed(why, error);
        return false;
    }
    // Row ids come first, because the registry keys built below need them.
    for (auto& [o, row] : newRows) o->rowId_ = row;
    for (auto& o : work) {
        if (o->deleted_) {
            registered_.erase(Key{o->entity_, *o->rowId_});
            // The object may still be in use elsewhere; once detached it keeps its values but no
            // longer reads from or reports to the context.
            o->context_ = nullptr;
        } else if (o->inserted_) {
            registered_[Key{o->entity_, *o->rowId_}] = o;
        }
        o->inserted_ = false;
        o->changed_.assign(o->changed_.size(), false);
    }
    for (auto& o : pending_) o->held_ = false;
    pending_.clear();
    return true;
}

// Binds the values to ?1, ?2 and so on, and the row id, if given, to the number after the last
// one: with two values the row is ?3, with none it is ?1. The SQL text has to number its
// parameters to match. Statements that return rows count as failed.
bool Context::Run(const std::string& sql,
                  const std::vector<std::pair<const Value*, Attribute::Type>>& values,
                  std::optional<int64_t> row) {
    Statement st(Prepare(sql));
    if (!st) return false;
    int index = 1;
    for (auto& [v, type] : values) {
        if (!BindValue(st.Get(), index++, *v, type)) return false;
    }
    if (row && sqlite3_bind_int64(st.Get(), index, *row) != SQLITE_OK) return false;
    return sqlite3_step(st.Get()) == SQLITE_DONE;
}

// Writes one object and reports the first failure without undoing anything; Save rolls back. The
// object itself is left untouched, and the id of a new row goes into newRows until the transaction
// has ended well.
bool Context::WriteObject(Object& o, std::vector<std::pair<Object*, int64_t>>& newRows) {
    const Entity& e = *o.entity_;
    auto isBlob = [&](size_t i) { return e.attributes[i].type == Attribute::Type::kBlob; };
    if (o.deleted_) {
        if (!Run("DELETE FROM " + Quoted(e.name) + " WHERE id = ?1", {}, o.rowId_)) return false;
        // Each blob attribute has its own table, so its row is deleted separately; where none was
        // stored the statement succeeds without effect.
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            if (isBlob(i) &&
                !Run("DELETE FROM " + Quoted(BlobTable(e, i)) + " WHERE id = ?1", {}, o.rowId_)) {
                return false;
            }
        }
        return true;
    }
    std::optional<int64_t> row = o.rowId_;
    std::vector<std::pair<const Value*, Attribute::Type>> values;
    if (o.inserted_) {
        std::string names, marks;
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            if (isBlob(i)) continue;
            values.emplace_back(&o.values_[i], e.attributes[i].type);
            // The size of the list after the append serves as the parameter number: attributes a
            // and b give the names "a", "b" and the marks ?1, ?2.
            names += (values.size() > 1 ? ", " : "") + Quoted(e.attributes[i].name);
            marks += (values.size() > 1 ? ", ?" : "?") + std::to_string(values.size());
        }
        // SQL does not allow an empty column list, so an entity with nothing but blob attributes
        // gets a row of defaults.
        std::string sql = values.empty() ? "INSERT INTO " + Quoted(e.name) + " DEFAULT VALUES"
                                         : "INSERT INTO " + Quoted(e.name) + " (" + names +
                                               ") VALUES (" + marks + ")";
        if (!Run(sql, values, std::nullopt)) return false;
        // Taken at once: the blob inserts below go through the same connection and can replace the
        // last inserted row id.
        row = sqlite3_last_insert_rowid(db_);
        newRows.emplace_back(&o, *row);
    } else {
        std::string sets;
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            if (!o.changed_[i] || isBlob(i)) continue;
            values.emplace_back(&o.values_[i], e.attributes[i].type);
            // With a and c changed this gives "a" = ?1, "c" = ?2, and the row id follows as ?3.
            sets += (values.size() > 1 ? ", " : "") + Quoted(e.attributes[i].name) + " = ?" +
                    std::to_string(values.size());
        }
        // If nothing but blobs changed, the list is empty and the main row is not written at all.
        if (!values.empty() && !Run("UPDATE " + Quoted(e.name) + " SET " + sets + " WHERE id = ?" +
                                        std::to_string(values.size() + 1),
                                    values, row)) {
            return false;
        }
    }
    // Blobs live in a table of their own per attribute, so that changing a small attribute never
    // rewrites a large blob (SQLite rewrites a whole row when one of its columns changes).
    for (size_t i = 0; i < e.attributes.size(); ++i) {
        if (!isBlob(i) || !(o.inserted_ || o.changed_[i])) continue;
        if (IsAbsent(o.values_[i])) {
            // An absent blob is stored as a missing row; a new object has none yet, so there is
            // nothing to delete.
            if (o.inserted_) continue;
            if (!Run("DELETE FROM " + Quoted(BlobTable(e, i)) + " WHERE id = ?1", {}, row))
                return false;
        } else if (!Run("INSERT OR REPLACE INTO " + Quoted(BlobTable(e, i)) +
                            " (value, id) VALUES (?1, ?2)",
                        {{&o.values_[i], Attribute::Type::kBlob}}, row)) {
            return false;
        }
    }
    return true;
}

// Reads the value column through SQLite's incremental blob interface, which opens text and blob
// values but fails on numbers and NULL; ReadStored checks the type first. The error pointer must
// not be null.
std::optional<std::string> Context::ReadBlob(const std::string& table, int64_t row,
                                             std::string* error) {
    sqlite3_blob* handle = nullptr;
    int rc = sqlite3_blob_open(db_, "main", table.c_str(), "value", row, 0, &handle);
    std::string bytes;
    if (rc == SQLITE_OK) {
        bytes.assign(static_cast<size_t>(sqlite3_blob_bytes(handle)), '\0');
        rc = sqlite3_blob_read(handle, bytes.data(), static_cast<int>(bytes.size()), 0);
    }
    // The message is fetched before the close. Closing is needed on the failure path too and does
    // nothing for a null handle.
    if (rc != SQLITE_OK) *error = DbError(db_);
    sqlite3_blob_close(handle);
    if (rc != SQLITE_OK) return std::nullopt;
    return bytes;
}

// Needs an object with a row id. Fills in the value without marking it as changed; on failure the
// object keeps its state. No error text is passed back, though a store error still marks the open
// transactions as failed.
bool Context::LoadAttribute(Object& object, size_t index) {
    Value value;
    if (!ReadStored(*object.entity_, *object.rowId_, index, value, nullptr)) return false;
    object.values_[index] = std::move(value);
    object.loaded_[index] = true;
    return true;
}

// Reads one attribute from the database without touching any object. True with an empty value
// means the attribute is absent; false means the read failed or the main row does not exist.
bool Context::ReadStored(const Entity& e, int64_t row, size_t index, Value& out,
                         std::string* error) {
    std::string why;
    if (auto fault = ScopedFault::Check(ScopedFault::Kind::kFetch)) {
        Failed(*fault, error);
        return false;
    }
    bool blob = e.attributes[index].type == Attribute::Type::kBlob;
    // A blob's type is read first (its record header only); its bytes then go straight from
    // the store's pages into the value, without the whole-value buffer a column read makes. A
    // number stored in its place reads as its digits.
    Statement st(
        Prepare(blob ? "SELECT typeof(value), CASE WHEN typeof(value) IN ('integer', 'real') THEN "
                       "CAST(value AS TEXT) END FROM " +
                           Quoted(BlobTable(e, index)) + " WHERE id = ?1"
                     : "SELECT " + Quoted(e.attributes[index].name) + " FROM " + Quoted(e.name) +
                           " WHERE id = ?1"));
    if (!st || sqlite3_bind_int64(st.Get(), 1, row) != SQLITE_OK) {
        Failed(DbError(db_), error);
        return false;
    }
    int rc = sqlite3_step(st.Get());
    if (rc == SQLITE_ROW && blob) {
        auto type = reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0));
        std::string_view kind = type ? type : "";
        Value value;
        if (kind == "blob" || kind == "text") {
            auto bytes = ReadBlob(BlobTable(e, index), row, &why);
            if (!bytes) {
                Failed(why, error);
                return false;
            }
            value = std::move(*bytes);
        } else if (kind != "null") {
            // Column 1 holds the text form of a number, so a stored 42 reads as the two bytes
            // "42". For NULL neither branch runs and the value stays absent.
            value = ReadColumn(st.Get(), 1, Attribute::Type::kBlob);
        }
        out = std::move(value);
        return true;
    }
    if (rc == SQLITE_ROW) {
        out = ReadColumn(st.Get(), 0, e.attributes[index].type);
        return true;
    }
    if (rc != SQLITE_DONE) {
        Failed(DbError(db_), error);
        return false;
    }
    if (blob) {  // no row: absent
        out = Value{};
        return true;
    }
    // A missing row is reported to the caller alone and does not go through Failed, so open
    // transactions can still commit.
    if (error) *error = "no row " + std::to_string(row) + " in " + e.name;
    return false;
}

// Gives the value in the database even when the object holds a different unsaved one, and leaves
// the object as it is. No result means failure; a result holding the absent value means nothing is
// stored.
std::optional<Value> Context::StoredValue(const std::shared_ptr<Object>& object,
                                          const std::string& attribute, std::string* error) {
    AssertMainThread();
    if (!object || object->context_ != this || !object->rowId_) {
        if (error) *error = "not a saved object of this context";
        return std::nullopt;
    }
    Value value;
    if (!ReadStored(*object->entity_, *object->rowId_, object->Index(attribute), value, error))
        return std::nullopt;
    return value;
}

// Has three outcomes: true if the row exists, false if it is gone, and no result if the question
// could not be answered.
std::optional<bool> Context::IsStored(const std::shared_ptr<Object>& object, std::string* error) {
    AssertMainThread();
    if (!object || object->context_ != this || !object->rowId_) {
        if (error) *error = "not a saved object of this context";
        return std::nullopt;
    }
    if (auto fault = ScopedFault::Check(ScopedFault::Kind::kFetch)) {
        Failed(*fault, error);
        return std::nullopt;
    }
    Statement st(Prepare("SELECT 1 FROM " + Quoted(object->entity_->name) + " WHERE id = ?1"));
    if (!st || sqlite3_bind_int64(st.Get(), 1, *object->rowId_) != SQLITE_OK) {
        Failed(DbError(db_), error);
        return std::nullopt;
    }
    int rc = sqlite3_step(st.Get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Failed(DbError(db_), error);
        return std::nullopt;
    }
    return rc == SQLITE_ROW;
}

// Drops the object's unsaved changes and detaches it; its row in the database is not touched. A
// later fetch of that row makes a new object.
void Context::Forget(const std::shared_ptr<Object>& object) {
    AssertMainThread();
    if (!object || object->context_ != this) return;
    ++changes_;
    if (object->rowId_) {
        auto it = registered_.find(Key{object->entity_, *object->rowId_});
        // Erased only if the entry still refers to this object, so that another object registered
        // under the same key keeps its place.
        if (it != registered_.end() && it->second.lock() == object) registered_.erase(it);
    }
    pending_.erase(std::remove(pending_.begin(), pending_.end(), object), pending_.end());
    object->held_ = false;
    object->inserted_ = false;
    object->deleted_ = false;
    object->changed_.assign(object->changed_.size(), false);
    object->context_ = nullptr;
}

// Runs the query, turns rows into registered objects, then corrects the result for unsaved
// changes: rows that no longer match drop out and pending objects that now match are added. The
// limit and the blob reads come last.
std::optional<std::vector<std::shared_ptr<Object>>> Context::Fetch(const FetchRequest& request,
                                                                   std::string* error) {
    AssertMainThread();
    const Entity* e = model_.Find(request.entity);
    if (!e) {
        Failed("unknown entity " + request.entity, error);
        return std::nullopt;
    }
    const Predicate& pred = request.predicate;
    std::optional<size_t> predIndex;
    if (pred.kind != Predicate::Kind::kAll) {
        predIndex = e->IndexOf(pred.attribute);
        if (!predIndex) {
            Failed("unknown attribute " + pred.attribute, error);
            return std::nullopt;
        }
    }
    if (auto fault = ScopedFault::Check(ScopedFault::Kind::kFetch)) {
        Failed(*fault, error);
        return std::nullopt;
    }

    std::vector<size_t> columns;
    if (request.attributes) {
        for (const std::string& a : *request.attributes) {
            auto i = e->IndexOf(a);
            if (!i) {
                Failed("unknown attribute " + a, error);
                return std::nullopt;
            }
            columns.push_back(*i);
        }
    } else {
        for (size_t i = 0; i < e->attributes.size(); ++i) columns.push_back(i);
    }
    std::vector<size_t> read;
    for (size_t i : columns) {
        if (e->attributes[i].type != Attribute::Type::kBlob) read.push_back(i);
    }
    // The predicate is tested again in memory, so its column is read even if it was not requested;
    // in that case the value is used for the test but not stored in the object.
    if (predIndex && std::find(read.begin(), read.end(), *predIndex) == read.end()) {
        read.push_back(*predIndex);
    }

    std::string sql = "SELECT id";
    for (size_t i : read) sql += ", " + Quoted(e->attributes[i].name);
    sql += " FROM " + Quoted(e->name);
    // Equal and greater narrow the rows in SQL. Any other kind reads the whole table and relies on
    // the Matches test below.
    if (pred.kind == Predicate::Kind::kEqual) sql += " WHERE " + Quoted(pred.attribute) + " = ?1";
    if (pred.kind == Predicate::Kind::kGreater) sql += " WHERE " + Quoted(pred.attribute) + " > ?1";
    Statement st(Prepare(sql));
    if (!st) {
        Failed(DbError(db_), error);
        return std::nullopt;
    }
    if (pred.kind == Predicate::Kind::kEqual || pred.kind == Predicate::Kind::kGreater) {
        sqlite3_bind_int64(st.Get(), 1, pred.number);
    }

    std::vector<std::shared_ptr<Object>> found;
    std::set<Object*> seen;
    int rc;
    while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) {
        int64_t row = sqlite3_column_int64(st.Get(), 0);
        Key key{e, row};
        std::shared_ptr<Object> o;
        auto it = registered_.find(key);
        // An expired entry yields null here, and the object made below takes over its key.
        if (it != registered_.end()) o = it->second.lock();
        std::vector<Value> values(read.size());
        for (size_t k = 0; k < read.size(); ++k) {
            values[k] = ReadColumn(st.Get(), static_cast<int>(k + 1), e->attributes[read[k]].type);
        }
        if (!o) {
            o = Make(*e);
            o->rowId_ = row;
            registered_[key] = o;
        }
        for (size_t k = 0; k < read.size(); ++k) {
            size_t i = read[k];
            // A value already in memory stays even if the row has since changed; bringing it up to
            // date is the job of the refresh methods.
            if (o->changed_[i] || o->loaded_[i]) continue;  // unsaved values win
            if (std::find(columns.begin(), columns.end(), i) == columns.end()) continue;
            o->values_[i] = values[k];
            o->loaded_[i] = true;
        }
        if (o->deleted_) continue;
        // The query judged the stored value, but an unsaved one takes precedence. For "greater
        // than 5", a row storing 7 with an unsaved 3 is dropped here, while one storing 3 with an
        // unsaved 7 is added from the pending list further down.
        if (predIndex) {
            bool inMemory = o->changed_[*predIndex];
            const Value& v =
                inMemory ? o->values_[*predIndex]
                         : values[std::find(read.begin(), read.end(), *predIndex) - read.begin()];
            if (!pred.Matches(v)) continue;
        }
        seen.insert(o.get());
        found.push_back(o);
    }
    if (rc != SQLITE_DONE) {
        Failed(DbError(db_), error);
        return std::nullopt;
    }
    // Pending objects whose unsaved values match though their rows do not (or have none).
    for (auto& o : pending_) {
        if (o->entity_ != e || o->deleted_ || seen.count(o.get())) continue;
        // A saved object whose predicate attribute is unchanged was already judged by the query,
        // so only new objects and those with a changed predicate value go on.
        if (!o->inserted_ && !(predIndex && o->changed_[*predIndex])) continue;
        if (predIndex && !pred.Matches(o->values_[*predIndex])) continue;
        found.push_back(o);
    }
    // The limit cannot be part of the SQL, because unsaved changes can both remove and add
    // results. Pending objects come after the rows, so they are the first to be cut.
    if (request.limit && found.size() > *request.limit) found.resize(*request.limit);
    for (size_t i : columns) {
        if (e->attributes[i].type != Attribute::Type::kBlob) continue;
        for (auto& o : found) {
            // Blobs are read for the objects that survived the limit, skipping those already
            // loaded and those without a row.
            if (!o->loaded_[i] && o->rowId_ && !LoadAttribute(*o, i)) {
                if (error) *error = DbError(db_);
                return std::nullopt;
            }
        }
    }
    return found;
}

// Counts the stored values that are not NULL, straight from the database: unsaved changes do not
// show, and an absent blob has no row to count.
std::optional<int64_t> Context::Count(const std::string& entity, const std::string& attribute,
                                      std::string* error) {
    AssertMainThread();
    const Entity* e = model_.Find(entity);
    if (!e || !e->IndexOf(attribute)) {
        Failed("unknown entity or attribute " + entity + "." + attribute, error);
        return std::nullopt;
    }
    if (auto fault = ScopedFault::Check(ScopedFault::Kind::kCount)) {
        Failed(*fault, error);
        return std::nullopt;
    }
    size_t index = *e->IndexOf(attribute);
    Statement st(Prepare(e->attributes[index].type == Attribute::Type::kBlob
                             ? "SELECT count(value) FROM " + Quoted(BlobTable(*e, index))
                             : "SELECT count(" + Quoted(attribute) + ") FROM " + Quoted(entity)));
    if (!st || sqlite3_step(st.Get()) != SQLITE_ROW) {
        Failed(DbError(db_), error);
        return std::nullopt;
    }
    return sqlite3_column_int64(st.Get(), 0);
}

// Adds delta to the matching rows in one SQL statement, without loading objects. Unsaved values
// play no part in the match or the sum, and a NULL stays NULL. The case-insensitive prefix
// predicate is refused because it has no SQL form here.
bool Context::BatchAdd(const std::string& entity, const std::string& attribute, int64_t delta,
                       const Predicate& predicate, std::string* error) {
    AssertMainThread();
    const Entity* e = model_.Find(entity);
    bool known = e && e->IndexOf(attribute) &&
                 e->attributes[*e->IndexOf(attribute)].type == Attribute::Type::kInt32 &&
                 (predicate.kind == Predicate::Kind::kAll || e->IndexOf(predicate.attribute)) &&
                 predicate.kind != Predicate::Kind::kBeginsWithCaseInsensitive;
    if (!known) {
        Failed("unsupported batch update of " + entity + "." + attribute, error);
        RefreshAllObjects();
        return false;
    }
    bool ok = true;
    if (auto fault = ScopedFault::Check(ScopedFault::Kind::kBatchUpdate)) {
        Failed(*fault, error);
        ok = false;
    }
    if (ok) {
        std::string sql = "UPDATE " + Quoted(entity) + " SET " + Quoted(attribute) + " = " +
                          Quoted(attribute) + " + ?1";
        if (predicate.kind == Predicate::Kind::kEqual)
            sql += " WHERE " + Quoted(predicate.attribute) + " = ?2";
        if (predicate.kind == Predicate::Kind::kGreater)
            sql += " WHERE " + Quoted(predicate.attribute) + " > ?2";
        Statement st(Prepare(sql));
        ok = st && sqlite3_bind_int64(st.Get(), 1, delta) == SQLITE_OK;
        if (ok && predicate.kind != Predicate::Kind::kAll) {
            ok = sqlite3_bind_int64(st.Get(), 2, predicate.number) == SQLITE_OK;
        }
        ok = ok && sqlite3_step(st.Get()) == SQLITE_DONE;
        if (!ok) Failed(DbError(db_), error);
    }
    // Loaded objects still show the old numbers, so they are read again. A value changed but not
    // saved survives this, and the next Save writes it over the sum.
    RefreshAllObjects();
    return ok;
}

bool Context::Renumber(const std::string& entity, const std::string& attribute,
                       std::string* error) {
    AssertMainThread();
    const Entity* e = model_.Find(entity);
    if (!e || !e->IndexOf(attribute) ||
        e->attributes[*e->IndexOf(attribute)].type != Attribute::Type::kInt32) {
        Failed("unsupported renumbering of " + entity + "." + attribute, error);
        return false;
    }
    // Stored values of any type take SQLite's order: integers, then text, then blobs.
    const std::string t = Quoted(entity), a = Quoted(attribute);
    // Numbers the rows from 0 in the attribute's order, with the id deciding ties: 3, 3, 8 at ids
    // 1, 2, 3 become 0, 1, 2. IS NOT also compares correctly with NULL, and it skips rows that
    // already have their number.
    Statement st(Prepare("UPDATE " + t + " SET " + a +
                         " = r.n FROM (SELECT id, row_number() OVER (ORDER BY " + a +
                         ", id) - 1 AS n FROM " + t + ") AS r WHERE " + t + ".id = r.id AND " + t +
                         "." + a + " IS NOT r.n"));
    bool ok = st && sqlite3_step(st.Get()) == SQLITE_DONE;
    if (!ok) Failed(DbError(db_), error);
    RefreshAllObjects();
    return ok;
}

// Walks the registry, so inserted objects that were never saved are not affected, and drops the
// entries of objects that no longer exist.
void Context::RefreshAllObjects() {
    AssertMainThread();
    ++changes_;
    for (auto it = registered_.begin(); it != registered_.end();) {
        auto o = it->second.lock();
        if (!o) {
            it = registered_.erase(it);
            continue;
        }
        ++it;
        RefreshObject(*o);
    }
}

void Context::Refresh(const std::shared_ptr<Object>& object) {
    AssertMainThread();
    if (!object || object->context_ != this || !object->rowId_) return;
    ++changes_;
    RefreshObject(*object);
}

// Unsaved values and attributes never loaded are left alone. Loaded blobs are just dropped and
// come back with the next Get, which saves reading large values nobody asks for; the other
// attributes are read again at once.
void Context::RefreshObject(Object& o) {
    const Entity& e = *o.entity_;
    std::vector<size_t> reread;
    for (size_t i = 0; i < e.attributes.size(); ++i) {
        if (o.changed_[i] || !o.loaded_[i]) continue;
        if (e.attributes[i].type == Attribute::Type::kBlob) {
            o.loaded_[i] = false;
            o.values_[i] = Value{};
        } else {
            reread.push_back(i);
        }
    }
    for (size_t i : reread) {
        // Cleared first, so that after a failed read the attribute counts as unloaded and Get
        // tries again.
        o.loaded_[i] = false;
        LoadAttribute(o, i);
    }
}

// Returns the object already in memory without a query. Otherwise it checks that the row exists
// and makes an object whose attributes load on first use. Null with no error set means there is no
// such row.
std::shared_ptr<Object> Context::ObjectAt(const std::string& entity, int64_t row,
                                          std::string* error) {
    AssertMainThread();
    const Entity* e = model_.Find(entity);
    if (!e) {
        Failed("unknown entity " + entity, error);
        return nullptr;
    }
    Key key{e, row};
    auto it = registered_.find(key);
    if (it != registered_.end()) {
        if (auto o = it->second.lock()) return o;
    }
    if (auto fault = ScopedFault::Check(ScopedFault::Kind::kFetch)) {
        Failed(*fault, error);
        return nullptr;
    }
    Statement st(Prepare("SELECT 1 FROM " + Quoted(e->name) + " WHERE id = ?1"));
    if (!st || sqlite3_bind_int64(st.Get(), 1, row) != SQLITE_OK) {
        Failed(DbError(db_), error);
        return nullptr;
    }
    int rc = sqlite3_step(st.Get());
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) Failed(DbError(db_), error);
        return nullptr;
    }
    auto o = Make(*e);
    o->rowId_ = row;
    registered_[key] = o;
    return o;
}

// Copies the full state of the registered and pending objects. The snapshot holds strong
// references, so these objects stay alive as long as the transaction that owns it.
Context::Snapshot Context::TakeSnapshot() const {
    Snapshot s;
    std::set<Object*> seen;
    auto add = [&](const std::shared_ptr<Object>& o) {
        // A changed saved object is both registered and pending; it is recorded once.
        if (!o || !seen.insert(o.get()).second) return;
        s.objects.push_back({o, o->rowId_, o->values_, o->loaded_, o->changed_, o->inserted_,
                             o->deleted_, o->held_});
    };
    for (auto& [key, weak] : registered_) add(weak.lock());
    for (auto& o : pending_) add(o);
    s.registered = registered_;
    s.pending = pending_;
    return s;
}

// Puts the objects back as they were in the snapshot. Those detached since then, for instance by a
// saved deletion, are attached again.
void Context::Restore(Snapshot& s) {
    ++changes_;
    std::set<Object*> known;
    for (ObjectState& st : s.objects) {
        Object& o = *st.object;
        known.insert(&o);
        o.rowId_ = st.rowId;
        o.values_ = st.values;
        o.loaded_ = st.loaded;
        o.changed_ = st.changed;
        o.inserted_ = st.inserted;
        o.deleted_ = st.deleted;
        o.held_ = st.held;
        o.context_ = this;
    }
    for (auto& weak : s.created) {
        auto o = weak.lock();
        if (!o || known.count(o.get())) continue;
        o->context_ = nullptr;
        // Its row disappeared with the rollback, so the id must not be used again.
        o->rowId_.reset();
        o->held_ = false;
    }
    registered_ = s.registered;
    pending_ = s.pending;
}

// ---- Transaction ----

Transaction::Transaction(Context& context) : context_(context), state_(new State) {
    context_.AssertMainThread();
    // Taken before the database transaction begins, so that objects and rows are captured at the
    // same starting point.
    state_->snapshot = context_.TakeSnapshot();
    std::string why;
    if (context_.transactions_.empty()) {
        context_.Writing(true);
        open_ = context_.Exec("BEGIN IMMEDIATE", &why);
        // Taken back here because Commit and Rollback return early for a transaction that never
        // opened.
        if (!open_) context_.Writing(false);
    } else {
        // The running number keeps nested savepoints apart; RELEASE and ROLLBACK TO find theirs by
        // name.
        state_->savepoint = "store_tx" + std::to_string(++context_.savepoints_);
        open_ = context_.Exec(("SAVEPOINT " + state_->savepoint).c_str(), &why);
    }
    if (!open_) {
        failed_ = true;
        error_ = why;
        // Reaches the enclosing transactions; this one is not on the stack yet and was marked by
        // hand above.
        context_.Failed(why, nullptr);
    }
    context_.transactions_.push_back(this);
}

// A transaction left open is rolled back, so leaving a scope early discards its work. The state
// goes last, as Rollback still needs the snapshot.
Transaction::~Transaction() {
    if (open_) Rollback();
    auto& stack = context_.transactions_;
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    delete state_;
}

// Returns true only if the end of the transaction was accepted. If any step in between was
// reported through Failed, it rolls back instead, even though the caller may have carried on.
bool Transaction::Commit() {
    if (!open_) return false;
    if (failed_) {
        Rollback();
        return false;
    }
    std::string why;
    bool ok = state_->savepoint.empty()
                  ? context_.Exec("COMMIT", &why)
                  : context_.Exec(("RELEASE " + state_->savepoint).c_str(), &why);
    if (!ok) {
        failed_ = true;
        error_ = why;
        Rollback();
        return false;
    }
    // Keeps the destructor from rolling back what was just committed.
    open_ = false;
    if (state_->savepoint.empty()) context_.Writing(false);
    // Objects made inside belong to the enclosing transaction now.
    auto& stack = context_.transactions_;
    auto self = std::find(stack.begin(), stack.end(), this);
    if (self != stack.begin() && self != stack.end()) {
        auto& outer = (*(self - 1))->state_->snapshot.created;
        outer.insert(outer.end(), state_->snapshot.created.begin(), state_->snapshot.created.end());
    }
    return true;
}

// Calls after the first do nothing. The database is undone first, then the objects are set back to
// the snapshot, so that memory and rows agree again.
void Transaction::Rollback() {
    if (!open_) return;
    open_ = false;
    if (state_->savepoint.empty()) {
        context_.Exec("ROLLBACK", nullptr);
        context_.Writing(false);
    } else {
        context_.Exec(("ROLLBACK TO " + state_->savepoint).c_str(), nullptr);
        context_.Exec(("RELEASE " + state_->savepoint).c_str(), nullptr);
    }
    context_.Restore(state_->snapshot);
}

}  // namespace store
