#include "platform/store/Container.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <set>
#include <system_error>

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/store/Checkpointer.h"
#include "platform/store/ScopedFault.h"

namespace store {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

fs::path Companion(const fs::path& path, const char* suffix) {
    return fs::path(path.string() + suffix);
}

bool Exec(sqlite3* db, const std::string& sql, std::string* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    if (error) *error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

void Close(sqlite3*& db) {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

// The first column of the first row of a query, as text; nullopt on failure.
std::optional<std::string> QueryText(sqlite3* db, const std::string& sql, std::string* error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        if (error) *error = sqlite3_errmsg(db);
        return std::nullopt;
    }
    std::optional<std::string> out;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
    } else if (rc == SQLITE_DONE) {
        out = "";
    } else if (error) {
        *error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return out;
}

// Up to `n` bytes from the start of a regular file, opened without blocking (a FIFO put in a
// file's place would otherwise hang the open); nullopt for anything else or a failed read.
std::optional<std::string> Head(const fs::path& path, size_t n) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string bytes(n, '\0');
        size_t got = 0;
        while (got < n) {
            ssize_t r = ::read(fd, bytes.data() + got, n - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        bytes.resize(got);
        out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

// A write-ahead log that SQLite would not recognise belongs to some other file: replaying or
// discarding it silently could lose what it holds, so it is kept aside with the database.
bool ForeignLog(const fs::path& wal) {
    std::error_code ec;
    if (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0) return false;
    auto head = Head(wal, 8);
    if (!head) return false;  // cannot be opened: Unusable tells why
    if (head->size() < 8) return true;
    auto h = reinterpret_cast<const unsigned char*>(head->data());
    uint32_t magic = (h[0] << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
    uint32_t version = (h[4] << 24) | (h[5] << 16) | (h[6] << 8) | h[7];
    return (magic != 0x377f0682 && magic != 0x377f0683) || version != 3007000;
}

// A file that does not even start like a database is foreign: it is kept aside before SQLite
// opens it, since opening would already act on a journal beside it. One that cannot be opened
// is not judged here (Unusable tells why).
bool ForeignFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec) || fs::file_size(path, ec) == 0) return false;
    auto head = Head(path, 16);
    return head && *head != std::string_view("SQLite format 3\0", 16);
}

// Columns of each table, read from the file.
std::optional<std::set<std::string>> Columns(sqlite3* db, const std::string& table) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + Quoted(table) + ")").c_str(), -1, &st,
                           nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    std::set<std::string> cols;
    while (sqlite3_step(st) == SQLITE_ROW) {
        cols.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    return cols;
}

std::string TypeName(Attribute::Type t) {
    switch (t) {
        case Attribute::Type::kText:
            return "TEXT";
        case Attribute::Type::kBlob:
            return "BLOB";
        case Attribute::Type::kInt32:
            return "INTEGER";
    }
    return "";
}

std::string CreateTable(const Entity& e) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + Quoted(e.name) + " (id INTEGER PRIMARY KEY" +
                      (e.keepsIds ? " AUTOINCREMENT" : "");
    for (const Attribute& a : e.attributes) {
        if (a.type == Attribute::Type::kBlob) continue;
        sql += ", " + Quoted(a.name) + " " + TypeName(a.type) + (a.optional ? "" : " NOT NULL");
    }
    return sql + ");\n";
}

std::string CreateBlobTable(const Entity& e, size_t attribute) {
    return "CREATE TABLE IF NOT EXISTS " + Quoted(BlobTable(e, attribute)) +
           " (id INTEGER PRIMARY KEY, value BLOB);\n";
}

std::string IndexName(const Entity& e, const Attribute& a) {
    return "index_" + e.name + "_" + a.name;
}

std::string CreateIndex(const Entity& e, const Attribute& a) {
    return "CREATE INDEX IF NOT EXISTS " + Quoted(IndexName(e, a)) + " ON " + Quoted(e.name) +
           " (" + Quoted(a.name) + ");\n";
}

