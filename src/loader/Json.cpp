#include "loader/Json.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "loader/InputFile.h"

namespace rada::json {

// Gives "tour.json:12:5", or "<input>:12:5" for a position without a file.
std::string Position::Where() const {
  std::string out = file ? *file : std::string("<input>");
  out += ':';
  out += std::to_string(line);
  out += ':';
  out += std::to_string(column);
  return out;
}

// The words are chosen to fit after "expected" and "got" in FailType's message.
std::string_view TypeName(Type t) {
  switch (t) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return "true or false";
    case Type::Number:
      return "a number";
    case Type::String:
      return "a string";
    case Type::Array:
      return "an array";
    case Type::Object:
      return "an object";
  }
  return "?";
}

// ---- Value ----

Value::Value(const Value& o)
    : type_(o.type_),
      position_(o.position_),
      bool_(o.bool_),
      isInteger_(o.isInteger_),
      number_(o.number_),
      integer_(o.integer_),
      text_(o.text_),
      items_(o.items_) {
  // Members own their values through unique pointers, which cannot be copied, so each value is
  // cloned and the whole subtree with it. The copy shares no nodes with the original.
  members_.reserve(o.members_.size());
  for (const Member& m : o.members_) {
    members_.push_back(Member{m.key, m.keyPosition, std::make_unique<Value>(*m.value)});
  }
}

Value& Value::operator=(const Value& o) {
  if (this != &o) {
    // The copy is complete before the old content goes, so assigning a value from one of its own
    // descendants works, and a failed allocation leaves this value as it was.
    Value copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Value::~Value() = default;

void Value::Fail(std::string_view message) const { throw InputError(Where() + ": " + std::string(message)); }

void Value::FailType(std::string_view expected) const {
  Fail("expected " + std::string(expected) + ", got " + std::string(TypeName(type_)));
}

bool Value::AsBool() const {
  if (type_ != Type::Bool) FailType("true or false");
  return bool_;
}

double Value::AsNumber() const {
  if (type_ != Type::Number) FailType("a number");
  return number_;
}

float Value::AsFloat() const {
  const double d = AsNumber();
  // Checked before the cast, which has no defined result for a double outside the float range:
  // 1e39 is refused, while 0.1 is just rounded to the nearest float.
  if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    Fail("the number " + text_ + " is too large for a 32-bit float");
  }
  return static_cast<float>(d);
}

int64_t Value::AsInteger() const {
  if (type_ != Type::Number) FailType("an integer");
  // Whether a number is an integer was settled by its spelling in MakeNumber, so 5.0 and 5e0 are
  // refused here although their value is whole.
  if (!isInteger_) Fail("expected an integer, got " + text_);
  return integer_;
}

int32_t Value::AsInt32() const {
  const int64_t i = AsInteger();
  // 2147483647 is the largest value accepted; 2147483648 is refused rather than wrapped to a
  // negative number.
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
    Fail("the integer " + text_ + " does not fit 32 bits");
  }
  return static_cast<int32_t>(i);
}

const std::string& Value::AsString() const {
  if (type_ != Type::String) FailType("a string");
  return text_;
}

const std::vector<Value>& Value::AsArray() const {
  if (type_ != Type::Array) FailType("an array");
  return items_;
}

const std::vector<Member>& Value::AsObject() const {
  if (type_ != Type::Object) FailType("an object");
  return members_;
}

// Searches in written order and gives null both for a missing key and for a value that is not an
// object. The pointer belongs to this value and must not be used after its members change.
const Member* Value::FindMember(std::string_view key) const {
  if (type_ != Type::Object) return nullptr;
  for (const Member& m : members_) {
    if (m.key == key) return &m;
  }
  return nullptr;
}

const Value* Value::Find(std::string_view key) const {
  const Member* m = FindMember(key);
  return m != nullptr ? m->value.get() : nullptr;
}

const Value& Value::Get(std::string_view key) const {
  // Called for its type check alone: without it, a string or an array would be reported as missing
  // the key instead of as the wrong type.
  AsObject();
  const Value* v = Find(key);
  if (v == nullptr) Fail("missing \"" + std::string(key) + "\"");
  return *v;
}

