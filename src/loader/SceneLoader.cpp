/*
 * Turns scene documents into live objects in two passes. The first walks a document and its
 * included fragments, makes the assets, objects and components, and queues the components'
 * "fields" values. The second sets the queued values by showing each component's fields to a
 * visitor that looks up the matching JSON, then checks the components whose values were all set.
 * The split lets a reference name an object declared later or in another fragment. SceneLoader
 * keeps the documents, assets, messages and caches, while one SceneLoadPass per load or override
 * works on them.
 */
#include "loader/SceneLoader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <typeindex>
#include <vector>

#include "loader/ImageDecoder.h"
#include "loader/InputFile.h"
#include "loader/Json.h"
#include "loader/SceneFiles.h"
#include "loader/SoundFile.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneCheck.h"

namespace rada {

using json::InputError;
using json::Member;
using json::Type;
using json::Value;

namespace {

using json::Quoted;

// Walks up through the parents and puts each name in front, so a Handle under Door under Hall
// gives "Hall/Door/Handle". ResolveObject reads the same form, so a path printed in a message can
// be written back into a scene file.
std::string ObjectPath(const GameObject& o) {
  std::string path = o.name();
  for (const GameObject* p = o.parent(); p != nullptr; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// A null object gives null, which ResolveObject takes as having no tree of its own to search
// first.
const GameObject* RootOf(const GameObject* o) {
  while (o != nullptr && o->parent() != nullptr) o = o->parent();
  return o;
}

// Who a message is about: the object, the component and the field.
struct Subject {
  // Stays null when no object is known yet; Describe then leaves the object out.
  const GameObject* object = nullptr;
  std::string component;

  // Joins only the parts that are set, with commas between them: object "Hall/Lamp", component
  // "Light", field "power". With nothing set it returns an empty text, and FailAt then leaves out
  // the separator as well.
  std::string Describe(const std::string& field) const {
    std::string out;
    if (object != nullptr) {
      out = (object->isTemplate() ? "template object " : "object ") + Quoted(ObjectPath(*object));
    }
    if (!component.empty()) out += (out.empty() ? "" : ", ") + std::string("component ") + Quoted(component);
    if (!field.empty()) out += (out.empty() ? "" : ", ") + std::string("field ") + Quoted(field);
    return out;
  }
};

// Where() has no colon at its end, so the "FILE:LINE:COL: " prefix that InputError promises is
// completed here. Code that throws InputError by another route must add it itself.
[[noreturn]] void FailAt(const json::Position& at, const std::string& about, const std::string& message) {
  throw InputError(at.Where() + ": " + (about.empty() ? "" : about + ": ") + message);
}

// Only a number shows its value, as it was written: "a number (2.5)". That tells the reader why a
// number was refused where an integer was wanted.
std::string GotText(const Value& v) {
  std::string got(json::TypeName(v.type()));
  if (v.IsNumber()) got += " (" + v.ToText() + ")";
  return got;
}

// "cannot read the file "PATH"", or "the file "PATH" is not a regular file" and the like.
std::string CannotRead(std::string_view what, const std::filesystem::path& path, const std::string& reason) {
  // This one reason is a whole phrase and needs its own word order. The other reasons are
  // predicates such as "is not a regular file" and follow the file's name.
  if (reason == kCannotReadTheFile) return "cannot read the " + std::string(what) + " " + Quoted(path.string());
  return "the " + std::string(what) + " " + Quoted(path.string()) + " " + reason;
}

// These words are the kinds a scene file writes in "kind" and the first half of the "kind:name"
// asset key. A new asset type needs its word here and a branch in LoadAsset, or lookups for it
// will search under "asset".
std::string_view AssetKind(const std::type_info& t) {
  if (t == typeid(Sprite)) return "sprite";
  if (t == typeid(AudioClip)) return "audio";
  if (t == typeid(AnimationClip)) return "animation";
  if (t == typeid(TextAsset)) return "text";
  return "asset";
}

// Thrown where a value names something whose own fault is already noted (an asset whose file
// would not decode), so the one mistake is reported once.
struct AlreadyReported {};

// The value at a field path ("_locationMap[2].location.coordinates[0]") inside a component's
// "fields", or the deepest one on the way that the file sets; null when it sets none of it.
const Value* ValueAtPath(const Value& fields, std::string_view path) {
  const Value* at = &fields;
  const Value* found = nullptr;
  size_t i = 0;
  while (i < path.size() && at != nullptr) {
    if (path[i] == '.') ++i;
    if (path[i] == '[') {
      const size_t close = path.find(']', i);
      if (close == std::string_view::npos || !at->IsArray()) break;
      size_t index = 0;
      const std::string_view digits = path.substr(i + 1, close - i - 1);
      // The whole text between the brackets must be a number: "2x" parses as 2 but leaves the end
      // short of the last character, so the walk stops.
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (ec != std::errc() || end != digits.data() + digits.size()) break;
      if (index >= at->AsArray().size()) break;
      at = &at->AsArray()[index];
      i = close + 1;
    } else {
      const size_t end = path.find_first_of(".[", i);
      const std::string_view name = path.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
      if (!at->IsObject()) break;
      at = at->Find(name);
      i = end == std::string_view::npos ? path.size() : end;
    }
    // Remembers the last value that existed. When a member is absent, at becomes null and ends the
    // loop, while found keeps its parent.
    if (at != nullptr) found = at;
  }
  return found;
}

}  // namespace

// One load (or one override): the documents read, the assets declared, the components made.
class SceneLoadPass {
 public:
  // A load (`collect`) notes each bad value and goes on, so that one run names every fault of
  // the scene; an override throws at its first.
  SceneLoadPass(SceneLoader& loader, Scene& scene, bool collect) : loader_(loader), scene_(scene), collect_(collect) {}

  // Runs `f`; true when it threw nothing. A load notes what it threw.
  template <class F>
  bool Try(F&& f) {
    // An override lets the exception through to its caller, so nothing is added to the loader's
    // list of errors.
    if (!collect_) {
      f();
      return true;
    }
    try {
      f();
      return true;
    } catch (const AlreadyReported&) {
      ++faults_;  // said already; the value is still missing
      return false;
    } catch (const InputError& e) {
      Note(e.what());
      return false;
    }
  }
  // A fault found; each message once.
  void Note(std::string message) {
    // Counted even when the message is a repeat, because ApplyFields tells a faulty component by
    // the count having grown, not by a new message.
    ++faults_;
    if (std::find(loader_.errors_.begin(), loader_.errors_.end(), message) == loader_.errors_.end()) {
      loader_.errors_.push_back(std::move(message));
    }
  }
  size_t faults() const { return faults_; }
  // True when the asset of this kind and name was declared but could not be made (and that was said).
  bool AssetFailed(std::string_view kind, const std::string& name) const {
    return failedAssets_.count(std::string(kind) + ":" + name) != 0;
  }

  void LoadDocument(const Value& doc, const std::filesystem::path& dir);
  void ApplyPending();
  // After a load that noted faults: every one of them, thrown together.
  void ThrowFaults() const;
  void ApplyOverride(const Value& entry);

  GameObject* ResolveObject(const Value& at, const std::string& path, const GameObject* from, const std::string& about);
  GameObject* ResolveTemplate(const Value& at, const std::string& name, const std::string& about);
  // Looks up "kind:name", so a sprite and a sound may share a name. Null means that no such asset
  // was made, either because none was declared or because its declaration failed; AssetFailed
  // tells the two apart.
  std::shared_ptr<Asset> FindAsset(std::string_view kind, const std::string& name) const {
    auto it = loader_.assets_.find(std::string(kind) + ":" + name);
    return it != loader_.assets_.end() ? it->second : nullptr;
  }
  const ComponentRegistry& registry() const { return loader_.registry_; }

 private:
  // Values wait here until all documents are read, since a reference in them may name an object
  // that does not exist yet. The pointers own nothing: obj holds the component it was given, and
  // fields points into a document kept by the loader, which must not move or go before
  // ApplyPending has run.
  struct Pending {
    GameObject* object;
    Component* component;
    const Value* fields;
  };
  // A component made by this pass and where the file declares it, for the checks at the end.
  struct Made {
    GameObject* object;
    Component* component;
    // Points at the whole component entry, not just its "fields", so a problem with a field the
    // file leaves out can still be placed.
    const Value* declaration;
  };

  void LoadAsset(const Value& a, const std::filesystem::path& dir);
  void ProvePictures();
  void CreateObjectTree(const Value& o, GameObject* parent, bool isTemplate);
  void ApplyFields(GameObject& object, Component& component, const Value& fields);
  // Asks the component whether it can run with its designer values; each problem is placed at
  // the faulty field when the file sets it, otherwise at the component.
  void CheckSceneData(GameObject& object, Component& component, const Value& declaration);

  SceneLoader& loader_;
  Scene& scene_;
  // Chooses between noting faults and throwing at the first; Try is where it takes effect.
  bool collect_;
  size_t faults_ = 0;
  // Keys from SceneFileKey, shared by all nesting levels of one load, so a fragment counts as
  // included twice even when two different fragments name it.
  std::set<std::string> includedPaths_;
  std::set<std::string> failedAssets_;  // "kind:name"
  std::vector<Pending> pending_;
  std::vector<Made> made_;
  // Used only to compare addresses. Components listed here are left out of CheckSceneData.
  std::set<const Component*> faulty_;  // components a value of which could not be set
  // Raw files read by this pass, to be proven as pictures, with their cache keys.
  std::vector<std::pair<std::shared_ptr<TextAsset>, std::string>> unproven_;
};

namespace {

// The shape of a button binding record: target (a component), method and args (texts).
class BindingProbe final : public FieldVisitor {
 public:
  void Visit(FieldInfo f, bool&) override { Other(f); }
  void Visit(FieldInfo f, int32_t&) override { Other(f); }
  void Visit(FieldInfo f, float&) override { Other(f); }
  void Visit(FieldInfo f, std::string&) override { shape_ += std::string(f.name) + ":s;"; }
  void Visit(FieldInfo f, Vec2&) override { Other(f); }
  void Visit(FieldInfo f, Vec3&) override { Other(f); }
  void Visit(FieldInfo f, Vec4&) override { Other(f); }
  void VisitEnum(FieldInfo f, EnumField&) override { Other(f); }
  void VisitRef(FieldInfo f, RefField& r) override {
    shape_ += std::string(f.name) + (r.kind() == RefField::Kind::Component ? ":c;" : ":x;");
  }
  void VisitAsset(FieldInfo f, AssetField&) override { Other(f); }
  void VisitRecord(FieldInfo f, RecordField&) override { Other(f); }
  void VisitArray(FieldInfo f, ArrayField&) override { Other(f); }
  void VisitOptional(FieldInfo f, OptionalField&) override { Other(f); }
  // Names, kinds and order must all agree. A record with the same three fields in another order,
  // or with a fourth, is read as an ordinary object.
  bool IsBinding() const { return shape_ == "target:c;method:s;args:s;"; }

 private:
  // Any other kind of field is marked "x", which cannot occur in the wanted shape, so one such
  // field rules the record out.
  void Other(FieldInfo f) { shape_ += std::string(f.name) + ":x;"; }
  std::string shape_;
};

// Writes a binding that ValueApplier::Binding has already checked into the record's three fields,
// matching them by name. The target is a plain pointer and is not owned here.
class BindingSetter final : public FieldVisitor {
 public:
  BindingSetter(Entity* target, std::string method, std::string args)
      : target_(target), method_(std::move(method)), args_(std::move(args)) {}
  void Visit(FieldInfo f, std::string& s) override {
    if (f.name == "method") s = method_;
    if (f.name == "args") s = args_;
  }
  void VisitRef(FieldInfo f, RefField& r) override {
    if (f.name == "target") r.Set(target_);
  }

 private:
  Entity* target_;
  std::string method_;
  std::string args_;
};

// Sets the fields of one component (or record, array element, optional value) from JSON.
// In object mode it matches the members of a JSON object to the fields by name; in single
// mode it gives its one value to the one field it is shown.
class ValueApplier final : public FieldVisitor {
 public:
  // The applier keeps references to the pass, the subject and the JSON value, so all three must
  // outlive it. An empty basePath means the top of a component; a record passes its own path, so
  // that its members are named like "door.speed".
  static ValueApplier ForObject(SceneLoadPass& pass, const Subject& subject, const Value& object,
                                std::string basePath) {
    return ValueApplier(pass, subject, &object, nullptr, std::move(basePath));
  }
  static ValueApplier ForValue(SceneLoadPass& pass, const Subject& subject, const Value& value, std::string basePath) {
    return ValueApplier(pass, subject, nullptr, &value, std::move(basePath));
  }

  // Object mode: every member must have named a field.
  void Finish() const {
    if (object_ == nullptr) return;
    for (const Member& m : object_->AsObject()) {
      if (used_.count(m.key) != 0) continue;
      std::string known;
      for (const std::string& n : names_) known += (known.empty() ? "" : ", ") + n;
      std::string where = base_.empty() ? "" : " in field " + Quoted(base_);
      // Each unknown member gets its own Try, so a load lists all of them instead of stopping at
      // the first.
      pass_.Try([&] {
        FailAt(m.keyPosition, subject_.Describe(""),
               "unknown field " + Quoted(m.key) + where + " (fields: " + (known.empty() ? "none" : known) + ")");
      });
    }
  }

  void Visit(FieldInfo f, bool& b) override {
    if (const Value* v = Take(f)) b = Expect(*v, Type::Bool, "true or false").AsBool();
  }
  void Visit(FieldInfo f, int32_t& i) override {
    const Value* v = Take(f);
    if (v == nullptr) return;
    // A number with a fraction or exponent is refused even when its value is whole: 3 passes, 3.0
    // does not.
    if (!v->IsInteger()) Fail(*v, "expected an integer, got " + GotText(*v));
    const int64_t x = v->AsInteger();
    // Compared in 64 bits before narrowing: 2147483647 fits, 2147483648 is reported instead of
    // wrapping to a negative value.
    if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) {
      Fail(*v, "the integer " + v->ToText() + " does not fit 32 bits");
    }
    i = static_cast<int32_t>(x);
  }
  void Visit(FieldInfo f, float& x) override {
    if (const Value* v = Take(f)) x = Float(*v);
  }
  void Visit(FieldInfo f, std::string& s) override {
    if (const Value* v = Take(f)) s = Expect(*v, Type::String, "a string").AsString();
  }
  void Visit(FieldInfo f, Vec2& p) override {
    const Value* v = Take(f);
    if (v == nullptr) return;
    Vector(*v, &p.x, 2);
  }
  void Visit(FieldInfo f, Vec3& p) override {
    if (const Value* v = Take(f)) Vector(*v, &p.x, 3);
  }
  void Visit(FieldInfo f, Vec4& p) override {
    const Value* v = Take(f);
    if (v == nullptr) return;
    // A text is taken as a colour for any four-part vector, whatever the field means, since the
    // type is all that is known here.
    if (v->IsString()) {
      p = Colour(*v);
      return;
    }
    Vector(*v, &p.x, 4);
  }

  // Accepts the exact name or its position in the list. With the names Off, On and Auto, both
  // "Auto" and 2 set the value 2, while 3 is outside 0..2.
  void VisitEnum(FieldInfo f, EnumField& e) override {
    const Value* v = Take(f);
    if (v == nullptr) return;
    const auto names = e.Names();
    std::string list;
    for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    if (v->IsString()) {
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == v->AsString()) {
          e.Set(static_cast<int32_t>(i));
          return;
        }
      }
      Fail(*v, "unknown value " + Quoted(v->AsString()) + " (one of: " + list + ")");
    }
    if (!v->IsInteger()) Fail(*v, "expected one of " + list + " or its number, got " + GotText(*v));
    // Checked in 64 bits so that a huge number cannot wrap into the valid range when it is cast.
    const int64_t i = v->AsInteger();
    if (i < 0 || i >= static_cast<int64_t>(names.size())) {
      Fail(*v, "the value " + v->ToText() + " is outside 0.." + std::to_string(names.size() - 1) + " (" + list + ")");
    }
    e.Set(static_cast<int32_t>(i));
  }

