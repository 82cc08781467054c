// A strict reader of JSON text (RFC 8259), with which the tests read the program's reports back.
// It takes only what the standard allows: UTF-8 throughout, no raw control characters in
// strings, no lone surrogates, no leading zeros, no trailing commas, no key twice in an object,
// nothing after the value. Its own test holds it to Python's json where Python is there.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace testing_support {

struct JsonValue {
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // a string's UTF-8, or a number as written
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in the order written

  // The member named `key`; a null value if there is none.
  const JsonValue& operator[](std::string_view key) const;
  bool contains(std::string_view key) const;
  // The number of items of an array or members of an object.
  std::size_t size() const { return kind == Kind::kArray ? items.size() : members.size(); }

  bool operator==(std::string_view string) const { return kind == Kind::kString && text == string; }
  bool operator==(const char* string) const { return *this == std::string_view(string); }
  bool operator==(bool value) const { return kind == Kind::kBoolean && boolean == value; }
  // An integer equals a number written as exactly its decimal digits.
  template <typename Integer>
  requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>) bool operator==(
      Integer value) const {
    return kind == Kind::kNumber && text == std::to_string(value);
  }
  bool operator==(const JsonValue&) const = default;
};

// `text` as one JSON value, or nothing if it is not JSON.
std::optional<JsonValue> parseJson(std::string_view text);

// The value written back as compact JSON, for messages of failed tests.
std::ostream& operator<<(std::ostream& out, const JsonValue& value);

}  // namespace testing_support
