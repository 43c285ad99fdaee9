/*
 * Turns key codes, typed characters and operation names into changes of the display, the operator
 * stack and the history. An operand waits on the display until a binary operator arrives;
 * ProcessBinaryOp then hands it to the stack, shows the number that comes back and records the
 * step. Nullary and unary operations replace the displayed number and leave the stack alone.
 * Display.isResult and the history's last operator together decide whether a further operator
 * replaces the pending one. The rest moves this state to and from JSON, with the history handled
 * after the other records.
 */
#include "app/engine/Calculator.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "app/engine/CalcHistoryCodec.h"
#include "app/engine/StateRecord.h"
#include "app/engine/Utf8.h"

namespace engine {

void Calculator::RunScript(const std::vector<std::string>& script) {
    for (const std::string& text : script) {
        std::string_view t = text;
        if (!t.empty() && t.front() == '_') {
            ProcessKey(t.substr(1));
        } else if (!t.empty() && t.front() == '|') {
            TypeKeys(t.substr(1));
        } else {
            ProcessOperation(t);
        }
    }
}

// Steps by whole UTF-8 characters, so a multi-byte character arrives as one key. Named keys of
// several characters cannot be typed this way: "CE" is pressed as "C", which runs ClearAll, and
// then "E", which matches no key.
void Calculator::TypeKeys(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t n =
            std::min(Utf8::SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        ProcessKey(text.substr(i, n));
        i += n;
    }
}

Operations::Context Calculator::MakeOpContext() const {
    Operations::Context context;
    context.LastResult = Display.LastResultNumber;
    if (!Stack.Stack.empty()) {
        // With 200 plus pending, LastResult becomes 200 and LastOp "plus". With 2 plus 3 times
        // pending, the top item is times, so LastResult stays the display's.
        const OpStack::OpStackItem& top = Stack.Stack.back();
        context.LastOp = top.OpCode;
        // The pending sum's left side, not the last shown result: after "CE" or a pasted value
        // the display's result is no longer the number the percentage is of.
        if (top.OpCode == "plus" || top.OpCode == "minus") context.LastResult = top.LeftSide;
    }
    return context;
}

void Calculator::ProcessOperation(std::string_view key) {
    std::string k = ModeOpKey(key);
    if (const Operations::Entry* entry = Operations::Find(k)) {
        switch (entry->type) {
            case Operations::Arity::kNullary:
                // The silent form leaves the hook to the call at the end, so one operation gives
                // one tape update.
                EnterValueSilently(Operations::ApplyNullary(*entry, MakeOpContext()));
                break;
            case Operations::Arity::kUnary: {
                // The context and the operand have to be read before SetResult replaces what the
                // display holds.
                Operations::Context context = MakeOpContext();
                BigFloat v = Display.CurrentValue();
                BigFloat r = Operations::ApplyUnary(*entry, v, context);
                Display.SetResult(r, false);
                History.AddUnaryOp(k, v, r);
                break;
            }
            case Operations::Arity::kBinary:
                ProcessBinaryOp(k);
                break;
        }
    }
    CallTapeUpdate();
}

void Calculator::ProcessBinaryOp(std::string_view op) {
    const Operations::Entry* entry = Operations::Find(op);
    if (entry == nullptr || entry->type != Operations::Arity::kBinary) return;

    const std::string& pending = History.LastOp.OpKey;
    // An operator pressed straight after another corrects it instead of taking the shown result as
    // a new operand: 5 plus times becomes 5 times. Brackets and "=" are excluded on both sides,
    // since after ")" or "=" the shown value is a finished operand for the next operator.
    bool replace = !OpStack::IsBracketOrEquals(op) && Display.isResult && !pending.empty() &&
                   !OpStack::IsBracketOrEquals(pending);
    if (replace) {
        BigFloat r = Stack.ReplaceOp(op);
        Display.SetResult(r, true);
        History.SetLastOp(op, TopPriority());
        return;
    }
    BigFloat v = Display.CurrentValue();
    BigFloat r = Stack.Push(v, op);
    Display.SetResult(r, true);
    // Set only when this Push was an "=" that repeated the last operation. For 2 plus 3 = = the
    // second "=" records plus 3 applied to 5 first, and then the "=" with its result 8.
    if (!Stack.JustRepeatedOp.empty()) {
        History.AddRepeatOp(Stack.JustRepeatedOp, Stack.JustRepeatedRightSide, v);
    }
    // TopPriority is read after Push, so the history gets the new operator's priority including
    // its bracket offset, or -1 when the stack is empty.
    History.AddBinaryOp(v, r, op, TopPriority());
}

std::string Calculator::ModeOpKey(std::string_view key) const {
    static constexpr std::array<std::string_view, 7> kAngleKeys = {
        "sin", "cos", "tan", "arcsin", "arccos", "arctan", "@"};
    // A key that already has its suffix, such as "sin_r", matches none of these and keeps its own
    // mode whatever Mode says.
    for (std::string_view k : kAngleKeys) {
        if (key == k) return std::string(key) + (Mode == AngleMode::kRad ? "_r" : "_d");
    }
    return std::string(key);
}

void Calculator::ProcessKey(std::string_view key) {
    if (key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == '.')) {
        Display.Append(key);
        History.OnValueEntered();
    } else if (key == "+-") {
        Display.Append("+-");
        History.OnValueEntered();
    } else if (key == "00") {
        Display.Append("0");
        Display.Append("0");
        History.OnValueEntered();
    } else if (key == "C") {
        ClearAll();
    } else if (key == "CE") {
        // The stack stays as it is. Clearing isResult makes the 0 a real operand: after 5 plus,
        // CE, the next operator pushes 0 instead of replacing the plus.
        Display.SetResult(BigFloat(0), true);
        Display.Cleared = true;
        Display.isResult = false;
        History.OnValueEntered();
    } else if (key == "mc") {
        Memory.memData.clear();
    } else if (key == "m+") {
        Memory.Add(Display.CurrentValue());
    } else if (key == "m-") {
        Memory.Subtract(Display.CurrentValue());
    } else if (key == "mr") {
        if (!Memory.memData.empty()) {
            Display.SetResult(Memory.memData.back(), true);
            History.OnValueEntered();
        }
    } else if (key.size() == 3 && key.substr(0, 2) == "mr" && key[2] >= '1' && key[2] <= '5') {
        size_t n = static_cast<size_t>(key[2] - '0');
        // Counts from the oldest register, while plain "mr" takes the newest. With 10, 20, 30
        // stored, "mr1" enters 10, "mr" shows 30 and "mr4" does nothing.
        if (Memory.memData.size() >= n) EnterValueSilently(Memory.memData[n - 1]);
    } else if (key == "b") {
        Display.Backspace();
        History.OnValueEntered();
    } else if (key == "deg") {
        Mode = AngleMode::kDeg;
    } else if (key == "rad") {
        Mode = AngleMode::kRad;
    }
    CallTapeUpdate();
}