  void VisitRef(FieldInfo f, RefField& r) override {
    const Value* v = Take(f);
    if (v == nullptr) return;
    // An explicit null clears the reference, while leaving the member out keeps whatever the
    // component had.
    if (v->IsNull()) {
      r.Set(nullptr);
      return;
    }
    r.Set(Resolve(*v, r));
  }

  void VisitAsset(FieldInfo f, AssetField& a) override {
    const Value* v = Take(f);
    if (v == nullptr) return;
    if (v->IsNull()) {
      a.Set(nullptr);
      return;
    }
    const std::string_view kind = AssetKind(a.assetType());
    const std::string& name = Expect(*v, Type::String, "the name of a " + std::string(kind) + " asset").AsString();
    std::shared_ptr<Asset> asset = pass_.FindAsset(kind, name);
    // Tested only after the lookup failed. When a name is declared twice, the second declaration
    // is marked as failed but the first asset exists and is still used.
    if (!asset && pass_.AssetFailed(kind, name)) throw AlreadyReported{};
    if (!asset) Fail(*v, "no " + std::string(kind) + " asset named " + Quoted(name));
    a.Set(asset);
  }

  void VisitRecord(FieldInfo f, RecordField& r) override {
    const Value* v = Take(f);
    if (v == nullptr) return;
    // The record's type is not known here, so its fields are first shown to a probe that writes
    // nothing. Only the shape decides whether the value is read as a button binding or as an
    // object with members.
    BindingProbe probe;
    r.VisitFields(probe);
    if (probe.IsBinding()) {
      Binding(*v, r);
      return;
    }
    Expect(*v, Type::Object, "an object");
    // Continues from path_, so messages from inside the record carry the whole path. The inner
    // applier has its own set of used members, and therefore needs its own Finish.
    ValueApplier inner = ForObject(pass_, subject_, *v, path_);
    r.VisitFields(inner);
    inner.Finish();
  }

