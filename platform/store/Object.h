#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/Entity.h"
#include "platform/store/Value.h"

namespace store {

class Context;

// A stored object of the main context. Attributes not fetched (a large blob) are read from the
// store on first access; the object tells which attributes it holds. One object per row: the
// context keeps objects without pending changes weakly and objects with pending changes
// strongly until they are saved.
class Object : public std::enable_shared_from_this<Object> {
  public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const Entity& GetEntity() const { return *entity_; }
    // None until the first save.
    std::optional<int64_t> RowId() const { return rowId_; }

    // The value, read from the store first when it is not held (absent when that fails).
    const Value& Get(const std::string& attribute);
    // Setting an equal value is no change.
    void Set(const std::string& attribute, Value value);

    bool IsLoaded(const std::string& attribute) const;
    bool IsChanged(const std::string& attribute) const;
    bool IsInserted() const { return inserted_; }
    bool IsDeleted() const { return deleted_; }
    bool HasChanges() const;

  private:
    friend class Context;

    size_t Index(const std::string& attribute) const;

    const Entity* entity_ = nullptr;
    Context* context_ = nullptr;
    std::optional<int64_t> rowId_;
    std::vector<Value> values_;
    std::vector<bool> loaded_;
    std::vector<bool> changed_;
    bool inserted_ = false;
    bool deleted_ = false;
    bool held_ = false;  // in the context's list of pending objects
};

}  // namespace store
