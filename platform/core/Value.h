#pragma once

// Usage: the value model of property lists and user defaults.
//   core::Value v = core::Value::Array{core::Value("Op"), core::Value(int64_t{3})};
//   if (auto* s = v.AsString()) ...;   // typed access without conversion; nullptr on another type

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace core {

// One property-list value: boolean, integer, real, text, raw bytes, array or dictionary.
class Value {
  public:
    struct Data {
        std::string bytes;
        bool operator==(const Data&) const = default;
    };
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;
    enum class Type { kBool, kInteger, kReal, kString, kData, kArray, kDictionary };

    Value() : v_(std::int64_t{0}) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(Data d) : v_(std::move(d)) {}
    Value(Array a) : v_(std::move(a)) {}
    Value(Dictionary d) : v_(std::move(d)) {}

    static Value FromBytes(std::string bytes) { return Value(Data{std::move(bytes)}); }

    Type GetType() const { return static_cast<Type>(v_.index()); }

    const bool* AsBool() const { return std::get_if<bool>(&v_); }
    const std::int64_t* AsInteger() const { return std::get_if<std::int64_t>(&v_); }
    const double* AsReal() const { return std::get_if<double>(&v_); }
    const std::string* AsString() const { return std::get_if<std::string>(&v_); }
    const Data* AsData() const { return std::get_if<Data>(&v_); }
    const Array* AsArray() const { return std::get_if<Array>(&v_); }
    const Dictionary* AsDictionary() const { return std::get_if<Dictionary>(&v_); }
    Array* AsArray() { return std::get_if<Array>(&v_); }
    Dictionary* AsDictionary() { return std::get_if<Dictionary>(&v_); }

    // Dictionary member, or nullptr when this is no dictionary or the key is missing.
    const Value* Find(const std::string& key) const {
        const Dictionary* d = AsDictionary();
        if (!d) return nullptr;
        auto it = d->find(key);
        return it == d->end() ? nullptr : &it->second;
    }

    bool operator==(const Value&) const = default;

  private:
    std::variant<bool, std::int64_t, double, std::string, Data, Array, Dictionary> v_;
};

}  // namespace core
