/*
 * Resolves a textual address to an object, a component and finally a value. Parse cuts the address
 * into its three strings, FindObject walks the object path, and Read splits the field path into
 * parts and follows them. For a component, a PathFollower is handed to its VisitFields and waits
 * for the field whose name matches the current part; records, array elements and optionals are
 * entered by a further follower that works on the same path. Transform fields are read directly
 * instead. Failures come back as a message in the caller's error string.
 */
#include "host/scenario/FieldPath.h"

#include <fmt/format.h>

#include "loader/Json.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

namespace {

using json::Quoted;

// Returns at least one part: an empty path gives one empty part, and "a//b" gives "a", "" and "b".
// The parts are views into the path, so they must not outlive its characters.
std::vector<std::string_view> Split(std::string_view path, char by) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = path.find(by, start);
    parts.push_back(path.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Starts at part 1 because the caller has already matched part 0 against g itself; a path of one
// part therefore returns g. Among children of the same name only the first is followed, with no
// return to a later one when the path breaks off further down.
GameObject* Descend(GameObject* g, const std::vector<std::string_view>& parts) {
  for (size_t i = 1; g != nullptr && i < parts.size(); ++i) {
    GameObject* next = nullptr;
    for (GameObject* c : g->children()) {
      if (c->name() == parts[i]) {
        next = c;
        break;
      }
    }
    g = next;
  }
  return g;
}

// One step of a field path: a field name, or an element index.
struct PathPart {
  std::string name;
  std::optional<size_t> index;
};

// Turns "items[2].x" into the parts "items", index 2 and "x". An index part has an empty name,
// which a named part never has. On success there is at least one part and the first is a named
// one, which ReadTransform and PathFollower rely on. On failure, the parts read so far remain in
// out.
bool SplitFieldPath(std::string_view text, std::vector<PathPart>& out, std::string& error) {
  for (std::string_view piece : Split(text, '.')) {
    PathPart part;
    const size_t bracket = piece.find('[');
    part.name = std::string(piece.substr(0, bracket));
    if (part.name.empty()) {
      error = "the field path " + Quoted(text) + " has an empty part";
      return false;
    }
    out.push_back(part);
    std::string_view rest = bracket == std::string_view::npos ? std::string_view() : piece.substr(bracket);
    while (!rest.empty()) {
      const size_t close = rest.find(']');
      // Each round needs a complete "[digits]" at the front. A close of 1 means "[]", which has no
      // digits, and text after a bracket, as in "a[1]b", fails because the rest does not start
      // with "[".
      if (rest[0] != '[' || close == std::string_view::npos || close < 2) {
        error = "the field path " + Quoted(text) + " has a bad index";
        return false;
      }
      size_t n = 0;
      for (char c : rest.substr(1, close - 1)) {
        if (c < '0' || c > '9') {
          error = "the field path " + Quoted(text) + " has a bad index";
          return false;
        }
        // Builds the decimal value digit by digit: "[12]" gives 1, then 1 * 10 + 2 = 12.
        n = n * 10 + static_cast<size_t>(c - '0');
      }
      out.push_back(PathPart{"", n});
      rest = rest.substr(close + 1);
    }
  }
  return true;
}

FieldReading Vector(std::initializer_list<float> v) {
  FieldReading r;
  r.kind = FieldReading::Kind::Vector;
  for (float x : v) r.vector.push_back(x);
  return r;
}

// Picks ".x" and so on of a vector; false when the part is none of them.
bool Component(FieldReading& r, std::string_view part) {
  static constexpr std::string_view names[] = {"x", "y", "z", "w"};
  for (size_t i = 0; i < 4; ++i) {
    // The size check refuses a component the vector lacks, such as "z" of a Vec2.
    if (part != names[i] || i >= r.vector.size()) continue;
    // The component is copied out first, because resetting r empties the vector it comes from.
    const double v = r.vector[i];
    r = FieldReading{};
    r.kind = FieldReading::Kind::Number;
    r.number = v;
    return true;
  }
  return false;
}

// Follows the path through a field list.
class PathFollower final : public FieldVisitor {
 public:
  // at is the index of the part that this follower matches against field names. The parts are
  // copied, so a follower does not depend on the caller's list. After the visit, matched_, result_
  // and error_ hold the outcome.
  PathFollower(const std::vector<PathPart>& parts, size_t at) : parts_(parts), at_(at) {}

  void Visit(FieldInfo f, bool& b) override {
    if (!Mine(f)) return;
    FieldReading r;
    r.kind = FieldReading::Kind::Bool;
    r.flag = b;
    Leaf(r);
  }
  void Visit(FieldInfo f, int32_t& i) override { Number(f, i); }
  void Visit(FieldInfo f, float& x) override { Number(f, x); }
  void Visit(FieldInfo f, std::string& s) override {
    if (!Mine(f)) return;
    FieldReading r;
    r.kind = FieldReading::Kind::Text;
    r.text = s;
    Leaf(r);
  }
  void Visit(FieldInfo f, Vec2& v) override {
    if (Mine(f)) Leaf(Vector({v.x, v.y}));
  }
  void Visit(FieldInfo f, Vec3& v) override {
    if (Mine(f)) Leaf(Vector({v.x, v.y, v.z}));
  }
  void Visit(FieldInfo f, Vec4& v) override {
    if (Mine(f)) Leaf(Vector({v.x, v.y, v.z, v.w}));
  }
  void VisitEnum(FieldInfo f, EnumField& e) override {
    if (!Mine(f)) return;
    FieldReading r;
    r.kind = FieldReading::Kind::Text;
    const auto names = e.Names();
    const int32_t v = e.Get();
    // An enumeration reads as text but carries its numeric value too. A value outside the list of
    // names is written as its digits, so 7 with three names reads "7".
    r.number = v;
    r.text = v >= 0 && static_cast<size_t>(v) < names.size() ? std::string(names[static_cast<size_t>(v)])
                                                             : std::to_string(v);
    Leaf(r);
  }
  void VisitRef(FieldInfo f, RefField& ref) override {
    if (!Mine(f)) return;
    FieldReading r;
    // A null reference passes both casts and stays of kind None. The class is written
    // ::rada::Component below because the function Component above hides its name here.
    Entity* e = ref.Get();
    if (auto* o = dynamic_cast<GameObject*>(e)) {
      r.kind = FieldReading::Kind::Text;
      r.text = o->name();
    } else if (auto* c = dynamic_cast<::rada::Component*>(e)) {
      r.kind = FieldReading::Kind::Text;
      r.text = c->gameObject() != nullptr ? c->gameObject()->name() : "";
    }
    Leaf(r);
  }
  void VisitAsset(FieldInfo f, AssetField& a) override {
    if (!Mine(f)) return;
    FieldReading r;
    if (const auto asset = a.Get()) {
      r.kind = FieldReading::Kind::Text;
      r.text = asset->name;
    }
    Leaf(r);
  }
  void VisitRecord(FieldInfo f, RecordField& rec) override {
    if (!Mine(f)) return;
    if (Last()) {
      error_ = "the field " + Quoted(parts_[at_].name) + " is a record; name one of its fields";
      matched_ = true;
      return;
    }
    // The record itself uses up one part, so a second follower looks for the next part among the
    // record's fields, and Take brings its outcome back.
    PathFollower inner(parts_, at_ + 1);
    rec.VisitFields(inner);
    Take(inner, parts_[at_ + 1].name);
  }
  void VisitArray(FieldInfo f, ArrayField& a) override {
    if (!Mine(f)) return;
    matched_ = true;
    // An array cannot be read as a whole: the next part must be an index. "items" and "items.x"
    // both end here, with the array's size in the message.
    if (Last() || !parts_[at_ + 1].index) {
      error_ = "the field " + Quoted(parts_[at_].name) + " is an array of " + std::to_string(a.Size()) +
               "; name an element, [0]";
      return;
    }
    const size_t i = *parts_[at_ + 1].index;
    if (i >= a.Size()) {
      error_ = "the array " + Quoted(parts_[at_].name) + " has " + std::to_string(a.Size()) + " elements, no [" +
               std::to_string(i) + "]";
      return;
    }
    // The element answers to the index part; the path goes on from there.
    ElementFollower inner(*this, at_ + 1);
    a.VisitElement(i, inner, f.access);
  }
  void VisitOptional(FieldInfo f, OptionalField& o) override {
    if (!Mine(f)) return;
    // An empty optional reads as None without an error, even when the path goes on into the value
    // it would hold.
    if (!o.HasValue()) {
      matched_ = true;
      result_ = FieldReading{};
      return;
    }
    // The optional uses up no part of the path: its value is matched under the same part as the
    // optional itself, so at_ is passed on unchanged.
    ElementFollower inner(*this, at_);
    o.VisitValue(inner, f.access);
  }

  bool matched_ = false;
  std::optional<FieldReading> result_;
  std::string error_;

 private:
  // Hands an unnamed value (an array element, an optional's value) on under the part `at`.
  class ElementFollower final : public FieldVisitor {
   public:
    // Array elements and optional values come without a name the path could match. Each overload
    // therefore ignores the FieldInfo it is given and passes the value through Run, which calls
    // the same overload of a fresh PathFollower.
    ElementFollower(PathFollower& outer, size_t at) : outer_(outer), at_(at) {}
    void Visit(FieldInfo, bool& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.Visit(f, v); });
    }
    void Visit(FieldInfo, int32_t& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.Visit(f, v); });
    }
    void Visit(FieldInfo, float& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.Visit(f, v); });
    }
    void Visit(FieldInfo, std::string& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.Visit(f, v); });
    }
    void Visit(FieldInfo, Vec2& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.Visit(f, v); });
    }
    void Visit(FieldInfo, Vec3& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.Visit(f, v); });
    }
    void Visit(FieldInfo, Vec4& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.Visit(f, v); });
    }
    void VisitEnum(FieldInfo, EnumField& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.VisitEnum(f, v); });
    }
    void VisitRef(FieldInfo, RefField& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.VisitRef(f, v); });
    }
    void VisitAsset(FieldInfo, AssetField& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.VisitAsset(f, v); });
    }
    void VisitRecord(FieldInfo, RecordField& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.VisitRecord(f, v); });
    }
    void VisitArray(FieldInfo, ArrayField& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.VisitArray(f, v); });
    }
    void VisitOptional(FieldInfo, OptionalField& v) override {
      Run([&](PathFollower& p, FieldInfo f) { p.VisitOptional(f, v); });
    }

   private:
    template <class F>
    void Run(F f) {
      // A follower whose part `at_` is this value, named by a placeholder both sides agree on.
      std::vector<PathPart> parts = outer_.parts_;
      // An index part has an empty name, so this copy of the path gets the name that the FieldInfo
      // below also carries, and Mine then accepts the value. The parts after it are unchanged, so
      // for "grid[1][2]" the inner follower stands on [1], meets an array again and takes [2] from
      // the next part.
      parts[at_].name = "\x01";
      PathFollower inner(parts, at_);
      f(inner, FieldInfo{"\x01", kPublic});
      // Copies the outcome back by hand, since the outer follower is the one that Read or Take
      // looks at.
      outer_.matched_ = true;
      outer_.result_ = inner.result_;
      if (outer_.error_.empty()) outer_.error_ = inner.error_;
    }
    PathFollower& outer_;
    size_t at_;
  };

  bool Mine(FieldInfo f) {
    // Once a field has matched, the visits that follow are ignored, so a later field of the same
    // name cannot overwrite the result. Every visit must pass through here before it touches the
    // outcome.
    if (matched_ || f.name != parts_[at_].name) return false;
    matched_ = true;
    return true;
  }
  bool Last() const { return at_ + 1 >= parts_.size(); }
  template <class N>
  void Number(FieldInfo f, N n) {
    if (!Mine(f)) return;
    FieldReading r;
    r.kind = FieldReading::Kind::Number;
    r.number = static_cast<double>(n);
    Leaf(r);
  }
  // Ends the path at a plain value. Either no part is left, or exactly one is left and it picks a
  // component of a vector: "offset.x" works, while "offset.x.y" and "offset[0]" are errors.
  void Leaf(FieldReading r) {
    if (Last()) {
      result_ = std::move(r);
      return;
    }
    if (at_ + 2 == parts_.size() && r.kind == FieldReading::Kind::Vector && Component(r, parts_[at_ + 1].name)) {
      result_ = std::move(r);
      return;
    }
    error_ = "the field " + Quoted(parts_[at_].name) + " has no part " + Quoted(parts_[at_ + 1].name);
  }
  // The error is checked first because the inner follower's message is the more precise one; a
  // missing field is reported only when nothing in the record matched and nothing else went wrong.
  void Take(const PathFollower& inner, const std::string& name) {
    if (!inner.error_.empty()) {
      error_ = inner.error_;
      return;
    }
    if (!inner.matched_) {
      error_ = "the record " + Quoted(parts_[at_].name) + " has no field " + Quoted(name);
      return;
    }
    result_ = inner.result_;
  }

  std::vector<PathPart> parts_;
  size_t at_;
};

