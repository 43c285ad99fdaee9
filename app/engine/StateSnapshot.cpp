/*
 * Assembles JSON text by hand around separately encoded tape lines. The constructor dumps the
 * other records, reopens that object to append the tape's record up to its list, and collects one
 * text per line. Text, Write and Size all rely on the same layout of head, comma-separated lines
 * and closing brackets, so a change to one must be made in the others.
 */
#include "app/engine/StateSnapshot.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/engine/CalcHistoryCodec.h"

namespace engine {

namespace {

constexpr std::string_view kHistoryKey = "history";
// After the last line: the list, the tape's record, the file.
constexpr std::string_view kEnd = "]}}";

}  // namespace

StateSnapshot::StateSnapshot(nlohmann::json top, const CalcHistory& history) {
    if (!top.is_object()) top = nlohmann::json::object();
    // Without this an old "history" would stand beside the appended one as a duplicate key.
    top.erase(std::string(kHistoryKey));
    head_ = top.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    head_.pop_back();  // the closing brace
    // An empty object leaves just "{" here, and a comma after it would be invalid JSON.
    if (head_.size() > 1) head_ += ',';
    head_ += '"';
    head_ += kHistoryKey;
    head_ += "\":";
    head_ += CalcHistoryCodec::TextBeforeLines(history);
    lines_.reserve(history.History.size());
    for (const auto& line : history.History) lines_.push_back(CalcHistoryCodec::LineText(*line));
}

size_t StateSnapshot::Size() const {
    size_t size = head_.size() + kEnd.size();
    for (const auto& line : lines_) size += line.text.size() + 1;
    // Each line was counted with a comma, but n lines have n - 1: three lines of 10 bytes add 32,
    // not 33.
    return lines_.empty() ? size : size - 1;
}

std::string StateSnapshot::Text() const {
    std::string text;
    text.reserve(Size());
    text = head_;
    bool first = true;
    for (const auto& line : lines_) {
        if (!first) text += ',';
        first = false;
        text += line.text;
    }
    text += kEnd;
    return text;
}

bool StateSnapshot::Write(const Sink& sink) const {
    std::string piece;
    piece.reserve(std::min(Size(), kPieceBytes + (64 << 10)));
    piece = head_;
    bool first = true;
    for (const auto& line : lines_) {
        if (!first) piece += ',';
        first = false;
        piece += line.text;
        if (piece.size() >= kPieceBytes) {
            // The view is valid only during the call, as the buffer is cleared and refilled
            // afterwards.
            if (!sink(piece)) return false;
            piece.clear();
        }
    }
    piece += kEnd;
    return sink(piece);
}

bool StateSnapshot::SameText(const StateSnapshot& other) const {
    if (head_ != other.head_ || lines_.size() != other.lines_.size()) return false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view a = lines_[i].text, b = other.lines_[i].text;
        // Same address and length means shared text, which skips the byte comparison.
        if ((a.data() != b.data() || a.size() != b.size()) && a != b) return false;
    }
    return true;
}

}  // namespace engine
