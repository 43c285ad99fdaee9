/*
 * Keeps a bounded list of remembered numbers with the newest at the back, which is the one that
 * adding and subtracting change. New entries go through Memorize, which trims the oldest, and Save
 * and Restore carry the list through JSON in the same order.
 */
#include "app/engine/CalcMemory.h"

#include <nlohmann/json.hpp>
#include <string>

#include "app/engine/StateRecord.h"

namespace engine {

void CalcMemory::SetLast(const num::BigFloat& x) {
    if (memData.empty()) return;
    memData.back() = x;
}

void CalcMemory::Add(const num::BigFloat& x) {
    if (memData.empty()) {
        Memorize(x);
        return;
    }
    SetLast(memData.back() + x);
}

// With nothing stored, the negated number becomes the first entry, as if subtracted from zero.
void CalcMemory::Subtract(const num::BigFloat& x) {
    if (memData.empty()) {
        Memorize(-x);
        return;
    }
    SetLast(memData.back() + (-x));
}

void CalcMemory::Memorize(const num::BigFloat& x) {
    memData.push_back(x);
    TrimToSize();
}

void CalcMemory::TrimToSize() {
    // A size below zero keeps nothing rather than looping.
    const size_t keep = MemSize > 0 ? static_cast<size_t>(MemSize) : 0;
    // Drops from the front, so with MemSize 3 and four entries the single oldest goes; with
    // MemSize 0 even a just-memorized number is removed.
    if (memData.size() > keep) {
        memData.erase(memData.begin(), memData.begin() + (memData.size() - keep));
    }
}

void CalcMemory::Save(nlohmann::json& top, std::string_view key) const {
    nlohmann::json registers = nlohmann::json::array();
    for (const num::BigFloat& x : memData) registers.push_back(x.ToJson());
    nlohmann::json out = nlohmann::json::object();
    out["memData"] = std::move(registers);
    top[std::string(key)] = std::move(out);
}

bool CalcMemory::Restore(const nlohmann::json& top, std::string_view key) {
    bool ok = true;
    const nlohmann::json* record = StateRecord::Record(top, key, ok);
    if (record == nullptr) return ok;
    auto data = record->find("memData");
    if (data == record->end()) return true;
    if (!data->is_array()) return false;
    // Decoded into a local list first, so one bad entry returns false with memData untouched.
    std::vector<num::BigFloat> registers;
    registers.reserve(data->size());
    for (const nlohmann::json& j : *data) {
        std::optional<num::BigFloat> x = num::BigFloat::FromJson(j);
        if (!x) return false;
        registers.push_back(std::move(*x));
    }
    memData = std::move(registers);
    return true;
}

}  // namespace engine