  void VisitArray(FieldInfo f, ArrayField& a) override {
    const Value* v = Take(f);
    if (v == nullptr) return;
    const auto& items = Expect(*v, Type::Array, "an array").AsArray();
    const std::string path = path_;
    // The array takes the file's length before the elements are read, so elements left over from a
    // longer default are dropped and each index below is valid.
    a.Resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      // One bad element does not hide the others: for integers [1, "x", 3] a load notes the fault
      // at index 1 and still sets index 2. An override stops at index 1.
      pass_.Try([&] {
        ValueApplier element = ForValue(pass_, subject_, items[i], path + "[" + std::to_string(i) + "]");
        a.VisitElement(i, element, f.access);
      });
    }
  }

  void VisitOptional(FieldInfo f, OptionalField& o) override {
    const Value* v = Take(f);
    if (v == nullptr) return;
    if (v->IsNull()) {
      o.Reset();
      return;
    }
    // The value has to exist before its field can be visited. Null was handled above, so it means
    // "no value" here and does not reach the inner value.
    o.Emplace();
    ValueApplier inner = ForValue(pass_, subject_, *v, path_);
    o.VisitValue(inner, f.access);
  }

 private:
  ValueApplier(SceneLoadPass& pass, const Subject& subject, const Value* object, const Value* single, std::string base)
      : pass_(pass), subject_(subject), object_(object), single_(single), base_(std::move(base)) {
    // Called only for its type check: it throws at once when the value is not an object, so Take
    // and Finish can rely on having members.
    if (object_ != nullptr) object_->AsObject();
  }

  // The value for the field being visited, or null when the file sets none.
  const Value* Take(FieldInfo f) {
    if (single_ != nullptr) {
      // A single value feeds one field only; a second visit gets null and leaves its field as it
      // was.
      if (singleTaken_) return nullptr;
      singleTaken_ = true;
      path_ = base_;
      return single_;
    }
    names_.emplace_back(f.name);
    const Member* m = object_->FindMember(f.name);
    if (m == nullptr) return nullptr;
    used_.insert(m->key);
    path_ = base_.empty() ? std::string(f.name) : base_ + "." + std::string(f.name);
    return m->value.get();
  }

  std::string About() const { return subject_.Describe(path_); }

  [[noreturn]] void Fail(const Value& at, const std::string& message) const { FailAt(at.position(), About(), message); }

  // For members that must be present. The fault is placed at the enclosing object, since an absent
  // member has no position.
  const Value& Need(const Value& v, std::string_view key) const {
    const Value* found = v.Find(key);
    if (found == nullptr) Fail(v, "missing \"" + std::string(key) + "\"");
    return *found;
  }

  // Like Value::ExpectOnlyKeys, but the message also names the object, component and field, and
  // lists the allowed keys.
  void OnlyKeys(const Value& v, std::initializer_list<std::string_view> allowed, std::string_view what) const {
    for (const Member& m : v.AsObject()) {
      if (std::find(allowed.begin(), allowed.end(), m.key) != allowed.end()) continue;
      std::string known;
      for (std::string_view k : allowed) known += (known.empty() ? "" : ", ") + std::string(k);
      FailAt(m.keyPosition, About(),
             "unknown key " + Quoted(m.key) + " " + std::string(what) + " (known: " + known + ")");
    }
  }

  const Value& Expect(const Value& v, Type t, const std::string& what) const {
    if (v.type() != t) Fail(v, "expected " + what + ", got " + GotText(v));
    return v;
  }