// The names of the file's own tables and indexes; nullopt when its schema cannot be read.
std::optional<std::set<std::string>> SchemaNames(sqlite3* db, std::string* error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_schema WHERE type IN ('table', 'index') AND "
                           "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &st, nullptr) != SQLITE_OK) {
        if (error) *error = sqlite3_errmsg(db);
        return std::nullopt;
    }
    std::set<std::string> names;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    if (rc != SQLITE_DONE && error) *error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return std::nullopt;
    return names;
}

// How the file's schema fits the model. An empty file is made, and an older one gets the tables
// later versions added; a missing index is made, which loses nothing. A file of the model's
// version that lacks one of its tables lost it (its rows were in it, or refer to rows that were),
// a file holding none of the model's tables is another program's, and one whose tables lack a
// column of the model cannot be used: all are kept aside as they are. A newer file is only
// checked: it is never changed.
struct Fit {
    bool matches = false;
    std::string missing;  // statements making what is absent
    std::string why;      // when it does not match
};

Fit CheckSchema(sqlite3* db, const Model& m, int fileVersion, bool makesTables) {
    const bool newer = fileVersion > m.version;
    // An older file's columns are checked once the model's steps have run.
    const bool older = fileVersion > 0 && fileVersion < m.version;
    Fit fit;
    std::string why;
    auto names = SchemaNames(db, &why);
    if (!names) {
        fit.why = "its schema cannot be read: " + why;
        return fit;
    }
    bool ours = false;
    for (const Entity& e : m.entities) {
        ours = ours || names->count(e.name);
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            if (e.attributes[i].type == Attribute::Type::kBlob)
                ours = ours || names->count(BlobTable(e, i));
        }
    }
    if (!names->empty() && !ours) {
        fit.why = "it holds none of the tables of " + m.name;
        return fit;
    }
    auto lacks = [&](const std::string& table, const std::string& column) {
        fit.why = column.empty() ? "table " + table + " is missing"
                                 : "table " + table + " lacks column " + column;
        return fit;
    };
    for (const Entity& e : m.entities) {
        if (!names->count(e.name)) {
            if (newer || !makesTables) return lacks(e.name, "");
            fit.missing += CreateTable(e);
        } else {
            auto cols = Columns(db, e.name);
            if (!cols || !cols->count("id")) return lacks(e.name, "id");
            for (const Attribute& a : e.attributes) {
                if (a.type != Attribute::Type::kBlob && !older && !cols->count(a.name))
                    return lacks(e.name, a.name);
            }
        }
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            if (e.attributes[i].type != Attribute::Type::kBlob) continue;
            const std::string table = BlobTable(e, i);
            if (!names->count(table)) {
                if (newer || !makesTables) return lacks(table, "");
                fit.missing += CreateBlobTable(e, i);
                continue;
            }
            auto cols = Columns(db, table);
            if (!cols || !cols->count("id")) return lacks(table, "id");
            if (!cols->count("value")) return lacks(table, "value");
        }
        for (const Attribute& a : e.attributes) {
            if (a.indexed && !newer && !names->count(IndexName(e, a)))
                fit.missing += CreateIndex(e, a);
        }
    }
    fit.matches = true;
    return fit;
}

// The ids of a table's rows that can be reached, in order. A scan that fails (a damaged page on
// its way) goes on past the last id read, twice as far each time until a seek succeeds, then
// back down to the lowest id from which one does: only the rows of damaged pages are skipped.
std::vector<int64_t> ReachableIds(sqlite3* db, const std::string& table) {
    std::vector<int64_t> ids;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT id FROM " + Quoted(table) + " WHERE id > ?1 ORDER BY id";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return ids;
    }
    auto seek = [st](int64_t after) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, after);
        return sqlite3_step(st);
    };
    auto reaches = [&](int64_t after) {
        int rc = seek(after);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    };
    int64_t after = INT64_MIN;
    for (;;) {
        int rc = seek(after);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            after = sqlite3_column_int64(st, 0);
            ids.push_back(after);
        }
        if (rc == SQLITE_DONE) break;
        int64_t bad = after, good = 0;
        bool found = false;
        for (int64_t jump = 1; !found && bad <= INT64_MAX - jump;
             jump = jump > INT64_MAX / 2 ? jump : jump * 2) {
            good = bad + jump;
            found = reaches(good);
            if (!found) bad = good;
        }
        if (!found) break;
        while (good - bad > 1) {
            int64_t mid = bad + (good - bad) / 2;
            (reaches(mid) ? good : bad) = mid;
        }
        after = good;
    }
    sqlite3_finalize(st);
    return ids;
}

