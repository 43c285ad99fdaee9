#pragma once

#include <nlohmann/json.hpp>

namespace layout {

// The layout half of the state file: the user's layout choices as string keys of its top-level
// object ("varCalc", "varTape", "scribblePad", "scribblePadPos", "posTape").
class LayoutCodec {
  public:
    // Writes the five keys from the target state. At phone size the target holds what the
    // switcher derived, so the user's own keypad, tape and pad choices come from the saved state
    // where it holds an allowed value.
    static void Encode(nlohmann::json& top);
    // Reads the choices back into the target state, then saves them as the user's choices. A
    // top level that is not an object changes nothing. A keypad, tape or pad value that is
    // missing, empty, not a string or not allowed takes its default; "posTape" is not read.
    // Returns whether the top level was an object.
    static bool Restore(const nlohmann::json& top);
    // No state file yet (or one that is not JSON): the first-start choices.
    static void FirstStart();
};

}  // namespace layout