  float Float(const Value& v) const {
    if (!v.IsNumber()) Fail(v, "expected a number, got " + GotText(v));
    const double d = v.AsNumber();
    // Converting a double beyond the float range is undefined in C++, so the size is checked
    // first. The sign does not matter, and exactly the largest float is still accepted.
    if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
      Fail(v, "the number " + v.ToText() + " is too large for a 32-bit float");
    }
    return static_cast<float>(d);
  }

  // [x, y, ...], or {"x": ..., "y": ...} as the JSON save file writes vectors.
  void Vector(const Value& v, float* out, size_t n) const {
    static constexpr const char* kAxes[4] = {"x", "y", "z", "w"};
    const std::string what = "an array of " + std::to_string(n) + " numbers";
    if (v.IsObject()) {
      for (const Member& m : v.AsObject()) {
        bool known = false;
        // Only the first n axis names count, so "z" is an unknown key for a Vec2 and "w" for a
        // Vec3.
        for (size_t i = 0; i < n; ++i) known = known || m.key == kAxes[i];
        if (!known) FailAt(m.keyPosition, About(), "unknown key " + Quoted(m.key) + " in a vector");
      }
      for (size_t i = 0; i < n; ++i) {
        const Value* axis = v.Find(kAxes[i]);
        if (axis == nullptr) Fail(v, std::string("missing \"") + kAxes[i] + "\" in a vector");
        out[i] = Float(*axis);
      }
      return;
    }
    const auto& items = Expect(v, Type::Array, what).AsArray();
    // The count must match exactly; a shorter array is not filled up with zeros.
    if (items.size() != n) Fail(v, "expected " + what + ", got " + std::to_string(items.size()));
    for (size_t i = 0; i < n; ++i) out[i] = Float(items[i]);
  }

  // "#RRGGBB" or "#RRGGBBAA".
  Vec4 Colour(const Value& v) const {
    const std::string& s = v.AsString();
    auto hex = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
      Fail(v, "expected a colour as [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\", got " + Quoted(s));
    }
    // Starts opaque, so the six-digit form leaves alpha at 1.
    float c[4] = {1, 1, 1, 1};
    // Takes two digits per channel after the '#'. For "#FF8000", i = 0 gives 255 / 255 = 1, i = 2
    // gives 128 / 255, about 0.502, and i = 4 gives 0. With nine characters there is a fourth
    // round, i = 6, which sets alpha.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      const int hi = hex(s[i + 1]);
      const int lo = hex(s[i + 2]);
      if (hi < 0 || lo < 0) Fail(v, "expected hex digits in the colour " + Quoted(s));
      c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Vec4(c[0], c[1], c[2], c[3]);
  }

  // A component on `object` that the field takes: the one named, or the only one that fits.
  Component* ComponentOn(const Value& at, GameObject& object, const std::string* typeName, RefField& r) const {
    if (typeName != nullptr) {
      Component* c = object.GetComponentByTypeName(*typeName);
      if (c == nullptr) Fail(at, "object " + Quoted(ObjectPath(object)) + " carries no component " + Quoted(*typeName));
      // The component is on the object, but the field may want another type, so this is a
      // different message from the one above.
      if (!r.Accepts(c)) Fail(at, "component " + Quoted(*typeName) + " is not a " + Quoted(r.TargetTypeName()));
      return c;
    }
    Component* found = nullptr;
    int count = 0;
    for (const auto& c : object.components()) {
      // The reference itself decides what fits. Only a single match is taken; with two or more the
      // file must name one, because picking the first would make the result depend on the order of
      // the components.
      if (!r.Accepts(c.get())) continue;
      found = c.get();
      ++count;
    }
    if (count == 0) {
      Fail(at, "object " + Quoted(ObjectPath(object)) + " carries no component " + Quoted(r.TargetTypeName()));
    }
    if (count > 1) {
      Fail(at, "object " + Quoted(ObjectPath(object)) + " carries " + std::to_string(count) +
                   " components that fit; name one with {\"object\": ..., \"component\": ...}");
    }
    return found;
  }

  // The field's kind decides which spellings are allowed. ResolveObject and ResolveTemplate throw
  // when they find nothing, so their results are used without a null test.
  Entity* Resolve(const Value& v, RefField& r) {
    const GameObject* from = subject_.object;
    switch (r.kind()) {
      case RefField::Kind::Template: {
        const std::string& name = Expect(v, Type::String, "the name of a template").AsString();
        return pass_.ResolveTemplate(v, name, About());
      }
      case RefField::Kind::Object: {
        if (v.IsObject()) {
          OnlyKeys(v, {"object"}, "in a reference to an object");
          const Value& o = Need(v, "object");
          return pass_.ResolveObject(o, Expect(o, Type::String, "an object name or path").AsString(), from, About());
        }
        const std::string& path = Expect(v, Type::String, "an object name or path").AsString();
        return pass_.ResolveObject(v, path, from, About());
      }
      case RefField::Kind::Component: {
        // The whole text is an object name or path here, never OBJECT/Component; the component is
        // then the only one on that object that fits.
        if (v.IsString()) {
          GameObject* o = pass_.ResolveObject(v, v.AsString(), from, About());
          return ComponentOn(v, *o, nullptr, r);
        }
        if (!v.IsObject()) {
          Fail(v, "expected an object name or {\"object\": ..., \"component\": ...}, got " + GotText(v));
        }
        OnlyKeys(v, {"object", "component"}, "in a reference to a component");
        // Without "object" the reference means the component's own object, so {"component":
        // "Door"} picks a neighbour on the same object.
        GameObject* o = const_cast<GameObject*>(from);
        if (const Value* ov = v.Find("object")) {
          o = pass_.ResolveObject(*ov, Expect(*ov, Type::String, "an object name or path").AsString(), from, About());
        }
        if (o == nullptr) Fail(v, "missing \"object\"");
        const Value* cv = v.Find("component");
        if (cv == nullptr) return ComponentOn(v, *o, nullptr, r);
        const std::string& type = Expect(*cv, Type::String, "a component type name").AsString();
        return ComponentOn(*cv, *o, &type, r);
      }
    }
    return nullptr;
  }

  // A button's press: "OBJECT/Component.Operation(arguments)" or
  // {"target": {"object": ..., "component": ...}, "method": "Operation", "args": [...]}.
  void Binding(const Value& v, RecordField& r) {
    GameObject* object = nullptr;
    std::string type;
    std::string method;
    Value args;
    // Where a missing component is reported: the whole text in the short form, the "component"
    // member in the long one.
    const Value* at = &v;
    if (v.IsString()) {
      const std::string& s = v.AsString();
      const std::string form = "expected \"OBJECT/Component.Operation(arguments)\", got " + Quoted(s);
      // The first '(' ends the name part, so arguments may contain brackets themselves. An object
      // whose name contains '(' can only be given in the long form.
      const size_t open = s.find('(');
      if (open == std::string::npos || s.back() != ')') Fail(v, form);
      const std::string head = s.substr(0, open);
      // Split from the right. "Hall/Lift 1.2/Door.Open(3)" gives the method "Open" after the last
      // dot, the type "Door" after the last slash and the object "Hall/Lift 1.2"; dots and slashes
      // further left stay in the path.
      const size_t dot = head.rfind('.');
      if (dot == std::string::npos) Fail(v, form);
      method = head.substr(dot + 1);
      const std::string left = head.substr(0, dot);
      const size_t slash = left.rfind('/');
      if (slash == std::string::npos || slash == 0 || slash + 1 >= left.size() || method.empty()) Fail(v, form);
      type = left.substr(slash + 1);
      try {
        // Brackets turn the argument text into a JSON array, so "()" becomes an empty list.
        // Positions in this small document mean nothing to the reader, so its error is replaced by
        // one at the binding in the scene file.
        args = json::Parse("[" + s.substr(open + 1, s.size() - open - 2) + "]", "binding");
      } catch (const InputError&) {
        Fail(v, "the arguments in " + Quoted(s) + " are not a list of values (true, 1, 2.5, \"text\")");
      }
      object = pass_.ResolveObject(v, left.substr(0, slash), subject_.object, About());
    } else {
      Expect(v, Type::Object, "a binding \"OBJECT/Component.Operation(arguments)\"");
      OnlyKeys(v, {"target", "method", "args"}, "in a binding");
      const Value& target = Need(v, "target");
      Expect(target, Type::Object, "{\"object\": ..., \"component\": ...}");
      OnlyKeys(target, {"object", "component"}, "in a binding's target");
      const Value& ov = Need(target, "object");
      object = pass_.ResolveObject(ov, Expect(ov, Type::String, "an object name or path").AsString(), subject_.object,
                                   About());
      at = &Need(target, "component");
      type = Expect(*at, Type::String, "a component type name").AsString();
      const Value& mv = Need(v, "method");
      method = Expect(mv, Type::String, "an operation name").AsString();
      if (const Value* av = v.Find("args")) {
        Expect(*av, Type::Array, "an array of arguments");
        args = *av;
      } else {
        // Leaving out "args" means no arguments, the same as "()".
        args = Value::MakeArray({});
      }
    }
    Component* target = object->GetComponentByTypeName(type);
    if (target == nullptr) Fail(*at, "object " + Quoted(ObjectPath(*object)) + " carries no component " + Quoted(type));
    // typeid of the dereferenced pointer gives the component's actual type, not the base class,
    // and the operations are registered under that type.
    const ComponentType* ct = pass_.registry().Find(typeid(*target));
    const ComponentOperation* op = ct != nullptr ? ct->FindOperation(method) : nullptr;
    if (op == nullptr) {
      std::string known;
      if (ct != nullptr) {
        for (const auto& [name, o] : ct->operations) known += (known.empty() ? "" : ", ") + name;
      }
      Fail(v, Quoted(type) + " has no operation " + Quoted(method) +
                  " (operations: " + (known.empty() ? "none" : known) + ")");
    }
    const auto& items = args.AsArray();
    const std::string call = type + "." + method;
    if (items.size() != op->parameterKinds.size()) {
      Fail(v, call + " takes " + std::to_string(op->parameterKinds.size()) + " argument(s), got " +
                  std::to_string(items.size()));
    }
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string& kind = op->parameterKinds[i];
      const Value& a = items[i];
      // An integer is good enough for a "float" parameter, but 2.5 or 2.0 is not for an "int".
      const bool fits = (kind == "bool" && a.IsBool()) || (kind == "int" && a.IsInteger()) ||
                        (kind == "float" && a.IsNumber()) || (kind == "string" && a.IsString());
      if (!fits) {
        const std::string want = kind == "bool"    ? "true or false"
                                 : kind == "int"   ? "an integer"
                                 : kind == "float" ? "a number"
                                                   : "a string";
        // Placed at the binding, not at the argument, because arguments from the short form have
        // positions from the small document parsed above.
        Fail(v, "argument " + std::to_string(i + 1) + " of " + call + ": expected " + want + ", got " + GotText(a));
      }
    }
    // The arguments are stored as the text of a JSON array, with numbers spelled as the file has
    // them.
    BindingSetter setter(target, method, args.ToText());
    r.VisitFields(setter);
  }

  SceneLoadPass& pass_;
  const Subject& subject_;
  const Value* object_;
  // Exactly one of object_ and single_ is set, and which one it is selects the mode.
  const Value* single_;
  std::string base_;
  std::string path_;
  bool singleTaken_ = false;
  std::vector<std::string> names_;
  std::set<std::string, std::less<>> used_;
};

}  // namespace

