/*
 * Gives native values (text, arrays, dictionaries, bytes, dates, big numbers and URLs) a runtime
 * class and a printable description. Each RuntimeClass specialisation defines its class on the
 * first call and keeps it in a function-local static; the methods added there read the wrapped
 * value through Held. The descriptions of containers, bytes and URLs come from the shared helpers
 * at the top. BridgedClasses forces all seven definitions at once.
 */
#include "platform/runtime/Bridged.h"

#include <cstdio>
#include <ctime>
#include <string_view>

#include "platform/runtime/Class.h"

namespace rt {

namespace {

using Args = std::vector<Slot>;

// The cast is unchecked, so self must be a non-null Bridged<T>. The lambdas below keep to this by
// asking for the T whose class they are registered on. The reference lives no longer than the
// object.
template <class T>
const T& Held(const ObjectPtr& self) {
    return static_cast<const Bridged<T>&>(*self).Get();
}

ObjectPtr Text(std::string text) {
    return Bridged<std::string>::Make(std::move(text));
}

// The unsigned loop variable matters: a signed byte 0xff would be widened to a negative int and
// print as more than two digits. The buffer holds two digits and the terminator.
std::string Hex(std::string_view bytes) {
    std::string hex;
    char byte[3];
    for (unsigned char c : bytes) {
        std::snprintf(byte, sizeof byte, "%02x", c);
        hex += byte;
    }
    return hex;
}

// Declared ahead because the array and dictionary overloads call it for their elements, and it
// calls them back for nested values.
std::string Describe(const core::Value& value);

// Elements are joined by commas, so the integer 1 and the boolean true give (1, 1); text inside is
// not quoted.
std::string Describe(const core::Value::Array& array) {
    std::string text = "(";
    for (size_t i = 0; i < array.size(); ++i) text += (i ? ", " : "") + Describe(array[i]);
    return text + ")";
}

std::string Describe(const core::Value::Dictionary& dictionary) {
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : dictionary) {
        text += (first ? "" : "; ") + key + " = " + Describe(value);
        first = false;
    }
    return text + "}";
}

// The last line takes anything not matched above as a dictionary, so a further kind needs its test
// before it. Reals get 17 significant digits, enough to read back the same double: 0.1 prints as
// 0.10000000000000001.
std::string Describe(const core::Value& value) {
    if (auto* b = value.AsBool()) return *b ? "1" : "0";
    if (auto* i = value.AsInteger()) return std::to_string(*i);
    if (auto* d = value.AsReal()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", *d);
        return text;
    }
    if (auto* s = value.AsString()) return *s;
    if (auto* data = value.AsData()) return "<" + Hex(data->bytes) + ">";
    if (auto* a = value.AsArray()) return Describe(*a);
    return Describe(*value.AsDictionary());
}

// Code units of the text in UTF-16, as text lengths are counted on the runtime's side.
int64_t Utf16Length(std::string_view text) {
    int64_t n = 0;
    for (unsigned char c : text) {
        // Each byte that is not a continuation byte starts a code point and counts one. A lead
        // byte from 0xF0 up starts a four-byte code point, which takes a surrogate pair, so it
        // counts one more: é gives 1, an emoji of four bytes gives 2.
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

// Parts are joined as they are, with no escaping added. The port is written only after a host.
// Query items q=1 and r without a value give ?q=1&r, and a list that is present but empty still
// leaves the question mark.
std::string UrlText(const core::Url& url) {
    std::string text = url.scheme + ":";
    if (url.host) {
        text += "//" + *url.host;
        if (url.port) text += ":" + std::to_string(*url.port);
    }
    text += url.path;
    if (url.queryItems) {
        text += "?";
        for (size_t i = 0; i < url.queryItems->size(); ++i) {
            const auto& item = (*url.queryItems)[i];
            text += (i ? "&" : "") + item.name + (item.value ? "=" + *item.value : "");
        }
    }
    if (url.fragment) text += "#" + *url.fragment;
    return text;
}

}  // namespace

template <>
Class& Bridged<std::string>::RuntimeClass() {
    static Class& cls = []() -> Class& {
        Class& c = Class::Define("String", &Class::Root());
        // The code in the signature goes with the type handed to Slot::Of: q with int64_t, d with
        // double, @ with an object. Change both together.
        c.AddMethod("length", {"q", {}}, [](const ObjectPtr& o, const Args&) {
            return Slot::Of(Utf16Length(Held<std::string>(o)));
        });
        return c;
    }();
    return cls;
}
template <>
std::string Bridged<std::string>::Description() const {
    return value_;
}

template <>
Class& Bridged<core::Value::Array>::RuntimeClass() {
    static Class& cls = []() -> Class& {
        Class& c = Class::Define("Array", &Class::Root());
        c.AddMethod("count", {"q", {}}, [](const ObjectPtr& o, const Args&) {
            return Slot::Of(static_cast<int64_t>(Held<core::Value::Array>(o).size()));
        });
        return c;
    }();
    return cls;
}
template <>
std::string Bridged<core::Value::Array>::Description() const {
    return Describe(value_);
}

template <>
Class& Bridged<core::Value::Dictionary>::RuntimeClass() {
    static Class& cls = []() -> Class& {
        Class& c = Class::Define("Dictionary", &Class::Root());
        c.AddMethod("count", {"q", {}}, [](const ObjectPtr& o, const Args&) {
            return Slot::Of(static_cast<int64_t>(Held<core::Value::Dictionary>(o).size()));
        });
        return c;
    }();
    return cls;
}
template <>
std::string Bridged<core::Value::Dictionary>::Description() const {
    return Describe(value_);
}

template <>
Class& Bridged<core::Value::Data>::RuntimeClass() {
    static Class& cls = []() -> Class& {
        Class& c = Class::Define("Data", &Class::Root());
        // Counts bytes, where String's length counts UTF-16 units.
        c.AddMethod("length", {"q", {}}, [](const ObjectPtr& o, const Args&) {
            return Slot::Of(static_cast<int64_t>(Held<core::Value::Data>(o).bytes.size()));
        });
        return c;
    }();
    return cls;
}
template <>
std::string Bridged<core::Value::Data>::Description() const {
    return "<" + Hex(value_.bytes) + ">";
}

template <>
Class& Bridged<Date>::RuntimeClass() {
    static Class& cls = []() -> Class& {
        Class& c = Class::Define("Date", &Class::Root());
        c.AddMethod("timeIntervalSince1970", {"d", {}}, [](const ObjectPtr& o, const Args&) {
            // A duration of double keeps the fraction: 1500 ms gives 1.5.
            const auto since = Held<Date>(o).time_since_epoch();
            return Slot::Of(std::chrono::duration<double>(since).count());
        });
        return c;
    }();
    return cls;
}
template <>
std::string Bridged<Date>::Description() const {
    // Whole seconds only. gmtime_r fills the local struct in UTC, which is why the offset can be a
    // literal +0000.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(value_);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

template <>
Class& Bridged<num::BigFloat>::RuntimeClass() {
    static Class& cls = Class::Define("DecimalNumber", &Class::Root());
    return cls;
}
template <>
std::string Bridged<num::BigFloat>::Description() const {
    return value_.Description();
}

template <>
Class& Bridged<core::Url>::RuntimeClass() {
    static Class& cls = []() -> Class& {
        Class& c = Class::Define("URL", &Class::Root());
        c.AddMethod("absoluteString", {"@", {}}, [](const ObjectPtr& o, const Args&) {
            return Slot::Of(Text(UrlText(Held<core::Url>(o))));
        });
        c.AddMethod("scheme", {"@", {}}, [](const ObjectPtr& o, const Args&) {
            return Slot::Of(Text(Held<core::Url>(o).scheme));
        });
        c.AddMethod("host", {"@", {}}, [](const ObjectPtr& o, const Args&) {
            const auto& host = Held<core::Url>(o).host;
            // A URL without a host answers with a null object, not empty text.
            return Slot::Of(host ? Text(*host) : nullptr);
        });
        return c;
    }();
    return cls;
}
template <>
std::string Bridged<core::Url>::Description() const {
    return UrlText(value_);
}

// These must follow the specialisations above: a member may not be specialised once its class has
// been instantiated.
template class Bridged<std::string>;
template class Bridged<core::Value::Array>;
template class Bridged<core::Value::Dictionary>;
template class Bridged<core::Value::Data>;
template class Bridged<Date>;
template class Bridged<num::BigFloat>;
template class Bridged<core::Url>;

// Without this a class is defined only when its RuntimeClass is first called. Calling it again
// just returns the classes already made.
void BridgedClasses() {
    Bridged<std::string>::RuntimeClass();
    Bridged<core::Value::Array>::RuntimeClass();
    Bridged<core::Value::Dictionary>::RuntimeClass();
    Bridged<core::Value::Data>::RuntimeClass();
    Bridged<Date>::RuntimeClass();
    Bridged<num::BigFloat>::RuntimeClass();
    Bridged<core::Url>::RuntimeClass();
}

}  // namespace rt
