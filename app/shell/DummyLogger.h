#pragma once

#include "app/shell/Logger.h"

namespace shell {

// The logger while the trace is off: takes every call and writes nothing.
class DummyLogger : public Logger {
  public:
    static DummyLogger& Shared();

    void Log(const std::vector<std::string>&) override {}
    void Open() override {}
    void Close() override {}
};

}  // namespace shell