// ---- Pass one: objects, templates, components, assets ----

void SceneLoadPass::LoadDocument(const Value& doc, const std::filesystem::path& dir) {
  if (!doc.IsObject()) doc.Fail("a scene file is an object with \"objects\", \"templates\", \"assets\", \"include\"");
  doc.ExpectOnlyKeys({"description", "include", "assets", "objects", "templates"}, "in a scene file");
  // The text is not used; reading it only makes sure that it is a string.
  if (const Value* d = doc.Find("description")) d->AsString();
  if (const Value* assets = doc.Find("assets")) {
    for (const Value& a : assets->AsArray()) {
      if (Try([&] { LoadAsset(a, dir); })) continue;
      // The declaration may have failed for being malformed, so kind and name are tested before
      // use. When both can be read, later references to this asset stay silent instead of adding a
      // second message for one mistake.
      const Value* kind = a.IsObject() ? a.Find("kind") : nullptr;
      const Value* name = a.IsObject() ? a.Find("name") : nullptr;
      if (kind != nullptr && kind->IsString() && name != nullptr && name->IsString()) {
        failedAssets_.insert(kind->AsString() + ":" + name->AsString());
      }
    }
  }
  if (const Value* objects = doc.Find("objects")) {
    for (const Value& o : objects->AsArray()) Try([&] { CreateObjectTree(o, nullptr, false); });
  }
  if (const Value* templates = doc.Find("templates")) {
    for (const Value& t : templates->AsArray()) Try([&] { CreateObjectTree(t, nullptr, true); });
  }
  if (const Value* includes = doc.Find("include")) {
    for (const Value& inc : includes->AsArray())
      Try([&] {
        // Read before the check for duplicates, because the key comes with the fragment.
        SceneFragment fragment = ReadSceneFragment(inc, dir);
        // A fragment is entered at most once in a load, which also ends a ring of fragments that
        // include each other.
        if (!includedPaths_.insert(fragment.key).second) {
          inc.Fail("the fragment " + Quoted(inc.AsString()) + " is included twice");
        }
        const std::filesystem::path path = fragment.path;
        // Kept by the loader because pending_, made_ and later declarations_ point into it. The
        // container must leave its earlier elements in place as it grows, since doc is itself one
        // of them on a nested call.
        loader_.documents_.push_back(std::move(fragment.document));
        // A nested include is relative to the fragment's own folder, not to that of the scene
        // file.
        LoadDocument(loader_.documents_.back(), path.parent_path());
      });
  }
}