// A required value a damaged file lost: the largest integer (such a row sorts last) or "".
void BindFiller(sqlite3_stmt* st, int index, Attribute::Type type) {
    if (type == Attribute::Type::kInt32) {
        sqlite3_bind_int64(st, index, INT32_MAX);
    } else {
        sqlite3_bind_text(st, index, "", 0, SQLITE_STATIC);
    }
}

struct Column {
    std::string name;
    Attribute::Type type;
    bool optional;
};

// Copies every row of `table` that can be read from `from` into the same table of `to`, with its
// id; a row that fails to read is skipped. Columns the old table lacks are absent, or filled
// when required.
void CopyRows(sqlite3* from, sqlite3* to, const std::string& table,
              const std::vector<Column>& columns) {
    auto present = Columns(from, table);
    if (!present || !present->count("id")) return;
    std::string select = "SELECT id", insert = "INSERT OR IGNORE INTO " + Quoted(table) + " (id",
                values = "?1";
    std::vector<int>
        source;  // per column: its place in the select, or 0 when the old table lacks it
    int n = 1;
    for (size_t i = 0; i < columns.size(); ++i) {
        bool has = present->count(columns[i].name) > 0;
        if (has) select += ", " + Quoted(columns[i].name);
        source.push_back(has ? n++ : 0);
        insert += ", " + Quoted(columns[i].name);
        values += ", ?" + std::to_string(i + 2);
    }
    select += " FROM " + Quoted(table) + " WHERE id = ?1";
    insert += ") VALUES (" + values + ")";
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    if (sqlite3_prepare_v2(from, select.c_str(), -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(to, insert.c_str(), -1, &write, nullptr) == SQLITE_OK) {
        for (int64_t id : ReachableIds(from, table)) {
            sqlite3_reset(read);
            sqlite3_bind_int64(read, 1, id);
            if (sqlite3_step(read) != SQLITE_ROW) continue;
            sqlite3_reset(write);
            sqlite3_clear_bindings(write);
            sqlite3_bind_int64(write, 1, id);
            for (size_t i = 0; i < columns.size(); ++i) {
                bool value = source[i] && sqlite3_column_type(read, source[i]) != SQLITE_NULL;
                if (value) {
                    sqlite3_bind_value(write, static_cast<int>(i + 2),
                                       sqlite3_column_value(read, source[i]));
                } else if (!columns[i].optional) {
                    BindFiller(write, static_cast<int>(i + 2), columns[i].type);
                }
            }
            sqlite3_step(write);
        }
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
}

// Copies the readable rows of every table of the model; an object whose row was lost but whose
// blob was read gets a row again.
void CopyModel(sqlite3* from, sqlite3* to, const Model& m) {
    for (const Entity& e : m.entities) {
        std::vector<Column> columns;
        for (const Attribute& a : e.attributes) {
            if (a.type != Attribute::Type::kBlob) columns.push_back({a.name, a.type, a.optional});
        }
        CopyRows(from, to, e.name, columns);
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            if (e.attributes[i].type != Attribute::Type::kBlob) continue;
            const std::string table = BlobTable(e, i);
            CopyRows(from, to, table, {{"value", Attribute::Type::kBlob, true}});
            std::string names = "id", fillers = "id";
            for (const Column& c : columns) {
                if (c.optional) continue;
                names += ", " + Quoted(c.name);
                fillers +=
                    c.type == Attribute::Type::kInt32 ? ", " + std::to_string(INT32_MAX) : ", ''";
            }
            Exec(to,
                 "INSERT OR IGNORE INTO " + Quoted(e.name) + " (" + names + ") SELECT " + fillers +
                     " FROM " + Quoted(table) + " WHERE id NOT IN (SELECT id FROM " +
                     Quoted(e.name) + ")",
                 nullptr);
        }
    }
}

// What the store `db` holds of each entity: its rows, how many hold a value of each optional
// attribute, and how many hold one of every optional attribute.
void CountRecovered(sqlite3* db, const Model& m, Container::KeptFile& out) {
    for (const Entity& e : m.entities) {
        std::string sql = "SELECT count(*)", every;
        std::vector<std::string> names;
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            const Attribute& a = e.attributes[i];
            if (!a.optional) continue;
            std::string holds = a.type == Attribute::Type::kBlob
                                    ? "(id IN (SELECT id FROM " + Quoted(BlobTable(e, i)) +
                                          " WHERE value IS NOT NULL))"
                                    : "(" + Quoted(a.name) + " IS NOT NULL)";
            sql += ", total(" + holds + ")";
            every += (every.empty() ? "" : " AND ") + holds;
            names.push_back(a.name);
        }
        sql += ", total(" + (every.empty() ? std::string("1") : every) + ") FROM " + Quoted(e.name);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            out.rows[e.name] = sqlite3_column_int64(st, 0);
            for (size_t k = 0; k < names.size(); ++k) {
                out.holding[e.name][names[k]] = sqlite3_column_int64(st, static_cast<int>(k + 1));
            }
            out.whole[e.name] = sqlite3_column_int64(st, static_cast<int>(names.size() + 1));
        }
        sqlite3_finalize(st);
    }
}

