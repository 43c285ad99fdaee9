#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/CalcDisplay.h"
#include "app/engine/CalcHistory.h"
#include "app/engine/CalcMemory.h"
#include "app/engine/OpStack.h"
#include "app/engine/Operations.h"
#include "app/engine/StateDamage.h"
#include "app/engine/StateSnapshot.h"
#include "app/engine/StateText.h"
#include "platform/number/BigFloat.h"

namespace engine {

// The engine behind the main screen and its single entry for input: key codes, typed texts and
// named operation keys. Every input updates the display state, the stack and the history, and
// ends with the history's TapeVisualizerUpdate hook (when set).
class Calculator {
  public:
    enum class AngleMode { kDeg, kRad };

    static constexpr long kPrecisionBits = 256;

    // Members are constructed in this order: memory (5 registers at most, none yet), angle
    // mode, history, stack; then the global precision becomes 256 bits; the display comes last.
    CalcMemory Memory;
    AngleMode Mode = AngleMode::kDeg;
    CalcHistory History;
    OpStack Stack;

  private:
    struct GlobalPrecision {
        GlobalPrecision() { num::BigFloat::SetGlobalPrecision(kPrecisionBits); }
    };
    GlobalPrecision precision_;

  public:
    CalcDisplay Display;

    Calculator() = default;
    Calculator(const Calculator&) = delete;
    Calculator& operator=(const Calculator&) = delete;
    virtual ~Calculator() = default;

    // "_X" presses key X, "|T" types the characters of T, anything else is an operation key.
    virtual void RunScript(const std::vector<std::string>& script);
    // Presses each character of text as a key ("0"-"9", ".", "C", "b" do something).
    virtual void TypeKeys(std::string_view text);
    // The percent base is the left side of a pending plus or minus, else the last result.
    virtual Operations::Context MakeOpContext() const;
    // A named operation of the table, after the angle-mode mapping; a foreign key does nothing
    // but call the hook.
    virtual void ProcessOperation(std::string_view key);
    // A binary operator, "(", ")" or "=" (no hook).
    virtual void ProcessBinaryOp(std::string_view op);
    // "sin" … "arctan" and "@" become their "_d" or "_r" key; every other key is unchanged.
    virtual std::string ModeOpKey(std::string_view key) const;
    // Digits, ".", "+-", "00", "C", "CE", memory keys, "b", "deg", "rad".
    virtual void ProcessKey(std::string_view key);
    // The "C" key (no hook).
    virtual void ClearAll();

    // Puts value on the display as a new operand (not a result) and tells the history, as typing
    // does. The one way for recalled registers, pasted numbers and memory-panel picks.
    void EnterValue(const num::BigFloat& value);

    // "deg" / "rad".
    static std::string_view ModeText(AngleMode mode);
    static std::optional<AngleMode> ModeFromText(std::string_view text);

    // top[key] = "deg" or "rad".
    void SaveMode(nlohmann::json& top, std::string_view key = "mode") const;
    // Sets Mode only when top[key] is "deg" or "rad".
    void RestoreMode(const nlohmann::json& top, std::string_view key = "mode");

    // The five engine records under "display", "stack", "memory", "mode" and "history".
    void Save(nlohmann::json& top) const;
    // Restores them in place in that order; each record takes what decodes and keeps its own
    // values for the rest (tape lines that do not decode are left out). Returns what did not.
    StateDamage Restore(const nlohmann::json& top);
    // The state file's text: top's keys (other subsystems') and the five engine records, in
    // parts that can be written on another thread while this calculator goes on.
    StateSnapshot Snapshot(nlohmann::json top) const;
    // Its whole text.
    std::string SaveText(nlohmann::json top) const;
    // The same text in pieces (StateSnapshot::Write's); false when the sink stopped it.
    bool SaveText(nlohmann::json top, const StateSnapshot::Sink& sink) const;
    // Restore from a read state file; takes its decoded lines.
    StateDamage Restore(StateText& state);

  private:
    // The four records besides the history's, into top (made an object first).
    void SaveRecords(nlohmann::json& top) const;
    // Those four restored; what did not decode.
    StateDamage RestoreRecords(const nlohmann::json& top);
    void EnterValueSilently(const num::BigFloat& value);
    void CallTapeUpdate();
    // The top stack item's priority, -1 for an empty stack.
    int64_t TopPriority() const;
};

}  // namespace engine