void SceneLoadPass::LoadAsset(const Value& a, const std::filesystem::path& dir) {
  // This is the union of the keys of all kinds; noKey below then refuses those that the kind at
  // hand does not use.
  a.ExpectOnlyKeys({"name", "kind", "file", "length", "wrapMode"}, "in an asset");
  const std::string& name = a.Get("name").AsString();
  if (name.empty()) a.Get("name").Fail("an asset needs a name");
  const Value& kindValue = a.Get("kind");
  const std::string& kind = kindValue.AsString();
  const std::string about = kind + " asset " + Quoted(name);
  const std::string key = kind + ":" + name;
  // Names are unique within a kind across all documents of a load, since loader_.assets_ is
  // emptied only when a load begins.
  if (loader_.assets_.count(key) != 0) FailAt(a.Get("name").position(), about, "declared twice");

  auto fileOf = [&](std::vector<uint8_t>& bytes) -> std::filesystem::path {
    const Value& f = a.Get("file");
    const std::filesystem::path path = dir / f.AsString();
    const std::string failed = ReadInputFile(path, kAssetFileLimit, bytes);
    if (!failed.empty()) FailAt(f.position(), about, CannotRead("file", path, failed));
    return path;
  };
  auto length = [&]() {
    const Value& l = a.Get("length");
    const double d = l.AsNumber();
    // Written as !(d >= 0) so that a value which is not a number would fail as well.
    if (!(d >= 0) || d > 1e6) FailAt(l.position(), about, "the length must be 0 or more seconds, got " + l.ToText());
    return static_cast<float>(d);
  };
  auto noKey = [&](std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys) {
      if (const Member* m = a.FindMember(k)) FailAt(m->keyPosition, about, "a " + kind + " asset has no " + Quoted(k));
    }
  };

  std::shared_ptr<Asset> asset;
  if (kind == "sprite" || kind == "text") {
    noKey({"length", "wrapMode"});
    const std::string& file = a.Get("file").AsString();
    // The name is part of the cache key because the cached object carries it: two sprites made
    // from one file are two objects, each with its own name. The cache outlives a load, so loading
    // the scene again reuses the decoded file.
    const std::string cacheKey = key + "|" + (dir / file).string();
    auto cached = loader_.fileCache_.find(cacheKey);
    if (cached != loader_.fileCache_.end()) {
      asset = cached->second;
    } else {
      std::vector<uint8_t> bytes;
      const std::filesystem::path path = fileOf(bytes);
      if (kind == "sprite") {
        auto sprite = std::make_shared<Sprite>();
        std::string error;
        const bool decoded = loader_.decoder_.DecodePicture(bytes, *sprite, error);
        // Stored whether or not decoding worked, so a text asset with the same path takes this
        // verdict in ProvePictures and is not decoded again.
        loader_.pictureVerdicts_[path.string()] = error;
        if (!decoded) FailAt(a.Get("file").position(), about, "cannot decode " + Quoted(path.string()) + ": " + error);
        sprite->path = path.string();
        asset = sprite;
        loader_.fileCache_[cacheKey] = asset;
      } else {
        auto text = std::make_shared<TextAsset>();
        text->bytes = std::move(bytes);
        text->path = path.string();
        asset = text;
        // Proven once every document is read (a sprite of the same file may yet come), and
        // cached only then.
        unproven_.push_back({text, cacheKey});
      }
    }
  } else if (kind == "audio") {
    noKey({"wrapMode"});
    if (const Value* f = a.Find("file")) {
      // A sound file gives the clip its length; a placeholder without a file names its length.
      if (const Member* m = a.FindMember("length")) {
        FailAt(m->keyPosition, about, "the length of a sound file is read from the file; remove \"length\"");
      }
      const std::filesystem::path path = dir / f->AsString();
      const std::string cacheKey = key + "|" + path.string();
      auto cached = loader_.fileCache_.find(cacheKey);
      if (cached != loader_.fileCache_.end()) {
        asset = cached->second;
      } else {
        auto clip = std::make_shared<AudioClip>();
        clip->path = path.string();
        std::string error;
        SoundFault fault = SoundFault::None;
        if (!loader_.decoder_.ReadSoundLength(path, loader_.soundCheck_, clip->length, error, fault)) {
          // The fault chooses the sentence: a file that could not be opened, one that is too long,
          // or contents that are not a known sound.
          if (fault == SoundFault::Unreadable) FailAt(f->position(), about, CannotRead("file", path, error));
          if (fault == SoundFault::TooLong) {
            FailAt(f->position(), about, "the sound file " + Quoted(path.string()) + " " + error);
          }
          FailAt(f->position(), about,
                 "cannot decode " + Quoted(path.string()) + " as WAV, FLAC or Ogg Vorbis sound: " + error);
        }
        asset = clip;
        loader_.fileCache_[cacheKey] = asset;
      }
    } else {
      auto clip = std::make_shared<AudioClip>();
      clip->length = length();
      asset = clip;
    }
  } else if (kind == "animation") {
    noKey({"file"});
    auto clip = std::make_shared<AnimationClip>();
    clip->length = length();
    if (const Value* w = a.Find("wrapMode")) {
      const auto names = EnumNames<WrapMode>::Get();
      std::string list;
      bool found = false;
      for (size_t i = 0; i < names.size(); ++i) {
        list += (list.empty() ? "" : ", ") + std::string(names[i]);
        // The whole list is walked even after a match, since it also builds the text for the
        // message.
        if (names[i] == w->AsString()) {
          clip->wrapMode = static_cast<WrapMode>(i);
          found = true;
        }
      }
      if (!found)
        FailAt(w->position(), about, "unknown wrap mode " + Quoted(w->AsString()) + " (one of: " + list + ")");
    }
    asset = clip;
  } else {
    kindValue.Fail("unknown asset kind " + Quoted(kind) + " (one of: sprite, audio, animation, text)");
  }
  asset->name = name;
  // Reached only when everything above succeeded, so a failed asset leaves no half-made entry
  // behind.
  loader_.assets_[key] = asset;
}

// Makes one object with its components and, by calling itself, its children. The object enters the
// scene before its details are read, so a fault further down leaves it there, and the load as a
// whole then ends in an exception.
void SceneLoadPass::CreateObjectTree(const Value& o, GameObject* parent, bool isTemplate) {
  if (!o.IsObject()) o.Fail("expected an object {\"name\": ...}, got " + GotText(o));
  const Value* nameField = o.Find("name");
  if (nameField == nullptr)
    o.Fail(std::string(parent != nullptr ? "a child of " + Quoted(ObjectPath(*parent)) : "an object") +
           " needs a \"name\"");
  const Value& nameValue = *nameField;
  if (!nameValue.IsString()) nameValue.Fail("an object's name must be a string, got " + GotText(nameValue));
  const std::string& name = nameValue.AsString();
  // ResolveObject splits paths at '/', so a name containing one could not be found again.
  if (name.empty() || name.find('/') != std::string::npos) {
    nameValue.Fail("an object name must not be empty nor contain '/', got " + Quoted(name));
  }
  o.ExpectOnlyKeys({"name", "tag", "active", "position", "rotation", "scale", "components", "children"},
                   "in object " + Quoted(name));
  GameObject* obj = isTemplate ? scene_.CreateTemplate(name, parent) : scene_.CreateObject(name, parent);
  const Subject subject{obj, ""};
  const std::string about = subject.Describe("");
  // Like Value's own typed reads, but the message names the object as well as the place in the
  // file.
  auto expect = [&](const Value& v, Type t, const std::string& key, const char* what) -> const Value& {
    if (v.type() != t) FailAt(v.position(), about, Quoted(key) + ": expected " + what + ", got " + GotText(v));
    return v;
  };
  if (const Value* tag = o.Find("tag")) obj->SetTag(expect(*tag, Type::String, "tag", "a string").AsString());
  if (const Value* active = o.Find("active"))
    obj->SetActive(expect(*active, Type::Bool, "active", "true or false").AsBool());
  // An absent key gives the fallback: zero for position and rotation, one for scale, so an object
  // without "scale" keeps its size.
  auto vec3 = [&](const char* key, Vec3 fallback) {
    const Value* v = o.Find(key);
    if (v == nullptr) return fallback;
    const auto& items = expect(*v, Type::Array, key, "[x, y, z]").AsArray();
    if (items.size() != 3) FailAt(v->position(), about, Quoted(key) + ": expected [x, y, z]");
    float xyz[3];
    for (size_t i = 0; i < 3; ++i) {
      const double d = expect(items[i], Type::Number, key, "a number").AsNumber();
      if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        FailAt(items[i].position(), about, Quoted(key) + ": the number is too large for a 32-bit float");
      }
      xyz[i] = static_cast<float>(d);
    }
    return Vec3(xyz[0], xyz[1], xyz[2]);
  };
  obj->transform().SetLocalPosition(vec3("position", Vec3(0)));
  obj->transform().SetLocalEulerAngles(vec3("rotation", Vec3(0)));
  obj->transform().SetLocalScale(vec3("scale", Vec3(1)));

  if (const Value* comps = o.Find("components")) {
    for (const Value& c : expect(*comps, Type::Array, "components", "an array").AsArray())
      Try([&] {
        if (!c.IsObject()) FailAt(c.position(), about, "expected a component {\"type\": ...}, got " + GotText(c));
        const Member* typeMember = c.FindMember("type");
        if (typeMember == nullptr) FailAt(c.position(), about, "a component needs \"type\"");
        const Value& typeValue = *typeMember->value;
        const std::string& typeName = expect(typeValue, Type::String, "type", "a component type name").AsString();
        const ComponentType* type = registry().Find(typeName);
        if (type == nullptr) FailAt(typeValue.position(), about, "unknown component type " + Quoted(typeName));
        const std::string componentAbout = Subject{obj, typeName}.Describe("");
        for (const Member& m : c.AsObject()) {
          if (m.key != "type" && m.key != "enabled" && m.key != "fields") {
            FailAt(m.keyPosition, componentAbout,
                   "unknown key " + Quoted(m.key) + " (a component has \"type\", \"enabled\" and \"fields\")");
          }
        }
        std::shared_ptr<Component> comp = type->create();
        // Taken before the pointer is moved away; from here on the object keeps the component
        // alive.
        Component* raw = comp.get();
        obj->AttachComponent(std::move(comp));
        made_.push_back(Made{obj, raw, &c});
        if (const Value* enabled = c.Find("enabled")) {
          if (!enabled->IsBool())
            FailAt(enabled->position(), componentAbout,
                   "\"enabled\": expected true or false, got " + GotText(*enabled));
          raw->SetEnabled(enabled->AsBool());
        }
        if (const Value* fields = c.Find("fields")) {
          if (!fields->IsObject())
            FailAt(fields->position(), componentAbout, "\"fields\": expected an object, got " + GotText(*fields));
          pending_.push_back(Pending{obj, raw, fields});
        }
      });
  }
  if (const Value* children = o.Find("children")) {
    for (const Value& child : expect(*children, Type::Array, "children", "an array").AsArray()) {
      Try([&] { CreateObjectTree(child, obj, isTemplate); });
    }
  }
}