// Copies what can still be read of the model's tables in the file kept at `kept` (opened read
// only, never changed) into the new store `to`, in one transaction; `out` then tells what the
// new store holds.
void Recover(const fs::path& kept, sqlite3* to, const Model& m, Container::KeptFile& out) {
    std::error_code ec;
    if (!fs::is_regular_file(kept, ec)) return;
    const fs::path wal = Companion(kept, "-wal");
    const bool hadLog = fs::exists(wal, ec);
    sqlite3* from = nullptr;
    // A schema entry that points past the end of a cut file would make the whole schema fail
    // to load: with writable_schema such an entry is only skipped.
    const bool open =
        sqlite3_open_v2(kept.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        Exec(from, "PRAGMA writable_schema = ON", nullptr) && Exec(to, "BEGIN IMMEDIATE", nullptr);
    if (open) CopyModel(from, to, m);
    Close(from);
    // The read-only connection makes an index and an empty log beside a file in log mode.
    fs::remove(Companion(kept, "-shm"), ec);
    if (!hadLog && fs::file_size(wal, ec) == 0) fs::remove(wal, ec);
    if (!open) return;
    if (!Exec(to, "COMMIT", nullptr)) {
        Exec(to, "ROLLBACK", nullptr);
        return;
    }
    CountRecovered(to, m, out);
}

// Runs after each commit, outside the write lock, with the log's size in pages.
int Committed(void* checkpointer, sqlite3* db, const char* schema, int pages) {
    static_cast<Checkpointer*>(checkpointer)->Committed(db, schema, pages);
    return SQLITE_OK;
}

// A path that holds something other than a regular file (a FIFO, a device) cannot be a store:
// opening it could block or read without end. A link to a regular file is fine. (A folder in the
// store's place is not taken for damage: Unusable.)
bool NotARegularFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return false;
    return !fs::is_regular_file(path, ec);
}

