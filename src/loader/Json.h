#pragma once
// A small JSON reader for the files a person writes: scene files, scenario files.
//
// It allows // and /* */ comments and keeps the file, line and column of every value, so that
// every complaint about the contents can say where it is: "scene.json:12:18: expected a number".
// Errors in the input are thrown as InputError with that prefix already in the message.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rada::json {

// Bad input from a file: the message starts with "FILE:LINE:COL: ".
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lines and columns count from 1; columns count bytes of UTF-8.
struct Position {
  std::shared_ptr<const std::string> file;
  int line = 0;
  int column = 0;

  // "FILE:LINE:COL"
  std::string Where() const;
};

enum class Type { Null, Bool, Number, String, Array, Object };

// The name of a type for messages: "null", "true or false", "a number", "a string", ...
std::string_view TypeName(Type t);

class Value;

struct Member {
  std::string key;
  Position keyPosition;
  std::unique_ptr<Value> value;  // never null
};

class Value {
 public:
  Value() = default;
  Value(const Value& o);
  Value& operator=(const Value& o);
  Value(Value&&) noexcept = default;
  Value& operator=(Value&&) noexcept = default;
  ~Value();

  Type type() const { return type_; }
  const Position& position() const { return position_; }
  // "FILE:LINE:COL" of the value's first character.
  std::string Where() const { return position_.Where(); }
  // Throws InputError("FILE:LINE:COL: message") pointing at this value.
  [[noreturn]] void Fail(std::string_view message) const;

  bool IsNull() const { return type_ == Type::Null; }
  bool IsBool() const { return type_ == Type::Bool; }
  bool IsNumber() const { return type_ == Type::Number; }
  // A number written without fraction or exponent that fits 64 bits.
  bool IsInteger() const { return type_ == Type::Number && isInteger_; }
  bool IsString() const { return type_ == Type::String; }
  bool IsArray() const { return type_ == Type::Array; }
  bool IsObject() const { return type_ == Type::Object; }

  // Typed reads; a value of another type fails with "expected X, got Y" at this value.
  bool AsBool() const;
  double AsNumber() const;
  float AsFloat() const;      // also rejects values outside the float range
  int64_t AsInteger() const;  // rejects fractions
  int32_t AsInt32() const;    // rejects fractions and values outside 32 bits
  const std::string& AsString() const;
  const std::vector<Value>& AsArray() const;
  const std::vector<Member>& AsObject() const;

  // Object members. Find gives null when absent; Get fails with `missing "key"` at the object.
  const Value* Find(std::string_view key) const;
  const Value& Get(std::string_view key) const;
  const Member* FindMember(std::string_view key) const;
  // Fails at the first member whose key is not in `allowed`: `unknown key "x" (what)`.
  void ExpectOnlyKeys(std::initializer_list<std::string_view> allowed, std::string_view what) const;

  // The value written back as compact JSON text (numbers as they were written).
  std::string ToText() const;
  // Same type and contents; numbers compare by value, object members by key regardless of order.
  bool Equals(const Value& o) const;

  // ---- Building (the parser, and tests that make values by hand) ----
  static Value MakeNull(Position p = {});
  static Value MakeBool(bool b, Position p = {});
  static Value MakeNumber(double d, std::string text, Position p = {});
  static Value MakeString(std::string s, Position p = {});
  static Value MakeArray(std::vector<Value> items, Position p = {});
  static Value MakeObject(std::vector<Member> members, Position p = {});

 private:
  [[noreturn]] void FailType(std::string_view expected) const;

  Type type_ = Type::Null;
  Position position_;
  bool bool_ = false;
  bool isInteger_ = false;
  double number_ = 0;
  int64_t integer_ = 0;
  std::string text_;  // a string's contents, or a number as written
  std::vector<Value> items_;
  std::vector<Member> members_;
};

// Parses a whole document; `file` names it in messages. Throws InputError.
Value Parse(std::string_view text, std::string file);
// Reads and parses a file; an unreadable file is an InputError "FILE: cannot read ...".
Value ParseFile(const std::string& path);

// Writes `s` as a JSON string literal with quotes, escaping what JSON requires.
std::string Quote(std::string_view s);
// `s` between double quotes as it stands, for messages that name a value ("Apteek").
std::string Quoted(std::string_view s);

}  // namespace rada::json
