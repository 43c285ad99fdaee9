#pragma once

#include "app/dynamic/Logger.h"

namespace dynamic {

// The logger while the trace is off: takes every call and writes nothing.
class DummyLogger : public Logger {
  public:
    static DummyLogger& Shared();

    void Log(const std::vector<std::string>&) override {}
    void Open() override {}
    void Close() override {}
};

}  // namespace dynamic
