#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/engine/UnaryOpStack.h"
#include "platform/number/BigFloat.h"
#include "shared/CalcHistoryLine.h"

namespace engine {

class CalcDisplay;
class TapeVisitor;
class HistoryItemVisualizer;

// The tape model: committed lines of tokens, the pending entry the display shows, the open
// brackets of the line being built and the kept-line limit. Changes reach the tape only through
// the callbacks below and the visualizer of each line on screen.
class CalcHistory {
  public:
    // Stored as one byte in the state file.
    enum class SubitemType : uint8_t {
        kNumber = 0,
        kUnary = 1,
        kBinary = 2,
        kBracket = 3,
        kOther = 4
    };

    // One token of a line; shared with the tape label that shows it (which holds it weakly).
    class Subitem {
      public:
        std::string Text;       // operator symbol, bracket, unary prefix or suffix; "" for a number
        bool isActive = false;  // the token carries a value
        SubitemType SitType = SubitemType::kOther;
        bool Hl = false;  // shown highlighted
        int64_t Len = 0;  // how many following tokens belong to this one
        std::optional<num::BigFloat> Value;

        // isActive is set exactly when value is present.
        Subitem(std::string text, SubitemType type, int64_t len, bool hl,
                std::optional<num::BigFloat> value);
        // A number token.
        explicit Subitem(const num::BigFloat& value);
        // An empty text of kOther, no value (for tokens filled in place).
        Subitem() = default;
    };

    // A line's text in the state file (CalcHistoryCodec's): a view into a buffer it keeps alive,
    // its own or the file's it was read from. Empty: none.
    struct SavedText {
        std::shared_ptr<const void> owner;
        std::string_view text;
        explicit operator bool() const { return owner != nullptr; }
    };

    // One tape line. The row that shows it registers with it and holds the registration; the
    // line never keeps its row alive. Its tokens change only through the methods below, which
    // drop the line's saved text.
    class Item {
      public:
        std::string OpKey;  // "" , a low-priority operator key, "=" or "---"
        std::vector<std::shared_ptr<Subitem>> Subitems;

        // Held by the row while it shows the line: the line reaches the row only while the row
        // keeps it (dropping it, or the row going, ends the binding).
        using Binding = std::shared_ptr<const void>;

        Item() = default;
        explicit Item(std::string opKey) : OpKey(std::move(opKey)) {}

        // Makes row the line's one visualizer and shows every token on it, not animated; a row
        // bound before hears nothing more.
        [[nodiscard]] Binding Bind(HistoryItemVisualizer& row);
        // The row showing the line; null when none is bound.
        HistoryItemVisualizer* Visualizer() const;
        // index -1 appends; otherwise inserts at index (0 to the token count). Animated.
        void InsertSubitem(std::shared_ptr<Subitem> token, int64_t index);
        // Removes the tokens start to start + count, both included (count -1: to the last one),
        // last first, telling the visualizer for each position.
        void RemoveSubitems(int64_t start, int64_t count);
        // Wraps the tokens index to index + count (both included) in one unary function's prefix
        // and suffix; returns the wrapped range (index, count) for the next function.
        std::pair<int64_t, int64_t> WrapSubitems(int64_t index, int64_t count,
                                                 const std::string& prefix,
                                                 const std::string& suffix,
                                                 const std::optional<num::BigFloat>& value);
        // Changes the token at index (0 to the token count - 1) in place and shows it again.
        void UpdateSubitem(int64_t index, const std::function<void(Subitem&)>& change);

        // The line's text in the state file, kept from the save or the read that made it until
        // the line changes: a save encodes only the lines that changed since the last one.
        const SavedText& Saved() const { return saved_; }
        void KeepSavedText(SavedText text) const { saved_ = std::move(text); }

      private:
        struct Link {
            HistoryItemVisualizer* row;
        };
        std::weak_ptr<const Link> link_;
        mutable SavedText saved_;
    };

    // The pending entry: what the display shows beside the committed lines.
    struct LastOpItem {
        std::optional<num::BigFloat> Value;  // the entered operand, before any unary function
        UnaryOpStack Unaries;                // unary functions applied to it, oldest first
        std::string OpKey;                   // pending operator; "=" after "="; "" for none
        int64_t Priority = 0;                // 1: continues the current line; 0: new line
        bool ResultWasCleared = false;       // a value typed after ")" already replaced the group

        void Reset();
    };