void Value::ExpectOnlyKeys(std::initializer_list<std::string_view> allowed, std::string_view what) const {
  // Stops at the first unknown key and lists the allowed ones in the message. The position is that
  // of the key, not of the object, so the message points at the misspelt word.
  for (const Member& m : AsObject()) {
    if (std::find(allowed.begin(), allowed.end(), m.key) != allowed.end()) continue;
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about `"..." + std::string`.
    std::string msg = "unknown key \"";
    msg += m.key;
    msg += '"';
    if (!what.empty()) {
      msg += ' ';
      msg += what;
    }
    std::string known;
    for (std::string_view k : allowed) {
      if (!known.empty()) known += ", ";
      known += k;
    }
    msg += " (known: ";
    msg += known.empty() ? std::string_view("none") : std::string_view(known);
    msg += ')';
    throw InputError(m.keyPosition.Where() + ": " + msg);
  }
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about `"\"" + std::string(s)`.
std::string Quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += s;
  out += '"';
  return out;
}

// Unlike Quoted, this escapes, so the result is a valid JSON string literal. Bytes from 0x80 up
// pass unchanged, which keeps UTF-8 text readable.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// Writes compact JSON on one line, without the comments and spacing of the source. Members keep
// their order, and numbers come out as they were spelled, so 1.50 does not turn into 1.5.
std::string Value::ToText() const {
  switch (type_) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return bool_ ? "true" : "false";
    case Type::Number:
      return text_;
    case Type::String:
      return Quote(text_);
    case Type::Array: {
      std::string out = "[";
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) out += ',';
        out += items_[i].ToText();
      }
      return out + "]";
    }
    case Type::Object: {
      std::string out = "{";
      for (size_t i = 0; i < members_.size(); ++i) {
        if (i > 0) out += ',';
        out += Quote(members_[i].key) + ":" + members_[i].value->ToText();
      }
      return out + "}";
    }
  }
  return "null";
}

bool Value::Equals(const Value& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::Null:
      return true;
    case Type::Bool:
      return bool_ == o.bool_;
    case Type::Number:
      // Compared by value, not by spelling: 1, 1.0 and 1e0 are equal.
      return number_ == o.number_;
    case Type::String:
      return text_ == o.text_;
    case Type::Array:
      if (items_.size() != o.items_.size()) return false;
      for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i].Equals(o.items_[i])) return false;
      }
      return true;
    case Type::Object:
      // Member order does not matter. Equal counts plus a match for each key are enough because
      // keys within an object are unique, as the parser ensures; a caller of MakeObject must
      // ensure it too.
      if (members_.size() != o.members_.size()) return false;
      for (const Member& m : members_) {
        const Value* other = o.Find(m.key);
        if (other == nullptr || !m.value->Equals(*other)) return false;
      }
      return true;
  }
  return false;
}

Value Value::MakeNull(Position p) {
  // The type is left alone, so this relies on a default-made Value being null.
  Value v;
  v.position_ = std::move(p);
  return v;
}

Value Value::MakeBool(bool b, Position p) {
  Value v;
  v.type_ = Type::Bool;
  v.bool_ = b;
  v.position_ = std::move(p);
  return v;
}

// The caller passes the number both as parsed and as written; the two must agree, since AsNumber
// uses the first and ToText and the error messages use the second.
Value Value::MakeNumber(double d, std::string text, Position p) {
  Value v;
  v.type_ = Type::Number;
  v.number_ = d;
  v.text_ = std::move(text);
  v.position_ = std::move(p);
  // Integers are the numbers written without fraction or exponent.
  const std::string& t = v.text_;
  if (!t.empty() && t.find_first_of(".eE") == std::string::npos) {
    int64_t i = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
    // The whole text must be taken and fit 64 bits. 9223372036854775808 is one too large, so it
    // stays a number but AsInteger refuses it.
    if (ec == std::errc() && end == t.data() + t.size()) {
      v.isInteger_ = true;
      v.integer_ = i;
    }
  }
  return v;
}

Value Value::MakeString(std::string s, Position p) {
  Value v;
  v.type_ = Type::String;
  v.text_ = std::move(s);
  v.position_ = std::move(p);
  return v;
}

Value Value::MakeArray(std::vector<Value> items, Position p) {
  Value v;
  v.type_ = Type::Array;
  v.items_ = std::move(items);
  v.position_ = std::move(p);
  return v;
}

Value Value::MakeObject(std::vector<Member> members, Position p) {
  Value v;
  v.type_ = Type::Object;
  v.members_ = std::move(members);
  v.position_ = std::move(p);
  return v;
}

// ---- Parser ----

