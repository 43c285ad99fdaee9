#pragma once

#include <cstdint>

namespace engine {

// What a restore found in a state file that it could not read. Each record keeps what decodes;
// this says what did not, so the file can be kept aside and the user told.
struct StateDamage {
    int64_t droppedLines = 0;  // tape lines that did not decode, left out (the others kept)
    bool tape = false;         // the tape's record or its list of lines did not decode
    bool pending = false;      // the calculation under way: the stack, open brackets, pending entry
    bool memory = false;       // a memory register, or the list of them
    bool display = false;
    // The file was not as written where nothing of the above was lost with it: the tape's record
    // did not name its form (its lines read in the compact form all the same), or a value the
    // reader cannot hold was left out with a key none of the records reads.
    bool other = false;

    bool Any() const { return droppedLines > 0 || tape || pending || memory || display || other; }
    StateDamage& operator|=(const StateDamage& o) {
        droppedLines += o.droppedLines;
        tape = tape || o.tape;
        pending = pending || o.pending;
        memory = memory || o.memory;
        display = display || o.display;
        other = other || o.other;
        return *this;
    }
    friend bool operator==(const StateDamage&, const StateDamage&) = default;
};

}  // namespace engine