// Memory and the angle mode survive. The history calls run while isResult is false; it turns true
// only at the end, unlike after "CE".
void Calculator::ClearAll() {
    Display.SetResult(BigFloat(0), true);
    Display.Cleared = true;
    Display.isResult = false;
    Stack.Clear();
    History.OnValueEntered();
    History.ClearCurrentLine();
    History.AddSeparator();
    Display.isResult = true;
}

void Calculator::EnterValue(const BigFloat& value) {
    EnterValueSilently(value);
    CallTapeUpdate();
}

void Calculator::EnterValueSilently(const BigFloat& value) {
    Display.SetResult(value, false);
    History.OnValueEntered();
}

void Calculator::CallTapeUpdate() {
    if (History.TapeVisualizerUpdate) History.TapeVisualizerUpdate();
}

int64_t Calculator::TopPriority() const {
    return Stack.Stack.empty() ? -1 : Stack.Stack.back().Priority;
}

std::string_view Calculator::ModeText(AngleMode mode) {
    return mode == AngleMode::kRad ? "rad" : "deg";
}

std::optional<Calculator::AngleMode> Calculator::ModeFromText(std::string_view text) {
    if (text == "deg") return AngleMode::kDeg;
    if (text == "rad") return AngleMode::kRad;
    return std::nullopt;
}

void Calculator::SaveMode(nlohmann::json& top, std::string_view key) const {
    top[std::string(key)] = std::string(ModeText(Mode));
}

void Calculator::RestoreMode(const nlohmann::json& top, std::string_view key) {
    std::string text;
    if (StateRecord::ReadString(top, key, text)) {
        if (auto mode = ModeFromText(text)) Mode = *mode;
    }
}

void Calculator::Save(nlohmann::json& top) const {
    Display.Save(top, "display");
    Stack.Save(top, "stack");
    Memory.Save(top, "memory");
    SaveMode(top, "mode");
    CalcHistoryCodec::Save(History, top, "history");
}

// A record that fails does not stop the ones after it. Memory may hold more than MemSize registers
// afterwards, because trimming is a separate call.
StateDamage Calculator::RestoreRecords(const nlohmann::json& top) {
    StateDamage damage;
    damage.display = !Display.Restore(top, "display");
    damage.pending = !Stack.Restore(top, "stack");
    damage.memory = !Memory.Restore(top, "memory");
    RestoreMode(top, "mode");
    return damage;
}

StateDamage Calculator::Restore(const nlohmann::json& top) {
    if (!top.is_object()) return {};
    StateDamage damage = RestoreRecords(top);
    damage |= CalcHistoryCodec::Restore(History, top, "history");
    return damage;
}

void Calculator::SaveRecords(nlohmann::json& top) const {
    // Writing top[key] on an array or a string would throw, so any value that is not an object is
    // replaced first.
    if (!top.is_object()) top = nlohmann::json::object();
    Display.Save(top, "display");
    Stack.Save(top, "stack");
    Memory.Save(top, "memory");
    SaveMode(top, "mode");
}

// top is taken by value, so the engine's keys go into this copy and a caller that passes an lvalue
// keeps its own object unchanged.
StateSnapshot Calculator::Snapshot(nlohmann::json top) const {
    SaveRecords(top);
    return StateSnapshot(std::move(top), History);
}

std::string Calculator::SaveText(nlohmann::json top) const {
    return Snapshot(std::move(top)).Text();
}

bool Calculator::SaveText(nlohmann::json top, const StateSnapshot::Sink& sink) const {
    return Snapshot(std::move(top)).Write(sink);
}

StateDamage Calculator::Restore(StateText& state) {
    const nlohmann::json& top = state.Top;
    if (!top.is_object()) return {};
    StateDamage damage = RestoreRecords(top);
    // With no history record the present tape stays and no tape damage is reported; a record that
    // is not an object also leaves the tape alone but counts as damage.
    if (auto record = top.find(StateText::kHistoryKey); record != top.end()) {
        if (record->is_object()) {
            damage |= CalcHistoryCodec::Restore(History, *record, std::move(state.Lines),
                                                std::move(state.CompactLines));
        } else {
            damage.tape = true;
        }
    }
    // Past the object check the lines are dropped on each path, so the caller is not left with
    // moved-from or unused ones.
    state.Lines.reset();
    state.CompactLines.reset();
    // A part left out for a value no reader holds: a line is counted as dropped, a record names
    // its own damage, and any other key is damage too.
    if (state.LeftOut > 0) damage.other = true;
    return damage;
}

}  // namespace engine