namespace {

// Nesting deeper than this is refused rather than risking the stack.
constexpr int kMaxDepth = 256;

// Holds the state of one pass over one document. The offset, line and column must move together,
// so the text is consumed through Advance, or through CopyUtf8 for a multi-byte letter.
class Parser {
 public:
  Parser(std::string_view text, std::string file) : text_(text), file_(std::make_shared<std::string>(file)) {
    // A UTF-8 byte order mark is not part of the document.
    if (text_.size() >= 3 && text_.substr(0, 3) == "\xEF\xBB\xBF") Advance(3);
  }

  Value Document() {
    SkipSpace();
    if (AtEnd()) FailHere("the file is empty, expected a JSON value");
    Value v = ParseValue(0);
    // Space and comments may follow the value, but a second value may not: "1 2" fails at the 2.
    SkipSpace();
    if (!AtEnd()) FailHere("unexpected " + Describe() + " after the end of the document");
    return v;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  // The null character at the end matches no JSON token, so callers can compare without testing
  // for the end first. A real null byte in the text looks the same; AtEnd tells them apart.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void Advance(size_t n = 1) {
    // Stops at the end of the text, so asking for more than is left is harmless. A tab or carriage
    // return counts as one column.
    for (size_t i = 0; i < n && pos_ < text_.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
      if (c == '\n') {
        ++line_;
        column_ = 1;
      } else {
        ++column_;
      }
    }
  }

  // Positions share one copy of the file name, so keeping one in every value and key costs little,
  // and the name lives on after the parser is gone.
  Position Here() const { return Position{file_, line_, column_}; }

  [[noreturn]] void FailAt(const Position& p, const std::string& message) const {
    throw InputError(p.Where() + ": " + message);
  }
  [[noreturn]] void FailHere(const std::string& message) const { FailAt(Here(), message); }

  // What stands at the current position, for messages.
  std::string Describe() const {
    if (AtEnd()) return "end of file";
    const unsigned char c = static_cast<unsigned char>(Peek());
    // Bytes outside printable ASCII are shown in hexadecimal, since half of a multi-byte letter
    // would make the message itself invalid text.
    if (c < 0x20 || c >= 0x7f) {
      static const char* hex = "0123456789ABCDEF";
      std::string s = "byte 0x";
      s += hex[c >> 4];
      s += hex[c & 15];
      return s;
    }
    return std::string("'") + static_cast<char>(c) + "'";
  }

