#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Object.h"

namespace rt {

class Class;

// A failure as an object: a domain, a code and a text for people.
class Error : public Object {
  public:
    static Class& RuntimeClass();
    static std::shared_ptr<Error> Make(std::string domain, int64_t code, std::string description);

    const std::string& Domain() const { return domain_; }
    int64_t Code() const { return code_; }
    const std::string& LocalizedDescription() const { return description_; }
    std::string Description() const override;

    explicit Error(const Class& cls) : Object(cls) {}

  private:
    std::string domain_;
    int64_t code_ = 0;
    std::string description_;
};

}  // namespace rt