std::optional<FieldReading> ReadTransform(GameObject& o, const std::vector<PathPart>& parts, std::string& error) {
  const Transform& t = o.transform();
  FieldReading r;
  const std::string& name = parts[0].name;
  if (name == "position") {
    const Vec3 v = t.position();
    r = Vector({v.x, v.y, v.z});
  } else if (name == "localPosition") {
    const Vec3 v = t.localPosition();
    r = Vector({v.x, v.y, v.z});
  } else if (name == "eulerAngles") {
    const Vec3 v = t.eulerAngles();
    r = Vector({v.x, v.y, v.z});
  } else if (name == "localEulerAngles") {
    const Vec3 v = t.localEulerAngles();
    r = Vector({v.x, v.y, v.z});
  } else if (name == "localScale") {
    const Vec3 v = t.localScale();
    r = Vector({v.x, v.y, v.z});
  } else {
    error = "a Transform has no field " + Quoted(name) +
            " (its fields: position, localPosition, eulerAngles, localEulerAngles, localScale)";
    return std::nullopt;
  }
  // The vector has three components, so ".x", ".y" and ".z" are accepted and ".w" is refused. Past
  // this line parts[1] exists, which the message needs.
  if (parts.size() == 1) return r;
  if (parts.size() == 2 && Component(r, parts[1].name)) return r;
  error = "the Transform field " + Quoted(name) + " has no part " + Quoted(parts[1].name);
  return std::nullopt;
}

}  // namespace

