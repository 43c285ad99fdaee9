#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

#include "platform/number/BigFloat.h"

namespace engine {

// The calculator's memory bank: a short list of numbers, oldest first, newest last.
class CalcMemory {
  public:
    std::vector<num::BigFloat> memData;  // oldest first
    int64_t MemSize = 5;                 // most registers Memorize keeps

    CalcMemory() = default;
    virtual ~CalcMemory() = default;

    // Replaces the newest register; nothing on an empty memory.
    virtual void SetLast(const num::BigFloat& x);
    // "m+": adds to the newest register, or stores x when there is none.
    virtual void Add(const num::BigFloat& x);
    // "m-": subtracts from the newest register, or stores -x when there is none.
    virtual void Subtract(const num::BigFloat& x);
    // Stores x as the newest register and keeps only the newest MemSize.
    virtual void Memorize(const num::BigFloat& x);

    // Drops the oldest registers until at most MemSize remain (the trim after loading).
    void TrimToSize();

    // Writes {"memData": [...]} under top[key].
    void Save(nlohmann::json& top, std::string_view key = "memory") const;
    // Reads top[key] back into this instance; memData is replaced only when "memData" decodes
    // whole. Does not trim. False when something there did not decode.
    bool Restore(const nlohmann::json& top, std::string_view key = "memory");
};

}  // namespace engine