    struct BracketStack {
        std::vector<int64_t> Stack;  // token positions in the last line, innermost last
    };

    using TapeAddCallback = std::function<void(const std::shared_ptr<Item>& line, bool flag)>;
    using TapeRemoveCallback = std::function<void(int64_t start, int64_t count)>;
    using TapeUpdateCallback = std::function<void()>;
    using DispAddCallback = std::function<void(const LastOpItem& entry)>;

    TapeAddCallback TapeAddVisualizer;        // after a line was appended
    TapeRemoveCallback TapeRemoveVisualizer;  // after lines were removed
    TapeUpdateCallback TapeVisualizerUpdate;  // held for the calculator; never called here
    DispAddCallback DispAddVisualizer;        // whenever the pending entry changed
    bool lastWasFinal = true;
    bool lastWasEndbracket = false;
    bool justRepeated = false;
    int64_t ZeroLevelLimit = 20;  // most lines kept; 0 or less keeps every line
    using Lines = std::deque<std::shared_ptr<Item>>;
    Lines History;  // oldest first
    BracketStack BracketHistory;
    LastOpItem LastOp;
    int64_t ZeroLevelCount = 0;  // == History.size()

    CalcHistory() = default;
    CalcHistory(const CalcHistory&) = delete;
    CalcHistory& operator=(const CalcHistory&) = delete;
    virtual ~CalcHistory() = default;

    // Events of the calculator. priority: the top stack item's priority after the push (bracket
    // offset included), -1 for an empty stack.
    // A binary operator, "=", "(" or ")": value was on the display before the press, result is
    // what the stack returned.
    void AddBinaryOp(const num::BigFloat& value, const num::BigFloat& result, std::string_view op,
                     int64_t priority);
    // The pending operator was replaced by op.
    void SetLastOp(std::string_view op, int64_t priority);
    // A repeated "=" applies op again with right as its right operand; called just before
    // AddBinaryOp for that "=". value is the number on the display before the "=" (the left
    // operand of the repeat): when it was entered or transformed after the last "=", it is
    // written as a line of its own first.
    void AddRepeatOp(std::string_view op, const num::BigFloat& right, const num::BigFloat& value);
    // The unary operation op turned operand into result.
    void AddUnaryOp(std::string_view op, const num::BigFloat& operand, const num::BigFloat& result);
    // The display got a new operand: typing, backspace, clear entry, a recalled or pasted number,
    // a constant; also the first step of "C". The one event for every way a value is entered.
    void OnValueEntered();
    // The second and third steps of "C".
    void ClearCurrentLine();
    void AddSeparator();

    // Other callers.
    void ClearTape();
    void SetZeroLevelLimit(int64_t limit);

    // The newest count lines and then the line under way, with text as its expression. Numbers
    // are formatted with the display's rounding settings for 12 characters.
    std::vector<shared::CalcHistoryLine> LastLines(const CalcDisplay& display,
                                                   std::string_view text, int64_t count) const;
    // Hands the tape, and then the line under way (the display's text), to an exporter.
    void ExportTo(TapeVisitor& exporter, const CalcDisplay& display) const;

    // After History, LastOp and the flags were set from a saved record: counts the lines, drops
    // the oldest beyond the limit (untold: the tape shows the lines afresh), a line to continue
    // only when there is one, and shows the pending entry.
    void AdoptRestoredLines();

  private:
    class TokenFormatter;

    void FinishIfFinal();
    // Writes the pending entry with v as its number (unless unary functions keep their operand)
    // and clears it.
    void CommitNumber(const std::optional<num::BigFloat>& v);
    // After "=": the result waiting as the pending entry goes to the tape.
    void CommitResult();
    void AppendLastOp(const LastOpItem& e);
    void AddItem(std::shared_ptr<Item> line);
    void TrimToLimit(bool newLine);
    // Drops the oldest lines beyond ZeroLevelLimit and tells the tape.
    void DropOverLimit();
    void SetBracketResult(const num::BigFloat& v);
    void NotifyDisplay();
    void DropOldest(int64_t count);

    void AddEquals(const num::BigFloat& value, const num::BigFloat& result);
    void AddOpenBracket();
    void AddCloseBracket(const num::BigFloat& value, const num::BigFloat& result);

    static void ExportItem(TapeVisitor& exporter, const Item& line, TokenFormatter& formatter);
};

}  // namespace engine