std::string FieldReading::Describe() const {
  switch (kind) {
    case Kind::Bool:
      return flag ? "true" : "false";
    case Kind::Number:
      return fmt::format("{}", number);
    case Kind::Text:
      return Quoted(text);
    case Kind::Vector: {
      std::string s = "[";
      for (size_t i = 0; i < vector.size(); ++i) s += (i ? ", " : "") + fmt::format("{}", vector[i]);
      return s + "]";
    }
    case Kind::None:
      return "none";
  }
  return "";
}

bool FieldPath::Parse(std::string_view text, FieldAddress& out, std::string& error) {
  // The last colon divides object from component, so object names may contain colons and dots. The
  // first dot after it ends the component, leaving further dots to the field:
  // "Canvas/Compass/Needle:Transform.eulerAngles.z" gives "Canvas/Compass/Needle", "Transform" and
  // "eulerAngles.z".
  const size_t colon = text.rfind(':');
  const size_t dot = colon == std::string_view::npos ? std::string_view::npos : text.find('.', colon);
  if (colon == std::string_view::npos || colon == 0 || dot == std::string_view::npos || dot == colon + 1 ||
      dot + 1 == text.size()) {
    error = "expected \"OBJECT/PATH:Component.field\", got " + Quoted(text);
    return false;
  }
  out.object = std::string(text.substr(0, colon));
  out.component = std::string(text.substr(colon + 1, dot - colon - 1));
  out.field = std::string(text.substr(dot + 1));
  // The parts are discarded; splitting here only reports a malformed field path at parse time.
  // Read splits the stored text again.
  std::vector<PathPart> parts;
  return SplitFieldPath(out.field, parts, error);
}

