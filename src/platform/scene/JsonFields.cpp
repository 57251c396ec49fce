/*
 * Turns a component's public fields into compact JSON text and back, by handing a visitor to
 * Component::VisitFields. The writer appends to one shared string as the fields come by; the
 * reader looks up each field's key in the parsed document. Both nest the same way: a record, array
 * or optional gets an inner visitor of the same class, in a named mode for object members or a
 * bare mode for elements. Reading visits a clone first and then the component itself, and a
 * mismatch throws JsonFieldsError with the field's path.
 */
#include "platform/scene/JsonFields.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Compat.h"

namespace rada {

namespace {

using nlohmann::json;

// Goes through the library's dump for the quotes and escapes. With the replace handler, bytes that
// are not valid UTF-8 become U+FFFD; the default handler would throw.
std::string Quote(std::string_view s) {
  return json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Shortest text that reads back to the same 32-bit float ("12.5", "0.1").
std::string FloatText(float v) {
  if (v == 0) return "0";  // also for -0, which would read back as the integer 0 anyway
  char buf[32];
  auto [end, ec] = ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// Each nesting level has its own writer with its own first_, while out_ and nonFinite_ are shared
// by all levels. A value must be preceded by one call of Key, which places the comma and the name.
class JsonWriter final : public FieldVisitor {
 public:
  JsonWriter(std::string& out, bool inArray, std::string path, std::vector<std::string>* nonFinite)
      : out_(out), inArray_(inArray), path_(std::move(path)), nonFinite_(nonFinite) {}

  void Visit(FieldInfo f, bool& b) override {
    if (Key(f)) out_ += b ? "true" : "false";
  }
  void Visit(FieldInfo f, int32_t& i) override {
    if (Key(f)) out_ += std::to_string(i);
  }
  void Visit(FieldInfo f, float& x) override {
    if (Key(f)) WriteFloat(f, x);
  }
  void Visit(FieldInfo f, std::string& s) override {
    if (Key(f)) out_ += Quote(s);
  }
  void Visit(FieldInfo f, Vec2& v) override { WriteVector(f, &v.x, 2); }
  void Visit(FieldInfo f, Vec3& v) override { WriteVector(f, &v.x, 3); }
  void Visit(FieldInfo f, Vec4& v) override { WriteVector(f, &v.x, 4); }
  void VisitEnum(FieldInfo f, EnumField& e) override {
    if (Key(f)) out_ += std::to_string(e.Get());
  }
  // Key is not called here, so a skipped reference leaves neither a name nor a stray comma.
  void VisitRef(FieldInfo, RefField&) override {}
  void VisitAsset(FieldInfo, AssetField&) override {}
  void VisitRecord(FieldInfo f, RecordField& r) override {
    if (!Key(f)) return;
    out_ += '{';
    JsonWriter inner(out_, false, Child(f), nonFinite_);
    r.VisitFields(inner);
    out_ += '}';
  }
  void VisitArray(FieldInfo f, ArrayField& a) override {
    if (!Key(f)) return;
    out_ += '[';
    JsonWriter inner(out_, true, Child(f), nonFinite_);
    for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(i, inner, kPublic);
    out_ += ']';
  }
  void VisitOptional(FieldInfo f, OptionalField& o) override {
    if (!Key(f)) return;
    if (!o.HasValue()) {
      out_ += "null";
      return;
    }
    // Array mode here only suppresses the name, since Key has already run for the optional itself;
    // the value follows without brackets.
    JsonWriter inner(out_, true, Child(f), nonFinite_);
    o.VisitValue(inner, kPublic);
  }

 private:
  // Writes the separator and the key; false for a field that is not written.
  bool Key(FieldInfo f) {
    // Must stay ahead of the comma: a private or unnamed field then leaves first_ untouched, and
    // the next written field gets the right separator.
    if (!inArray_ && (f.access != kPublic || f.name.empty())) return false;
    if (!first_) out_ += ',';
    first_ = false;
    if (!inArray_) {
      out_ += Quote(f.name);
      out_ += ':';
    }
    return true;
  }
  std::string Child(FieldInfo f) const {
    if (inArray_) return path_ + "[]";
    return path_.empty() ? std::string(f.name) : path_ + "." + std::string(f.name);
  }
  void WriteFloat(FieldInfo f, float x) {
    if (std::isfinite(x)) {
      out_ += FloatText(x);
      return;
    }
    // JSON has no NaN or infinity, so 0 keeps the text parseable.
    out_ += '0';
    if (nonFinite_ != nullptr) nonFinite_->push_back(Child(f));
  }
  // Relies on the n components lying one after another in memory from c on. The whole vector takes
  // one Key call; the commas between x, y, z and w are placed here, so first_ is not involved.
  void WriteVector(FieldInfo f, float* c, int n) {
    if (!Key(f)) return;
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    out_ += '{';
    for (int i = 0; i < n; ++i) {
      if (i > 0) out_ += ',';
      out_ += '"';
      out_ += kNames[i];
      out_ += "\":";
      WriteFloat(FieldInfo{kNames[i], kPublic}, c[i]);
    }
    out_ += '}';
  }

  std::string& out_;
  bool inArray_;
  std::string path_;
  std::vector<std::string>* nonFinite_;
  bool first_ = true;
};

std::string Describe(const json& j) {
  switch (j.type()) {
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return j.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return j.dump();
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::null:
      return "null";
    default:
      return j.type_name();
  }
}

// Reads one level of the document. A field whose key is absent is left alone, since Find then
// gives null and the visit returns early. value_ is a reference, so the document must outlive the
// reader.
class JsonReader final : public FieldVisitor {
 public:
  // `value` is the object whose members name the fields, or, for an array element, the element.
  JsonReader(const json& value, bool element, std::string path) : value_(value), element_(element), path_(path) {}

  void Visit(FieldInfo f, bool& b) override {
    const json* j = Find(f);
    if (j == nullptr) return;
    if (!j->is_boolean()) Fail(f, "expected true or false, got " + Describe(*j));
    b = j->get<bool>();
  }
  void Visit(FieldInfo f, int32_t& i) override {
    if (const json* j = Find(f)) i = ReadInt(f, *j);
  }
  void Visit(FieldInfo f, float& x) override {
    if (const json* j = Find(f)) x = ReadFloat(f, *j);
  }
  void Visit(FieldInfo f, std::string& s) override {
    const json* j = Find(f);
    if (j == nullptr) return;
    if (!j->is_string()) Fail(f, "expected a string, got " + Describe(*j));
    s = j->get<std::string>();
  }
  void Visit(FieldInfo f, Vec2& v) override { ReadVector(f, &v.x, 2); }
  void Visit(FieldInfo f, Vec3& v) override { ReadVector(f, &v.x, 3); }
  void Visit(FieldInfo f, Vec4& v) override { ReadVector(f, &v.x, 4); }
  void VisitEnum(FieldInfo f, EnumField& e) override {
    if (const json* j = Find(f)) e.Set(ReadInt(f, *j));
  }
  void VisitRef(FieldInfo, RefField&) override {}
  void VisitAsset(FieldInfo, AssetField&) override {}
  void VisitRecord(FieldInfo f, RecordField& r) override {
    const json* j = Find(f);
    if (j == nullptr) return;
    if (!j->is_object()) Fail(f, "expected an object, got " + Describe(*j));
    JsonReader inner(*j, false, Child(f));
    r.VisitFields(inner);
  }
  void VisitArray(FieldInfo f, ArrayField& a) override {
    const json* j = Find(f);
    if (j == nullptr) return;
    if (!j->is_array()) Fail(f, "expected an array, got " + Describe(*j));
    // Sized first so that every index visited below exists; three old elements and the text [7,8]
    // leave two.
    a.Resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
      JsonReader inner((*j)[i], true, Child(f) + "[" + std::to_string(i) + "]");
      a.VisitElement(i, inner, kPublic);
    }
  }
  void VisitOptional(FieldInfo f, OptionalField& o) override {
    const json* j = Find(f);
    if (j == nullptr) return;
    // null is accepted for an optional only; the other kinds of field fail their type check on it.
    if (j->is_null()) {
      o.Reset();
      return;
    }
    // A value already there is kept, so a record inside it keeps the members the text does not
    // mention.
    if (!o.HasValue()) o.Emplace();
    JsonReader inner(*j, true, Child(f));
    o.VisitValue(inner, kPublic);
  }

 private:
  const json* Find(FieldInfo f) const {
    if (element_) return &value_;
    if (f.access != kPublic || f.name.empty()) return nullptr;
    auto it = value_.find(f.name);
    return it == value_.end() ? nullptr : &*it;
  }
  std::string Child(FieldInfo f) const {
    if (element_) return path_;
    return path_.empty() ? std::string(f.name) : path_ + "." + std::string(f.name);
  }
  // Being noreturn lets callers go on without an else, and lets ReadInt end without a return.
  [[noreturn]] void Fail(FieldInfo f, const std::string& what) const {
    throw JsonFieldsError(Quote(Child(f)) + ": " + what);
  }
  int32_t ReadInt(FieldInfo f, const json& j) const {
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so this branch is for negative ones. A value out of range falls through to the last
    // Fail.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
      const auto v = j.get<int64_t>();
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        return static_cast<int32_t>(v);
      }
    } else if (j.is_number_unsigned()) {
      const auto v = j.get<uint64_t>();
      if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(v);
    } else if (j.is_number_float()) {
      // Any JSON number is taken: 5.0 reads as 5, and a fraction is cut toward zero (2.5 -> 2),
      // so that one odd value does not cost the player the whole save.
      const double d = std::trunc(j.get<double>());
      // Tested after the cut, so 2147483647.9 still reads as 2147483647, while 3e9 fails. Outside
      // this range the cast would be undefined.
      if (d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()) {
        return static_cast<int32_t>(d);
      }
    } else {
      Fail(f, "expected an integer, got " + Describe(j));
    }
    Fail(f, "integer " + Describe(j) + " is out of range");
  }
  float ReadFloat(FieldInfo f, const json& j) const {
    if (!j.is_number()) Fail(f, "expected a number, got " + Describe(j));
    const double d = j.get<double>();
    // From 2^128 - 2^103 on, a double rounds to infinity as a float; below it, to FLT_MAX at most.
    constexpr double kFloatOverflow = 0x1.ffffffp127;
    if (!std::isfinite(d) || std::fabs(d) >= kFloatOverflow) {
      Fail(f, "number " + Describe(j) + " is out of range for a 32-bit float");
    }
    return static_cast<float>(d);
  }
  void ReadVector(FieldInfo f, float* c, int n) {
    const json* j = Find(f);
    if (j == nullptr) return;
    if (!j->is_object()) Fail(f, "expected an object with x, y..., got " + Describe(*j));
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    // Members are looked up through an inner reader so that an error names, say, "pos.x". The text
    // {"y":2} changes y alone.
    JsonReader inner(*j, false, Child(f));
    for (int i = 0; i < n; ++i) {
      if (const json* cj = inner.Find(FieldInfo{kNames[i], kPublic})) c[i] = inner.ReadFloat({kNames[i], kPublic}, *cj);
    }
  }

  const json& value_;
  bool element_;
  std::string path_;
};

}  // namespace

std::string WritePublicFieldsJson(Component& component, std::vector<std::string>* nonFinite) {
  std::string out = "{";
  JsonWriter writer(out, false, "", nonFinite);
  component.VisitFields(writer);
  out += '}';
  return out;
}

void ReadPublicFieldsJson(Component& component, std::string_view text) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    std::string what = e.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; the rest names line and column.
    if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos) {
      what.erase(0, close + 2);
    }
    throw JsonFieldsError("not valid JSON: " + what);
  }
  // The text [1] is valid JSON but has no keys to match, and is refused here with "not a JSON
  // object but an array".
  if (!doc.is_object()) throw JsonFieldsError("not a JSON object but " + Describe(doc));
  // Check the whole text on a copy first, so that a bad member changes no field.
  std::shared_ptr<Component> trial = component.Clone();
  JsonReader check(doc, false, "");
  trial->VisitFields(check);
  // Reached only when the trial visit threw nothing. The same document is read by the same rules,
  // this time into the real fields.
  JsonReader apply(doc, false, "");
  component.VisitFields(apply);
}

}  // namespace rada
