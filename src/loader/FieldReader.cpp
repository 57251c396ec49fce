/*
 * Looks up one field of a component by name through visitors that walk its field list, so no
 * component type is named here. For text, a PathReader formats the matching field, and a dotted
 * path starts a new reader on the rest of the path inside the record. For references, a RefFinder
 * keeps the target of the matching field. Both keep their first match and ignore later ones.
 */
#include "loader/FieldReader.h"

#include <fmt/format.h>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

namespace rada {

namespace {

// Follows a dotted path through the field lists and turns the last field into text.
class PathReader final : public FieldVisitor {
 public:
  // Splits at the first dot: "a.b.c" gives head "a" and rest "b.c", and "a" gives an empty rest.
  // Both are views, so the path's text must outlive the reader.
  explicit PathReader(std::string_view path) {
    const size_t dot = path.find('.');
    head_ = path.substr(0, dot);
    rest_ = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }

  void Visit(FieldInfo f, bool& b) override { Leaf(f, b ? "true" : "false"); }
  void Visit(FieldInfo f, int32_t& i) override { Leaf(f, std::to_string(i)); }
  void Visit(FieldInfo f, float& x) override { Leaf(f, fmt::format("{}", x)); }
  void Visit(FieldInfo f, std::string& s) override { Leaf(f, s); }
  void Visit(FieldInfo f, Vec2& v) override { Leaf(f, fmt::format("({}, {})", v.x, v.y)); }
  void Visit(FieldInfo f, Vec3& v) override { Leaf(f, fmt::format("({}, {}, {})", v.x, v.y, v.z)); }
  void Visit(FieldInfo f, Vec4& v) override { Leaf(f, fmt::format("({}, {}, {}, {})", v.x, v.y, v.z, v.w)); }
  // A value without a name, negative or past the end of the list, is shown as its number instead
  // of indexing outside the names.
  void VisitEnum(FieldInfo f, EnumField& e) override {
    const auto names = e.Names();
    const int32_t v = e.Get();
    Leaf(f, v >= 0 && static_cast<size_t>(v) < names.size() ? std::string(names[static_cast<size_t>(v)])
                                                            : std::to_string(v));
  }
  void VisitRecord(FieldInfo f, RecordField& r) override {
    // A path that ends at a record gives no text; otherwise a miss inside the record leaves the
    // result empty.
    if (f.name != head_ || rest_.empty() || result_) return;
    PathReader inner(rest_);
    r.VisitFields(inner);
    result_ = inner.result_;
  }
  void VisitOptional(FieldInfo f, OptionalField& o) override {
    if (f.name != head_ || result_) return;
    if (!o.HasValue()) {
      if (rest_.empty()) result_ = "none";
      return;
    }
    // The value of an optional is read as the optional itself.
    OptionalValue inner(*this, f);
    // The wrapper calls back into this reader with the optional's own name, so the head matches
    // again: "a.b" reaches field b of the record held by optional a.
    o.VisitValue(inner, f.access);
  }
  void VisitArray(FieldInfo, ArrayField&) override {}

  std::optional<std::string> result_;

 private:
  // Hands an optional's value to the reader under the optional's own name.
  class OptionalValue final : public FieldVisitor {
   public:
    OptionalValue(PathReader& r, FieldInfo f) : r_(r), f_(f) {}
    void Visit(FieldInfo, bool& v) override { r_.Visit(f_, v); }
    void Visit(FieldInfo, int32_t& v) override { r_.Visit(f_, v); }
    void Visit(FieldInfo, float& v) override { r_.Visit(f_, v); }
    void Visit(FieldInfo, std::string& v) override { r_.Visit(f_, v); }
    void Visit(FieldInfo, Vec2& v) override { r_.Visit(f_, v); }
    void Visit(FieldInfo, Vec3& v) override { r_.Visit(f_, v); }
    void Visit(FieldInfo, Vec4& v) override { r_.Visit(f_, v); }
    void VisitEnum(FieldInfo, EnumField& e) override { r_.VisitEnum(f_, e); }
    void VisitRecord(FieldInfo, RecordField& rec) override { r_.VisitRecord(f_, rec); }

   private:
    PathReader& r_;
    FieldInfo f_;
  };

  void Leaf(FieldInfo f, std::string text) {
    if (f.name == head_ && rest_.empty() && !result_) result_ = std::move(text);
  }

  std::string_view head_;
  std::string_view rest_;
};

class RefFinder final : public FieldVisitor {
 public:
  explicit RefFinder(std::string_view name) : name_(name) {}
  void VisitRef(FieldInfo f, RefField& r) override {
    // The flag is kept apart from the target because a matching reference may refer to nothing,
    // which must not look like a missing field.
    if (found_ || f.name != name_) return;
    found_ = true;
    target_ = r.Get();
  }
  // Nested fields are not searched: a reference inside a record, array or optional is not found.
  void VisitRecord(FieldInfo, RecordField&) override {}
  void VisitArray(FieldInfo, ArrayField&) override {}
  void VisitOptional(FieldInfo, OptionalField&) override {}

  bool found_ = false;
  Entity* target_ = nullptr;

 private:
  std::string_view name_;
};

}  // namespace

std::optional<std::string> FieldReader::Text(Component& component, std::string_view path) {
  PathReader reader(path);
  component.VisitFields(reader);
  return reader.result_;
}

Entity* FieldReader::Reference(Component& component, std::string_view name, bool& found) {
  RefFinder finder(name);
  component.VisitFields(finder);
  found = finder.found_;
  return finder.target_;
}

}  // namespace rada
