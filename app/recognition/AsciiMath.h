#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/number/NumberLocale.h"

namespace recognition {

// Reads AsciiMath (what the math-OCR service answers, or the user's edit of the printed form)
// into a small tree of tokens and bracketed groups, flattens needless brackets, prints the tree
// for the user and writes it as a calculator key script. Forgiving: whatever it does not know is
// skipped, and every skip is written to Notes. Only the size limits below are errors; they give
// no tree at all, so the caller never calculates a partial reading.
class AsciiMath {
  public:
    // In this order; `function` is every run of letters and the signs "!", "%", "_", "@".
    enum class CharClass { kBinoperator, kFunction, kNumber, kBracketed, kUnknown };

    // A token (Content and Class) or a group (class `bracketed`, children in text order).
    // Children are shared: Simplify rewires them in place.
    class Element {
      public:
        std::string Content;
        CharClass Class = CharClass::kUnknown;
        std::vector<std::shared_ptr<Element>> BracketedElements;

        Element(std::string content, CharClass cls) : Content(std::move(content)), Class(cls) {}

        // The form shown to the user; the root is printed with isTop true (no outer brackets).
        std::string ExpressionText(bool isTop, const num::NumberLocale& separators) const;
        // "-1", "e", "2" for a group holding just that; "" for anything else.
        std::string SimpleText() const;
        // Drops grouping separators and makes the decimal separator ".".
        void NormalizeNumber(const num::NumberLocale& separators);
        // Lower case; "x", "xx" and "×" become "*", ":" and "÷" become "/", U+2212 becomes "-".
        void NormalizeOperator();
    };
    using ElementPtr = std::shared_ptr<Element>;
    using Elements = std::vector<ElementPtr>;

    // Beyond these a text gives no tree: the recursion of every step is one level per bracket.
    static constexpr size_t kMaxLength = 10000;  // code points of the cleaned text
    static constexpr int kMaxDepth = 100;        // bracket levels
    static constexpr std::string_view kTooLong = "too long";
    static constexpr std::string_view kTooDeep = "too deeply nested";

    // The process locale's separators, read once here.
    AsciiMath();
    explicit AsciiMath(num::NumberLocale separators);

    // Both callers' input cleaning: no spaces, and the service's degree sign "^(@)" or "^@"
    // becomes the postfix "@".
    static std::string Clean(std::string_view text);
    // The sequence both callers run: clean, parse from the start into ExpressionRoot, simplify.
    static AsciiMath Read(std::string_view text);
    static AsciiMath Read(std::string_view text, num::NumberLocale separators);

    // The cleaned text that Read parsed.
    std::string Source;
    // A group, or null when nothing was readable or a limit was passed.
    ElementPtr ExpressionRoot;
    // kTooLong or kTooDeep when a limit was passed, else empty.
    std::string Error;
    // What the reading and the last key script skipped, in order.
    std::vector<std::string> Notes;

    // Reads a group from position up to its closing ")" or the end; null when it holds nothing.
    // At the top level a ")" ends the reading.
    ElementPtr Parse(std::u32string_view text, size_t& position);
    // Replaces every child group that holds a single number or group by what it holds, depth first.
    static void Simplify(Element& element);
    // The root printed at the top level; "" without one.
    std::string ExpressionText() const;
    // The calculator key script of ExpressionRoot (after Simplify); empty without a root. Replaces
    // the notes of an earlier call.
    std::vector<std::string> MakeKeyScript();

    // The class of the code point at position; none at the end.
    std::optional<CharClass> ClassifyChar(std::u32string_view text, size_t position) const;
    // One token from position, after skipping unknown characters; null when none is left.
    ElementPtr ReadToken(std::u32string_view text, size_t& position);

    // Code points of UTF-8 text; each byte that does not decode becomes one U+FFFD.
    static std::u32string Decode(std::string_view text);

  private:
    // The key-script steps work on one list of children, a position in it and the script.
    struct ScriptState {
        const Elements& list;
        size_t position = 0;
        std::vector<std::string>& script;
        // Keys waiting for the operand being emitted (innermost last); "root" also waits for its
        // radicand. A stack instead of recursion: «-sin-sin-…» costs no stack depth.
        std::vector<std::string> pending;
    };

    ElementPtr ParseGroup(std::u32string_view text, size_t& position, int depth);
    void EmitList(const Elements& list, std::vector<std::string>& script);
    void EmitOperator(ScriptState& s);
    void EmitOperand(ScriptState& s);
    // Each returns true when the element's operand follows (its key then waits in pending).
    bool EmitFunction(ScriptState& s);
    bool EmitTrig(ScriptState& s);
    bool EmitLog(ScriptState& s);
    bool SkipInversePower(ScriptState& s);
    static bool IsPostfix(const ScriptState& s);
    void EmitPostfixSigns(ScriptState& s);
    void Note(std::string text);

    num::NumberLocale separators_;
    size_t parseNotes_ = 0;  // Notes before the first key script's
};

}  // namespace recognition