  void SkipSpace() {
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        Advance();
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
        // An unclosed comment is noticed only at the end of the file, so its start is kept for the
        // message.
        const Position start = Here();
        Advance(2);
        while (true) {
          if (AtEnd()) FailAt(start, "unterminated /* comment");
          if (Peek() == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            Advance(2);
            break;
          }
          Advance();
        }
      } else {
        return;
      }
    }
  }

  Value ParseValue(int depth) {
    // The document's own value has depth 0 and each array or object adds one, so a value at depth
    // 257 is refused before the recursion goes further.
    if (depth > kMaxDepth) FailHere("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    // Taken before the value is parsed, because a value's position is where it starts.
    const Position at = Here();
    const char c = Peek();
    switch (c) {
      case '{':
        return ParseObject(depth);
      case '[':
        return ParseArray(depth);
      case '"':
        return Value::MakeString(ParseString(), at);
      case 't':
        ExpectWord("true");
        return Value::MakeBool(true, at);
      case 'f':
        ExpectWord("false");
        return Value::MakeBool(false, at);
      case 'n':
        ExpectWord("null");
        return Value::MakeNull(at);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber();
        FailHere("expected a JSON value, got " + Describe());
    }
  }

  void ExpectWord(std::string_view word) {
    const Position at = Here();
    // Near the end the piece is simply shorter than the word and so differs from it: "tru" is
    // refused without reading past the text.
    if (text_.substr(pos_, word.size()) != word)
      FailAt(at, "expected a JSON value (did you mean " + std::string(word) + "?)");
    Advance(word.size());
    // The word must also end here: "true," passes, "trueish" and "null_" do not.
    const char next = Peek();
    if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9') || next == '_') {
      FailAt(at, "expected a JSON value (did you mean " + std::string(word) + "?)");
    }
  }

  // Checks the JSON grammar by hand before converting, since strtod alone would also take "+1",
  // ".5", "0x10" and "inf".
  Value ParseNumber() {
    const Position at = Here();
    const size_t start = pos_;
    if (Peek() == '-') Advance();
    // A leading 0 must be the whole integer part: 0, -0 and 0.5 pass, 012 does not.
    if (Peek() == '0') {
      Advance();
      if (Peek() >= '0' && Peek() <= '9') FailAt(at, "a number may not start with 0");
    } else if (Peek() >= '1' && Peek() <= '9') {
      while (Peek() >= '0' && Peek() <= '9') Advance();
    } else {
      FailAt(at, "expected a digit in the number");
    }
    if (Peek() == '.') {
      Advance();
      if (!(Peek() >= '0' && Peek() <= '9')) FailHere("expected a digit after the decimal point");
      while (Peek() >= '0' && Peek() <= '9') Advance();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      Advance();
      if (Peek() == '+' || Peek() == '-') Advance();
      if (!(Peek() >= '0' && Peek() <= '9')) FailHere("expected a digit in the exponent");
      while (Peek() >= '0' && Peek() <= '9') Advance();
    }
    // strtod needs a terminated string, which a view into the document is not. The copy is then
    // kept as the number's spelling.
    std::string text(text_.substr(start, pos_ - start));
    // strtod is locale-bound but the program never changes the C locale from "C".
    errno = 0;
    const double d = std::strtod(text.c_str(), nullptr);
    // strtod may report ERANGE for numbers too small as well, hence the test for infinity: 1e400
    // is refused, 1e-400 is accepted as a value at or near zero.
    if (errno == ERANGE && std::isinf(d)) FailAt(at, "the number " + text + " is too large");
    return Value::MakeNumber(d, std::move(text), at);
  }

  // Spreads the code point over one to four bytes, six bits in each byte after the first. U+20AC
  // takes the three-byte branch: 0xE0|0x2, 0x80|0x02, 0x80|0x2C, which is E2 82 AC. The caller has
  // already ruled out lone surrogates.
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  uint32_t ParseHex4() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = Peek();
      // Each digit moves the earlier ones up four bits, so "20ac" builds 0x2, 0x20, 0x20a, 0x20ac.
      // Text that ends early fails as a wrong digit.
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        FailHere("expected four hex digits after \\u");
      }
      Advance();
    }
    return v;
  }

  // Checks one UTF-8 sequence starting at pos_ and copies it; rejects malformed bytes.
  void CopyUtf8(std::string& out) {
    const unsigned char c = static_cast<unsigned char>(Peek());
    int extra = 0;
    uint32_t cp = 0;
    // The first byte tells the length and holds the top bits. 0xC0 and 0xC1 could only begin a
    // two-byte form of ASCII, 0x80 to 0xBF are continuation bytes, and above 0xF4 lies nothing in
    // Unicode, so all of these are refused.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      FailHere("invalid UTF-8 (" + Describe() + ") in a string");
    }
    // The last byte of the sequence is at pos_ + extra, so that index must still lie inside the
    // text before the loop reads it.
    if (pos_ + static_cast<size_t>(extra) >= text_.size()) {
      FailHere("invalid UTF-8 (truncated sequence) in a string");
    }
    for (int i = 1; i <= extra; ++i) {
      const unsigned char cc = static_cast<unsigned char>(text_[pos_ + static_cast<size_t>(i)]);
      if ((cc & 0xC0) != 0x80) FailHere("invalid UTF-8 (" + Describe() + ") in a string");
      cp = (cp << 6) | (cc & 0x3F);
    }
    // A code point must use its shortest form: E0 80 AF would spell "/" in three bytes, giving
    // 0x2F, below 0x800. The two-byte case needs no test because the first byte starts at 0xC2.
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      FailHere("invalid UTF-8 (" + Describe() + ") in a string");
    }
    out.append(text_.substr(pos_, static_cast<size_t>(extra) + 1));
    // A multi-byte letter is one column.
    pos_ += static_cast<size_t>(extra) + 1;
    ++column_;
  }

  std::string ParseString() {
    const Position start = Here();
    Advance();  // the opening quote
    std::string out;
    while (true) {
      if (AtEnd()) FailAt(start, "unterminated string");
      const unsigned char c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        Advance();
        return out;
      }
      // Tested before the other control characters so that a forgotten closing quote is reported
      // at the string's start, not as a stray control character at the line's end.
      if (c == '\n') FailAt(start, "unterminated string (a line ends inside it)");
      if (c < 0x20) FailHere("control character (" + Describe() + ") in a string; write it as an escape");
      if (c >= 0x80) {
        CopyUtf8(out);
        continue;
      }
      if (c != '\\') {
        out += static_cast<char>(c);
        Advance();
        continue;
      }
      // Errors in an escape point at its backslash, even when they are noticed several characters
      // later.
      const Position esc = Here();
      Advance();
      const char e = Peek();
      Advance();
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp = ParseHex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (Peek() != '\\' || pos_ + 1 >= text_.size() || text_[pos_ + 1] != 'u') {
              FailAt(esc, "a \\u escape of a high surrogate must be followed by a low surrogate");
            }
            Advance(2);
            const uint32_t lo = ParseHex4();
            if (lo < 0xDC00 || lo > 0xDFFF)
              FailAt(esc, "a \\u escape of a high surrogate must be followed by a low surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            FailAt(esc, "a lone low surrogate in a \\u escape");
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          FailAt(esc, "unknown escape in a string");
      }
    }
  }

  Value ParseArray(int depth) {
    const Position at = Here();
    Advance();  // [
    std::vector<Value> items;
    SkipSpace();
    if (Peek() == ']') {
      Advance();
      return Value::MakeArray(std::move(items), at);
    }
    while (true) {
      SkipSpace();
      if (AtEnd()) FailAt(at, "unterminated array");
      // An empty array has already returned above, so a bracket here can only follow a comma.
      if (Peek() == ']') FailHere("trailing comma before ']'");
      items.push_back(ParseValue(depth + 1));
      SkipSpace();
      if (Peek() == ',') {
        Advance();
        continue;
      }
      if (Peek() == ']') {
        Advance();
        return Value::MakeArray(std::move(items), at);
      }
      // When the text runs out, the message points at the opening bracket, since the end of the
      // file says little about which array was left open.
      if (AtEnd()) FailAt(at, "unterminated array");
      FailHere("expected ',' or ']' in an array, got " + Describe());
    }
  }

  Value ParseObject(int depth) {
    const Position at = Here();
    Advance();  // {
    std::vector<Member> members;
    SkipSpace();
    if (Peek() == '}') {
      Advance();
      return Value::MakeObject(std::move(members), at);
    }
    while (true) {
      SkipSpace();
      if (AtEnd()) FailAt(at, "unterminated object");
      if (Peek() == '}') FailHere("trailing comma before '}'");
      if (Peek() != '"') FailHere("expected a key in double quotes, got " + Describe());
      const Position keyAt = Here();
      std::string key = ParseString();
      // Refusing duplicates here is what lets FindMember stop at the first match and Equals
      // compare by count. Each key is checked against all earlier ones, so the time grows with the
      // square of an object's size.
      for (const Member& m : members) {
        if (m.key == key)
          FailAt(keyAt, "duplicate key \"" + key + "\" (first at line " + std::to_string(m.keyPosition.line) + ")");
      }
      SkipSpace();
      if (Peek() != ':') FailHere("expected ':' after the key \"" + key + "\", got " + Describe());
      Advance();
      SkipSpace();
      // Without this, a file ending after the colon would be reported by ParseValue at its end
      // instead of at the object's opening brace.
      if (AtEnd()) FailAt(at, "unterminated object");
      auto value = std::make_unique<Value>(ParseValue(depth + 1));
      members.push_back(Member{std::move(key), keyAt, std::move(value)});
      SkipSpace();
      if (Peek() == ',') {
        Advance();
        continue;
      }
      if (Peek() == '}') {
        Advance();
        return Value::MakeObject(std::move(members), at);
      }
      if (AtEnd()) FailAt(at, "unterminated object");
      FailHere("expected ',' or '}' in an object, got " + Describe());
    }
  }

  // Only a view: the text must stay alive while parsing, but not after, because the values hold
  // copies of their strings.
  std::string_view text_;
  std::shared_ptr<const std::string> file_;
  size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace

Value Parse(std::string_view text, std::string file) { return Parser(text, std::move(file)).Document(); }

Value ParseFile(const std::string& path) {
  std::string text;
  const std::string failed = ReadInputFile(path, kSceneFileLimit, text);
  // A file that could not be read has no line or column, so only the path stands in front of the
  // reason.
  if (!failed.empty()) throw InputError(path + ": " + failed);
  return Parse(text, path);
}

}  // namespace rada::json
