#include "platform/store/Container.h"

#include <sqlite3.h>

#include <fstream>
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

// A write-ahead log that SQLite would not recognise belongs to some other file: replaying or
// discarding it silently could lose what it holds, so it is kept aside with the database.
bool ForeignLog(const fs::path& wal) {
    std::error_code ec;
    if (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0) return false;
    std::ifstream in(wal, std::ios::binary);
    unsigned char h[8] = {};
    if (!in.read(reinterpret_cast<char*>(h), 8)) return true;
    uint32_t magic = (h[0] << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
    uint32_t version = (h[4] << 24) | (h[5] << 16) | (h[6] << 8) | h[7];
    return (magic != 0x377f0682 && magic != 0x377f0683) || version != 3007000;
}

// A file that does not even start like a database is foreign: it is kept aside before SQLite
// opens it, since opening would already act on a journal beside it.
bool ForeignFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec) || fs::file_size(path, ec) == 0) return false;
    std::ifstream in(path, std::ios::binary);
    char h[16] = {};
    in.read(h, 16);
    return in.gcount() < 16 || std::string_view(h, 16) != std::string_view("SQLite format 3\0", 16);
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
        case Attribute::Type::kText: return "TEXT";
        case Attribute::Type::kBlob: return "BLOB";
        case Attribute::Type::kInt32: return "INTEGER";
    }
    return "";
}

std::string CreateStatements(const Model& model) {
    std::string sql;
    for (const Entity& e : model.entities) {
        sql += "CREATE TABLE IF NOT EXISTS " + Quoted(e.name) + " (id INTEGER PRIMARY KEY";
        for (const Attribute& a : e.attributes) {
            if (a.type == Attribute::Type::kBlob) continue;
            sql += ", " + Quoted(a.name) + " " + TypeName(a.type) + (a.optional ? "" : " NOT NULL");
        }
        sql += ");\n";
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            if (e.attributes[i].type != Attribute::Type::kBlob) continue;
            sql += "CREATE TABLE IF NOT EXISTS " + Quoted(BlobTable(e, i)) +
                   " (id INTEGER PRIMARY KEY, value BLOB);\n";
        }
        for (const Attribute& a : e.attributes) {
            if (!a.indexed) continue;
            sql += "CREATE INDEX IF NOT EXISTS " + Quoted("index_" + e.name + "_" + a.name) + " ON " +
                   Quoted(e.name) + " (" + Quoted(a.name) + ");\n";
        }
    }
    return sql;
}

// Runs after each commit, outside the write lock, with the log's size in pages.
int Committed(void* checkpointer, sqlite3* db, const char* schema, int pages) {
    static_cast<Checkpointer*>(checkpointer)->Committed(db, schema, pages);
    return SQLITE_OK;
}

void Close(sqlite3*& db) {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

// Opens an existing or new file and checks that it is a sound database.
bool OpenChecked(const fs::path& path, sqlite3*& db, std::string* error, bool* corrupt) {
    *corrupt = false;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        Close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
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

    std::unique_ptr<Container> c(new Container(std::move(model), path));
    sqlite3*& db = c->db_;
    bool corrupt = false;
    bool foreignLog = ForeignFile(path) || ForeignLog(Companion(path, "-wal"));
    if (foreignLog || !OpenChecked(path, db, &why, &corrupt)) {
        if (!foreignLog && !corrupt) return fail("cannot open " + path.string() + ": " + why);
        auto kept = core::AtomicFile::KeepAside(path);
        std::error_code ec;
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
        core::Log::Warning("store " + path.string() + " could not be read (" +
                           (foreignLog ? std::string("not a database, or a foreign log") : why) +
                           "); kept aside as " + (kept ? kept->string() : std::string("?")) +
                           ", starting a fresh one");
        if (!OpenChecked(path, db, &why, &corrupt)) {
            return fail("cannot open " + path.string() + ": " + why);
        }
    }

    auto version = QueryText(db, "PRAGMA user_version", &why);
    if (!version) return fail("cannot read the version of " + path.string() + ": " + why);
    int fileVersion = std::stoi(*version);
    const Model& m = c->model_;

    if (fileVersion > m.version) {
        for (const Entity& e : m.entities) {
            auto cols = Columns(db, e.name);
            bool complete = cols && !cols->empty() && cols->count("id");
            for (size_t i = 0; complete && i < e.attributes.size(); ++i) {
                if (e.attributes[i].type == Attribute::Type::kBlob) {
                    auto blob = Columns(db, BlobTable(e, i));
                    complete = blob && blob->count("id") && blob->count("value");
                } else {
                    complete = cols->count(e.attributes[i].name) > 0;
                }
            }
            if (!complete) {
                return fail("store " + path.string() + " of version " + *version +
                            " lacks what version " + std::to_string(m.version) +
                            " of this program needs (" + e.name + ")");
            }
        }
    }

    // Journal mode: a write-ahead log where the file system allows one.
    // A new file's pages are 16 KB: a save of a 2 MB drawing then writes a quarter of the log
    // frames (each its own write and checksum) and walks a quarter of the overflow pages. An
    // existing file keeps its size (changing it would rewrite the whole file).
    if (!Exec(db, "PRAGMA page_size=16384", &why)) return fail(why);
    auto journal = QueryText(db, "PRAGMA journal_mode=WAL", &why);
    if (!journal || *journal != "wal") journal = QueryText(db, "PRAGMA journal_mode=DELETE", &why);
    if (!journal) return fail("cannot set the journal of " + path.string() + ": " + why);
    c->journal_ = *journal;
    if (!Exec(db, "PRAGMA synchronous=FULL", &why)) return fail(why);
    // Room for a large blob's pages twice over (the old value's, freed, and the new one's): a
    // save of a 2 MB drawing then neither spills pages to the log mid-transaction nor reads
    // them back (SQLite's default holds 2 MB).
    if (!Exec(db, "PRAGMA cache_size=-8192", &why)) return fail(why);
    // Debian's SQLite zeroes every freed page by default, so replacing a drawing wrote its old
    // pages as zeros besides its new ones: twice the log, twice the copy into the file. FAST
    // still clears freed cells inside the pages it writes anyway.
    if (!Exec(db, "PRAGMA secure_delete=FAST", &why)) return fail(why);

    if (fileVersion < m.version) {
        bool fresh = fileVersion == 0;
        std::string sql = "BEGIN IMMEDIATE;\n";
        if (fresh) {
            sql += CreateStatements(m);
        } else {
            for (int v = fileVersion; v < m.version; ++v) {
                auto step = m.migrations.find(v);
                if (step == m.migrations.end()) continue;
                for (const std::string& s : step->second) sql += s + ";\n";
            }
        }
        sql += "PRAGMA user_version = " + std::to_string(m.version) + ";\nCOMMIT;";
        if (!Exec(db, sql, &why)) {
            Exec(db, "ROLLBACK", nullptr);
            return fail("cannot upgrade " + path.string() + " from version " + *version + " to " +
                        std::to_string(m.version) + ": " + why);
        }
        fileVersion = m.version;
    }
    c->fileVersion_ = fileVersion;
    c->context_ = std::make_unique<Context>(db, c->model_);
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

Container::~Container() {
    // The background connection closes first, so the last one to close copies what is left of
    // the log into the file and removes the log, as before.
    if (db_) sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();
    context_.reset();
    Close(db_);
}

}  // namespace store
