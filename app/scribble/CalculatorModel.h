#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/store/Container.h"
#include "platform/store/Model.h"

namespace scribble {

// The application's object model, "CalculatorModel": the scribble pad's pages. Version 2: a
// deleted page's row id is never given to another page.
class CalculatorModel {
  public:
    static constexpr int kVersion = 2;

    static store::Model Make();
    // $XDG_DATA_HOME/tallivo/CalculatorModel.sqlite; nullopt without a data folder.
    static std::optional<std::filesystem::path> DefaultPath(std::string* error = nullptr);
    // The store at `path`, or at the default path, its pages renumbered 0 … n − 1 (by position,
    // then row id); null with `error` when it cannot be opened.
    static std::unique_ptr<store::Container> Open(const std::optional<std::filesystem::path>& path,
                                                  std::string* error = nullptr);
};

}  // namespace scribble