// ---- Pass two: designer values ----

void SceneLoadPass::ApplyFields(GameObject& object, Component& component, const Value& fields) {
  Subject subject{&object, std::string(component.TypeName())};
  const size_t before = faults_;
  Try([&] {
    ValueApplier applier = ValueApplier::ForObject(*this, subject, fields, "");
    component.VisitFields(applier);
    applier.Finish();
  });
  // The result of Try is not enough: array elements and unknown members are noted by inner Try
  // calls, after which the outer one still succeeds.
  if (faults_ != before) faulty_.insert(&component);
}

void SceneLoadPass::ProvePictures() {
  // Raw files are proven as pictures for the AR service's reference pictures, so that `rada
  // check` and a run refuse a broken one alike, at load. A file already decoded as a sprite is
  // not decoded again; the pixels of the others go.
  for (const auto& [text, cacheKey] : unproven_) {
    // Matches on the path as text. The same file spelled in another way is simply decoded once
    // more.
    auto known = loader_.pictureVerdicts_.find(text->path);
    if (known != loader_.pictureVerdicts_.end()) {
      text->pictureError = known->second;
    } else if (ImageDecoder::IsPng(text->bytes) || ImageDecoder::IsJpeg(text->bytes)) {
      Sprite picture;
      // Only the error text is wanted. Neither an undecodable picture nor a file of another type
      // is a fault here; the reason stays with the asset in pictureError.
      loader_.decoder_.DecodePicture(text->bytes, picture, text->pictureError);
      loader_.pictureVerdicts_[text->path] = text->pictureError;
    } else {
      text->pictureError = "not a PNG or JPEG file";
    }
    loader_.fileCache_[cacheKey] = text;
  }
  unproven_.clear();
}

void SceneLoadPass::ApplyPending() {
  // Comes first so that pictureError is filled in before any component is checked.
  ProvePictures();
  // All values are set before the first check below, so a check that follows a reference sees the
  // other component's final values.
  for (const Pending& p : pending_) ApplyFields(*p.object, *p.component, *p.fields);
  pending_.clear();
  for (const Made& m : made_) {
    // Recorded for faulty components too, so WhereIs can place any component this load has made.
    loader_.declarations_[m.component] = m.declaration;
    // Values that could not be set are said already; checking the rest would blame defaults.
    if (faulty_.count(m.component) == 0) CheckSceneData(*m.object, *m.component, *m.declaration);
  }
  made_.clear();
}

void SceneLoadPass::CheckSceneData(GameObject& object, Component& component, const Value& declaration) {
  const Subject subject{&object, std::string(component.TypeName())};
  for (const SceneDataProblem& problem : CheckComponent(component)) {
    // Falls back to the component's entry when the problem names no field or the file does not set
    // it.
    const Value* at = &declaration;
    if (!problem.field.empty()) {
      if (const Value* fields = declaration.Find("fields")) {
        if (const Value* v = ValueAtPath(*fields, problem.field)) at = v;
      }
    }
    const std::string text = subject.Describe(problem.field) + ": " + problem.message;
    if (problem.warning) {
      // A warning is kept apart and does not count as a fault, so the load still succeeds.
      loader_.warnings_.push_back(SceneLoader::Warning{at->Where(), text, problem.note});
    } else {
      Note(at->Where() + ": " + text);
    }
  }
}

void SceneLoadPass::ThrowFaults() const {
  if (loader_.errors_.empty()) return;
  throw SceneErrors(loader_.errors_);
}

GameObject* SceneLoadPass::ResolveTemplate(const Value& at, const std::string& name, const std::string& about) {
  GameObject* t = scene_.FindTemplate(name);
  if (t == nullptr) FailAt(at.position(), about, "no template named " + Quoted(name));
  return t;
}

