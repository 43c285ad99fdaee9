#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/CalcHistory.h"

namespace engine {

// The state file's text in parts: everything before the tape's lines, each line's text (shared
// with the line, which keeps it until it changes, so a save encodes only the lines that changed
// since the last one) and the end. Taken on the thread that owns the calculator; written, and
// compared, on any.
class StateSnapshot {
  public:
    // Receives the text in order; false stops the writing.
    using Sink = std::function<bool(std::string_view piece)>;
    // Pieces are about this long: the file can take one while the next is gathered.
    static constexpr size_t kPieceBytes = size_t{1} << 20;

    StateSnapshot() = default;
    // top's keys (the other records, the other subsystems' keys; its own "history" is replaced)
    // and the tape's record under "history", last. Invalid UTF-8 in texts becomes U+FFFD.
    StateSnapshot(nlohmann::json top, const CalcHistory& history);

    std::string Text() const;
    size_t Size() const;
    // The text in pieces of about kPieceBytes that end between lines; false when the sink
    // stopped it.
    bool Write(const Sink& sink) const;
    // Whether the two make the same text (lines shared with the other are not compared again).
    bool SameText(const StateSnapshot& other) const;

  private:
    std::string head_;
    std::vector<CalcHistory::SavedText> lines_;
};

}  // namespace engine