// Why this user may not read or write `path` (`what` names it), in plain words; nullopt when
// they may, or when it is missing (SQLite then says what is wrong). No file is opened: closing
// one would drop the locks this process holds on it.
std::optional<std::string> NoAccess(const fs::path& path, int mode, const std::string& what) {
    if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) return std::nullopt;
    const int error = errno;
    if (error == ENOENT) return std::nullopt;
    const int readError =
        (mode & R_OK) && ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) ? errno : 0;
    if (readError == EACCES || readError == EPERM)
        return "permission denied: " + what + " cannot be read by this user";
    switch (error) {
        case EROFS:
            return what + " is on a read-only file system";
        case EACCES:
        case EPERM:
            return "permission denied: " + what + " is read-only for this user";
        default:
            return what + ": " + std::generic_category().message(error);
    }
}

// Why the store at `path` cannot be used as it is, for a reason that is no damage: a folder in
// its place, or it, its log or journal or its folder (where SQLite makes them) that this user may
// not read or write. Such a store is left as it is and the user told: nothing of it is damaged,
// and the user can mend the cause.
std::optional<std::string> Unusable(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "it is a folder, not a file";
    const fs::path file = fs::exists(path, ec) ? fs::canonical(path, ec) : path;
    const fs::path folder = (ec ? path : file).parent_path();
    auto why = NoAccess(folder.empty() ? fs::path(".") : folder, W_OK | X_OK,
                        "its folder " + folder.string());
    if (why) return why;
    if (fs::is_regular_file(path, ec) && (why = NoAccess(path, R_OK | W_OK, "the file")))
        return why;
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        const fs::path companion = Companion(path, suffix);
        if (!fs::is_regular_file(companion, ec)) continue;
        if ((why = NoAccess(companion, R_OK | W_OK, "the file beside it " + companion.string())))
            return why;
    }
    return std::nullopt;
}

// Opens an existing or new file (a new one readable by its owner only, as are the journal and
// log SQLite makes beside it) and checks that it is a sound database. Until the caller accepts
// the file, closing it leaves its log as it is: a file about to be kept aside is not written into.
bool OpenChecked(const fs::path& path, sqlite3*& db, std::string* error, bool* corrupt) {
    *corrupt = false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        Close(db);
        return false;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, 2000);
    // SQLite opens a file it may not write read-only without a word: ink drawn then could not be
    // kept, so the store is not opened at all.
    if (sqlite3_db_readonly(db, "main") == 1) {
        if (error) *error = "it is read-only";
        Close(db);
        return false;
    }
    std::string why;
    auto check = QueryText(db, "PRAGMA quick_check", &why);
    if (!check || *check != "ok") {
        int code = sqlite3_errcode(db);
        *corrupt = !check ? (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) : true;
        if (error) *error = check ? *check : why;
        Close(db);
        return false;
    }
    return true;
}

// Moves the file with its log and journal aside under one stamp (the -shm index and an empty
// log, which holds nothing, are deleted).
std::optional<fs::path> KeepAsideWithCompanions(const fs::path& path) {
    auto kept = core::AtomicFile::KeepAside(path);
    std::error_code ec;
    if (fs::is_regular_file(Companion(path, "-wal"), ec) &&
        fs::file_size(Companion(path, "-wal"), ec) == 0)
        fs::remove(Companion(path, "-wal"), ec);
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::path companion = Companion(path, suffix);
        if (!fs::exists(companion, ec)) continue;
        if (kept) {
            fs::rename(companion, Companion(*kept, suffix), ec);
        } else {
            core::AtomicFile::KeepAside(companion);
        }
    }
    fs::remove(Companion(path, "-shm"), ec);
    return kept;
}

}  // namespace

