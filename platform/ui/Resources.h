#pragma once

#include <string>

namespace ui {

// Where the project's resources/ folder is: $TALLIVO_RESOURCES, else resources/ next to the
// executable, else ../share/tallivo/resources beside it.
class Resources {
  public:
    static std::string Folder();
    static std::string Path(const std::string& relative) { return Folder() + "/" + relative; }
};

}  // namespace ui