// Returns an object or throws, never null, so callers use the result directly. A bare name is
// searched for at any depth; a path with slashes must start at a top object and name every step.
// Two matches are an error, since taking the first would hide which one was meant.
GameObject* SceneLoadPass::ResolveObject(const Value& at, const std::string& path, const GameObject* from,
                                         const std::string& about) {
  std::vector<std::string> parts;
  size_t start = 0;
  // "Hall/Door" gives the parts "Hall" and "Door". A text without a slash gives one part, and a
  // leading, trailing or doubled slash gives an empty part, which is refused below.
  while (true) {
    const size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (const std::string& p : parts) {
    if (p.empty()) FailAt(at.position(), about, "bad object path " + Quoted(path));
  }
  const GameObject* root = RootOf(from);

  auto ambiguous = [&](const std::vector<GameObject*>& found) {
    std::string list;
    for (const GameObject* g : found) list += (list.empty() ? "" : ", ") + ObjectPath(*g);
    FailAt(at.position(), about,
           std::to_string(found.size()) + " objects are named " + Quoted(path) + " (" + list + "); write its path");
  };

  if (parts.size() == 1) {
    // The referring object's own tree first (a template refers into itself), then the scene.
    std::vector<GameObject*> found;
    if (root != nullptr) {
      // A lambda cannot name itself, so it is passed along as self in order to recurse.
      auto walk = [&](auto& self, GameObject* g) -> void {
        if (g->name() == path) found.push_back(g);
        for (GameObject* c : g->children()) self(self, c);
      };
      walk(walk, const_cast<GameObject*>(root));
      // A single match in the own tree wins even when the scene has others of that name. With no
      // match, found is still empty and serves for the scene search.
      if (found.size() == 1) return found[0];
      if (found.size() > 1) ambiguous(found);
    }
    for (const auto& g : scene_.objects()) {
      if (g->name() == path) found.push_back(g.get());
    }
    if (found.size() == 1) return found[0];
    if (found.size() > 1) ambiguous(found);
    FailAt(at.position(), about, "no object named " + Quoted(path));
  }

  std::vector<GameObject*> roots;
  // Inside a template, a path that begins with the template's name stays in that template, even if
  // a scene object has the same name.
  if (root != nullptr && root->isTemplate() && root->name() == parts[0]) {
    roots.push_back(const_cast<GameObject*>(root));
  } else {
    for (const auto& g : scene_.objects()) {
      if (g->parent() == nullptr && g->name() == parts[0]) roots.push_back(g.get());
    }
  }
  if (roots.empty())
    FailAt(at.position(), about,
           "no object " + Quoted(parts[0]) + " at the top of the scene (path " + Quoted(path) + ")");
  if (roots.size() > 1) ambiguous(roots);
  GameObject* g = roots[0];
  // Starts at 1 because part 0 chose the root. Each round must find exactly one child of that
  // name.
  for (size_t i = 1; i < parts.size(); ++i) {
    std::vector<GameObject*> kids;
    for (GameObject* c : g->children()) {
      if (c->name() == parts[i]) kids.push_back(c);
    }
    if (kids.empty()) {
      FailAt(at.position(), about, "object " + Quoted(ObjectPath(*g)) + " has no child named " + Quoted(parts[i]));
    }
    if (kids.size() > 1) ambiguous(kids);
    g = kids[0];
  }
  return g;
}

// Applies one change to a scene that is already loaded. Parts take effect as they are read, active
// first, then enabled, then the value, and a later fault does not undo the earlier ones.
void SceneLoadPass::ApplyOverride(const Value& entry) {
  if (!entry.IsObject()) entry.Fail("expected {\"object\": ..., \"component\": ..., \"field\": ..., \"value\": ...}");
  entry.ExpectOnlyKeys({"object", "component", "field", "value", "active", "enabled"}, "in a scene-data change");
  const Value& ov = entry.Get("object");
  // A name that no scene object answers to may name a template, or a path into one: changing
  // a template changes every instance made from it later.
  const std::string& path = ov.AsString();
  const std::string first = path.substr(0, path.find('/'));
  const GameObject* from = nullptr;
  if (GameObject* t = scene_.FindTemplate(first)) {
    bool inScene = false;
    // A scene object goes before a template of the same name. For a bare name any object at any
    // depth counts; for a path such as "Card/Title" only a top object named "Card" does.
    for (const auto& g : scene_.objects()) inScene |= g->name() == first && (g->parent() == nullptr || first == path);
    // Passing the template as the referring object makes ResolveObject search its tree first.
    if (!inScene) from = t;
  }
  GameObject* object = ResolveObject(ov, path, from, "");
  Subject subject{object, ""};
  if (const Value* active = entry.Find("active")) object->SetActive(active->AsBool());
  const Value* cv = entry.Find("component");
  const Value* fv = entry.Find("field");
  const Value* vv = entry.Find("value");
  const Value* ev = entry.Find("enabled");
  if (cv == nullptr) {
    if (fv != nullptr || ev != nullptr)
      entry.Fail(subject.Describe("") + ": a field or enabled flag needs \"component\"");
    if (entry.Find("active") == nullptr) entry.Fail(subject.Describe("") + ": nothing to change");
    return;
  }
  const std::string& type = cv->AsString();
  Component* comp = object->GetComponentByTypeName(type);
  if (comp == nullptr) FailAt(cv->position(), subject.Describe(""), "carries no component " + Quoted(type));
  if (ev != nullptr) comp->SetEnabled(ev->AsBool());
  // Changing only the enabled flag is a complete entry; from here on "field" and "value" must come
  // together.
  if (fv == nullptr && vv == nullptr) {
    if (ev == nullptr) entry.Fail(subject.Describe("") + ": nothing to change");
    return;
  }
  if (fv == nullptr) entry.Fail("missing \"field\"");
  if (vv == nullptr) entry.Fail("missing \"value\"");
  // The value is set through the same reading as a scene file's, as one member of "fields".
  std::vector<Member> members;
  // The key and the copied value keep their positions from the entry, so messages point there. The
  // field is matched as one member name, so a nested value is changed by giving the whole outer
  // field.
  members.push_back(Member{fv->AsString(), fv->position(), std::make_unique<Value>(*vv)});
  const Value fields = Value::MakeObject(std::move(members), entry.position());
  ApplyFields(*object, *comp, fields);
  for (const SceneDataProblem& problem : CheckComponent(*comp)) {
    // The component is checked again as a whole, and the first real problem is thrown at the new
    // value. Warnings are passed over.
    if (!problem.warning) FailAt(vv->position(), Subject{object, type}.Describe(problem.field), problem.message);
  }
}

// ---- SceneLoader ----

SceneLoader::SceneLoader(const ComponentRegistry& registry, const AssetDecoder& decoder)
    : registry_(registry), decoder_(decoder) {}

// Returns null for an asset that the latest load did not make.
std::shared_ptr<Asset> SceneLoader::FindAsset(std::string_view kind, std::string_view name) const {
  std::string key;
  key.append(kind).append(":").append(name);
  auto it = assets_.find(key);
  return it == assets_.end() ? nullptr : it->second;
}

void SceneLoader::LoadFile(Scene& scene, const std::filesystem::path& path) {
  std::filesystem::path file = path;
  std::error_code ec;
  // The form with an error code does not throw; a path that cannot be examined is taken as a file,
  // and reading it then gives the message.
  if (std::filesystem::is_directory(path, ec)) file = path / "scene.json";
  Load(
      scene, [&] { return json::ParseFile(file.string()); }, file.parent_path());
}

void SceneLoader::LoadText(Scene& scene, std::string_view text, const std::string& fileName,
                           const std::filesystem::path& directory) {
  Load(
      scene, [&] { return json::Parse(text, fileName); }, directory);
}

// Parsing is handed in as a function so that it runs after the old state is cleared: if it throws,
// no results of the previous load remain. Such an error leaves at once, since there is no document
// to gather further faults from.
void SceneLoader::Load(Scene& scene, const std::function<json::Value()>& parse, const std::filesystem::path& dir) {
  assets_.clear();
  documents_.clear();
  // These entries point into documents_, so the two must be emptied together.
  declarations_.clear();
  errors_.clear();
  warnings_.clear();
  documents_.push_back(parse());
  SceneLoadPass pass(*this, scene, true);
  // Even when the document breaks off early, the next step still sets and checks what was made, so
  // that its faults are listed too.
  pass.Try([&] { pass.LoadDocument(documents_.front(), dir); });
  pass.ApplyPending();
  pass.ThrowFaults();
}

// Finds components by address among those of the latest load and returns an empty text for any
// other. With a field path it gives the position of the deepest value the file sets on that path,
// otherwise that of the component's entry.
std::string SceneLoader::WhereIs(const Component& component, std::string_view fieldPath) const {
  auto it = declarations_.find(&component);
  if (it == declarations_.end()) return "";
  const Value* at = it->second;
  if (const Value* fields = at->Find("fields"); fields != nullptr && !fieldPath.empty()) {
    if (const Value* v = ValueAtPath(*fields, fieldPath)) at = v;
  }
  return at->Where();
}

SceneErrors::SceneErrors(std::vector<std::string> messages)
    : json::InputError(JoinLines(messages)), messages_(std::move(messages)) {}

std::string SceneErrors::JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

void SceneLoader::ApplyOverride(Scene& scene, const json::Value& entry) {
  // A new pass has nothing pending and an empty set of failed assets, but shares the loader's
  // assets, so the value may name any asset that was loaded.
  SceneLoadPass pass(*this, scene, false);
  pass.ApplyOverride(entry);
}

}  // namespace rada
