#pragma once

#include <cstdint>
#include <string>

#include "app/engine/CalcHistory.h"

namespace engine {

// A visitor of the tape, the base of its exporters. The history's walk (ExportTo) calls MaxItems
// once, then per line BeginItem, AddText for each token and EndItem, and last the same three for
// the line under way. The base does nothing.
class TapeVisitor {
  public:
    virtual ~TapeVisitor() = default;

    // How many of the newest lines to export; 0 (every line) here.
    virtual int64_t MaxItems() { return 0; }
    // Starts a line with its operator text; line is null for the line under way.
    virtual void BeginItem(const std::string& opText, const CalcHistory::Item* line) {
        (void)opText;
        (void)line;
    }
    // Adds one token's text; token is null for the line under way.
    virtual void AddText(const std::string& text, const CalcHistory::Subitem* token) {
        (void)text;
        (void)token;
    }
    virtual void EndItem() {}
};

}  // namespace engine
