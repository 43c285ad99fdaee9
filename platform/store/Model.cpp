/*
 * Looks up entities by name and checks a model's version and names, stopping at the first problem.
 */
#include "platform/store/Model.h"

#include <set>

namespace store {

namespace {

bool IsIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return false;
    }
    // SQLite reserves names starting with "sqlite_"; rfind from position 0 tests only the start of
    // the name.
    return s.rfind("sqlite_", 0) != 0;
}

}  // namespace

const Entity* Model::Find(const std::string& entity) const {
    for (const Entity& e : entities) {
        // The pointer leads into `entities`, so changing that vector can leave it dangling.
        if (e.name == entity) return &e;
    }
    return nullptr;
}

bool Model::Check(std::string* why) const {
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (version < 1) return fail("model version must be 1 or more");
    // One set covers entity and blob tables of the whole model, while column names need to be
    // unique only within their entity.
    std::set<std::string> tables;
    for (const Entity& e : entities) {
        if (!IsIdentifier(e.name)) return fail("bad entity name '" + e.name + "'");
        if (!tables.insert(e.name).second) return fail("table '" + e.name + "' twice");
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            // Joined names can collide: entity "a" with blob "b_c" and entity "a_b" with blob "c"
            // both give "a_b_c".
            if (e.attributes[i].type == Attribute::Type::kBlob &&
                !tables.insert(BlobTable(e, i)).second) {
                return fail("table '" + BlobTable(e, i) + "' twice");
            }
        }
        std::set<std::string> columns;
        for (const Attribute& a : e.attributes) {
            if (!IsIdentifier(a.name) || a.name == "id") {
                return fail("bad attribute name '" + a.name + "' of '" + e.name + "'");
            }
            if (!columns.insert(a.name).second) {
                return fail("attribute '" + a.name + "' twice in '" + e.name + "'");
            }
        }
    }
    return true;
}

}  // namespace store