GameObject* FieldPath::FindObject(Scene& scene, std::string_view path, std::string& error, bool templates) {
  const std::vector<std::string_view> parts = Split(path, '/');
  for (const auto& o : scene.objects()) {
    // Only objects without a parent count in this pass. When the rest of the path is not found
    // below one root, the search goes on to the next root of the same name.
    if (o->parent() != nullptr || o->name() != parts[0]) continue;
    if (GameObject* g = Descend(o.get(), parts)) return g;
  }
  // The newest object of that name: a placed instance carries its template's name.
  const auto& all = scene.objects();
  // Walks the list from its end and accepts objects at any depth as the start of the path, leaving
  // out those about to be destroyed.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->name() != parts[0] || (*it)->destroyPending()) continue;
    if (GameObject* g = Descend(it->get(), parts)) return g;
  }
  if (GameObject* t = templates ? scene.FindTemplate(parts[0]) : nullptr) {
    if (GameObject* g = Descend(t, parts)) return g;
  }
  error = std::string(templates ? "no object, placed instance or template " : "no object or placed instance ") +
          Quoted(path);
  return nullptr;
}

std::optional<FieldReading> FieldPath::Read(Scene& scene, const FieldAddress& a, std::string& error) {
  GameObject* o = FindObject(scene, a.object, error);
  if (o == nullptr) return std::nullopt;
  std::vector<PathPart> parts;
  if (!SplitFieldPath(a.field, parts, error)) return std::nullopt;
  if (a.component == "Transform") return ReadTransform(*o, parts, error);
  ::rada::Component* c = o->GetComponentByTypeName(a.component);
  if (c == nullptr) {
    error = Quoted(a.object) + " carries no component " + Quoted(a.component);
    return std::nullopt;
  }
  PathFollower follower(parts, 0);
  c->VisitFields(follower);
  if (!follower.error_.empty()) {
    error = follower.error_;
    return std::nullopt;
  }
  if (!follower.matched_) {
    error = a.component + " has no field " + Quoted(parts[0].name);
    return std::nullopt;
  }
  // An empty optional here would mean failure to the caller, so a field that matched without
  // yielding a value becomes a reading of kind None.
  if (!follower.result_) return FieldReading{};
  return follower.result_;
}

}  // namespace rada