std::unique_ptr<Container> Container::Open(Model model, const fs::path& path, std::string* error) {
    auto fail = [&](const std::string& text) -> std::unique_ptr<Container> {
        if (error) *error = text;
        return nullptr;
    };
    std::string why;
    if (!model.Check(&why)) return fail("bad model " + model.name + ": " + why);
    if (auto fault = ScopedFault::Check(ScopedFault::Kind::kOpen)) {
        return fail("cannot open " + path.string() + ": " + *fault);
    }

    if (auto why = Unusable(path)) return fail("cannot open " + path.string() + ": " + *why);

    std::unique_ptr<Container> c(new Container(std::move(model), path));
    sqlite3*& db = c->db_;
    const Model& m = c->model_;
    int fileVersion = 0;
    Fit fit;
    std::string aside;  // why the file is kept aside; empty while it is used
    bool corrupt = false;
    // A log or journal that is no regular file (a FIFO, a device, a folder) holds nothing of the
    // store, but SQLite would wait on it for ever or fail: it alone is kept aside.
    for (const char* suffix : {"-wal", "-journal"}) {
        const fs::path companion = Companion(path, suffix);
        if (!NotARegularFile(companion)) continue;
        auto kept = core::AtomicFile::KeepAside(companion);
        if (!kept)
            return fail("cannot open " + path.string() + ": " + companion.string() +
                        " is not a regular file and cannot be moved");
        core::Log::Warning("store " + path.string() + ": " + companion.string() +
                           " is not a regular file; kept aside as " + kept->string());
        c->keptCompanions_.push_back(*kept);
    }
    if (NotARegularFile(path)) {
        aside = "not a regular file";
    } else if (ForeignFile(path) || ForeignLog(Companion(path, "-wal"))) {
        aside = "not a database, or a foreign log";
    } else if (!OpenChecked(path, db, &why, &corrupt)) {
        if (!corrupt) return fail("cannot open " + path.string() + ": " + why);
        aside = why;
    } else {
        auto version = QueryText(db, "PRAGMA user_version", &why);
        if (!version) return fail("cannot read the version of " + path.string() + ": " + why);
        fileVersion = std::stoi(*version);
        fit = CheckSchema(db, m, fileVersion, fileVersion < m.version);
        if (!fit.matches) aside = "version " + *version + ": " + fit.why;
    }

    // Moves the file aside and opens a fresh one in its place.
    std::optional<fs::path> kept;
    auto keepAside = [&]() {
        Close(db);
        kept = KeepAsideWithCompanions(path);
        core::Log::Warning("store " + path.string() + " could not be read (" + aside +
                           "); kept aside as " + (kept ? kept->string() : std::string("?")) +
                           ", starting a fresh one");
        if (NotARegularFile(path) || !OpenChecked(path, db, &why, &corrupt)) return false;
        fileVersion = 0;
        fit = CheckSchema(db, m, 0, true);
        return true;
    };
    if (!aside.empty() && !keepAside()) return fail("cannot open " + path.string() + ": " + why);

    // Upgrade steps, then what is absent, then the version, all or nothing: false when an older
    // file does not fit the model even after its steps (`aside` then says why).
    auto upgrade = [&]() {
        std::string sql;  // a new file (version 0) is made as the model is now, without steps
        for (int v = fileVersion; fileVersion > 0 && v < m.version; ++v) {
            auto step = m.migrations.find(v);
            if (step == m.migrations.end()) continue;
            for (const std::string& s : step->second) sql += s + ";\n";
        }
        const bool older = fileVersion > 0 && fileVersion < m.version;
        if (sql.empty() && fit.missing.empty() && fileVersion >= m.version) return true;
        if (!Exec(db, "BEGIN IMMEDIATE;\n" + sql, &why)) {
            Exec(db, "ROLLBACK", nullptr);
            return false;
        }
        if (older) {
            fit = CheckSchema(db, m, m.version, true);
            if (!fit.matches) {
                Exec(db, "ROLLBACK", nullptr);
                aside = "version " + std::to_string(fileVersion) + " upgraded: " + fit.why;
                why.clear();
                return false;
            }
        }
        sql = fit.missing;
        if (fileVersion < m.version)
            sql += "PRAGMA user_version = " + std::to_string(m.version) + ";\n";
        if (!Exec(db, sql + "COMMIT;", &why)) {
            Exec(db, "ROLLBACK", nullptr);
            return false;
        }
        return true;
    };

    for (;;) {
        // From here on the file is the store: closing it copies its log into it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        // Journal mode: a write-ahead log where the file system allows one.
        // A new file's pages are 16 KB: a save of a 2 MB drawing then writes a quarter of the
        // log frames (each its own write and checksum) and walks a quarter of the overflow
        // pages. An existing file keeps its size (changing it would rewrite the whole file).
        if (!Exec(db, "PRAGMA page_size=16384", &why)) return fail(why);
        auto journal = QueryText(db, "PRAGMA journal_mode=WAL", &why);
        if (!journal || *journal != "wal")
            journal = QueryText(db, "PRAGMA journal_mode=DELETE", &why);
        if (!journal) return fail("cannot set the journal of " + path.string() + ": " + why);
        c->journal_ = *journal;
        if (!Exec(db, "PRAGMA synchronous=FULL", &why)) return fail(why);
        // Room for a large blob's pages twice over (the old value's, freed, and the new one's):
        // a save of a 2 MB drawing then neither spills pages to the log mid-transaction nor
        // reads them back (SQLite's default holds 2 MB).
        if (!Exec(db, "PRAGMA cache_size=-8192", &why)) return fail(why);
        // Debian's SQLite zeroes every freed page by default, so replacing a drawing wrote its
        // old pages as zeros besides its new ones: twice the log, twice the copy into the file.
        // FAST still clears freed cells inside the pages it writes anyway.
        if (!Exec(db, "PRAGMA secure_delete=FAST", &why)) return fail(why);
        if (upgrade()) break;
        if (!why.empty() || kept) {
            return fail("cannot upgrade " + path.string() + " from version " +
                        std::to_string(fileVersion) + " to " + std::to_string(m.version) + ": " +
                        why);
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (!keepAside()) return fail("cannot open " + path.string() + ": " + why);
    }
    fileVersion = std::max(fileVersion, m.version);
    if (kept) {
        c->kept_ = KeptFile{*kept, aside, {}, {}, {}};
        Recover(*kept, db, m, *c->kept_);
    }
    c->fileVersion_ = fileVersion;
    // With the rollback journal a commit locks the whole file: the main context's reads that can
    // be made again later do not wait for a thread's own write (TryRead).
    if (c->journal_ != "wal") c->writes_ = std::make_shared<std::atomic<int>>(0);
    c->context_ = std::make_unique<Context>(db, c->model_, false, c->writes_);
    if (c->journal_ == "wal") {
        // Replaces SQLite's automatic checkpoint, which ran inside the commit of every third
        // save of a large drawing: a copy of the log into the file and a second flush.
        auto pageSize = QueryText(db, "PRAGMA page_size", &why);
        if (!pageSize) return fail("cannot read the page size of " + path.string() + ": " + why);
        c->checkpointer_ = std::make_unique<Checkpointer>(path, std::stoi(*pageSize));
        sqlite3_wal_hook(db, &Committed, c->checkpointer_.get());
    }
    return c;
}

std::unique_ptr<Context> Container::OpenContext(std::string* error) {
    sqlite3* db = nullptr;
    std::string why;
    // The file's journal mode is the file's; the rest is each connection's own.
    bool ok =
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_busy_timeout(db, 2000) == SQLITE_OK && Exec(db, "PRAGMA synchronous=FULL", &why) &&
        Exec(db, "PRAGMA cache_size=-8192", &why) && Exec(db, "PRAGMA secure_delete=FAST", &why);
    if (!ok) {
        if (error) *error = !why.empty() ? why : db ? sqlite3_errmsg(db) : "out of memory";
        Close(db);
        return nullptr;
    }
    if (checkpointer_) sqlite3_wal_hook(db, &Committed, checkpointer_.get());
    return std::make_unique<Context>(db, model_, true, writes_);
}

Container::~Container() {
    // The background connection closes first, so the last one to close copies what is left of
    // the log into the file and removes the log, as before.
    if (db_) sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();
    context_.reset();
    Close(db_);
}

}  // namespace store
