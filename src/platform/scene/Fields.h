#pragma once
// One field list per component.
//
// Every component (and every record a component holds) lists its fields once, in declaration
// order:
//
//   template <class Visit> void Fields(Visit& v) {
//     v("totalElapsedTime", totalElapsedTime, kPublic);
//     v("_saveFilePath", _saveFilePath, kPrivate);
//   }
//
// The list is run with a FieldSink, which hands each field to a FieldVisitor through the
// visitor's typed entry points. The scene loader (designer values by name), the cloner
// (references remapped) and the JSON serialiser (public fields) are FieldVisitors.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

namespace rada {

class GameObject;
class Component;
class FieldVisitor;

enum class Access { Public, Private };
inline constexpr Access kPublic = Access::Public;
inline constexpr Access kPrivate = Access::Private;

struct FieldInfo {
  std::string_view name;  // empty for an array element or an optional's value
  Access access = kPublic;
};

// Text forms of an enumeration's values 0..N-1. Specialise for every enum a field list holds:
//   template <> struct EnumNames<WrapMode> { static std::span<const std::string_view> Get(); };
template <class E>
struct EnumNames;

// A reference to an object that lives beside the scene as a template; Instantiate clones it.
class TemplateRef : public Ref<GameObject> {
 public:
  using Ref<GameObject>::Ref;
};

// ---- What a visitor sees of the compound kinds ----

class EnumField {
 public:
  virtual ~EnumField() = default;
  virtual int32_t Get() const = 0;
  virtual void Set(int32_t v) = 0;
  virtual std::span<const std::string_view> Names() const = 0;  // index = value
};

class RefField {
 public:
  enum class Kind { Object, Component, Template };
  virtual ~RefField() = default;
  virtual Kind kind() const = 0;
  // For component references, the registered name of the component type ("Timer").
  virtual std::string TargetTypeName() const = 0;
  virtual Entity* Get() const = 0;
  virtual bool Accepts(Entity* e) const = 0;
  virtual void Set(Entity* e) = 0;  // e accepted or null
};

class AssetField {
 public:
  virtual ~AssetField() = default;
  virtual const std::type_info& assetType() const = 0;  // typeid(Sprite), ...
  virtual std::shared_ptr<Asset> Get() const = 0;
  virtual bool Set(std::shared_ptr<Asset> a) = 0;  // false when of the wrong kind
};

class RecordField {
 public:
  virtual ~RecordField() = default;
  virtual void VisitFields(FieldVisitor& v) = 0;
};

class ArrayField {
 public:
  virtual ~ArrayField() = default;
  virtual size_t Size() const = 0;
  virtual void Resize(size_t n) = 0;
  virtual void VisitElement(size_t i, FieldVisitor& v, Access access) = 0;
};

class OptionalField {
 public:
  virtual ~OptionalField() = default;
  virtual bool HasValue() const = 0;
  virtual void Emplace() = 0;  // a default value
  virtual void Reset() = 0;
  virtual void VisitValue(FieldVisitor& v, Access access) = 0;
};

// The typed entry points. Every kind does nothing by default, except that records, arrays
// and optionals visit their contents.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Visit(FieldInfo, bool&) {}
  virtual void Visit(FieldInfo, int32_t&) {}
  virtual void Visit(FieldInfo, float&) {}
  virtual void Visit(FieldInfo, std::string&) {}
  virtual void Visit(FieldInfo, Vec2&) {}
  virtual void Visit(FieldInfo, Vec3&) {}
  virtual void Visit(FieldInfo, Vec4&) {}
  virtual void VisitEnum(FieldInfo, EnumField&) {}
  virtual void VisitRef(FieldInfo, RefField&) {}
  virtual void VisitAsset(FieldInfo, AssetField&) {}
  virtual void VisitRecord(FieldInfo, RecordField& r) { r.VisitFields(*this); }
  virtual void VisitArray(FieldInfo f, ArrayField& a) {
    for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(i, *this, f.access);
  }
  virtual void VisitOptional(FieldInfo f, OptionalField& o) {
    if (o.HasValue()) o.VisitValue(*this, f.access);
  }
};

// The registered type name of a component type; defined with the registry.
std::string ComponentTypeNameOf(const std::type_info& type);

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};

template <class T>
struct IsSharedVector : std::false_type {};
template <class T>
struct IsSharedVector<std::shared_ptr<std::vector<T>>> : std::true_type {
  using Element = T;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Value = T;
};

template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<std::shared_ptr<T>> : std::bool_constant<std::is_base_of_v<Asset, T>> {
  using AssetType = T;
};

}  // namespace detail

// Runs a field list against a visitor: `rec.Fields(sink)`.
class FieldSink {
 public:
  explicit FieldSink(FieldVisitor& v) : v_(v) {}

  template <class T>
  void operator()(std::string_view name, T& field, Access access = kPublic) {
    Dispatch(FieldInfo{name, access}, field);
  }

  template <class T>
  void Dispatch(FieldInfo f, T& field);

  FieldVisitor& visitor() { return v_; }

 private:
  FieldVisitor& v_;
};

namespace detail {

template <class E>
class EnumFieldImpl final : public EnumField {
 public:
  explicit EnumFieldImpl(E& e) : e_(e) {}
  int32_t Get() const override { return static_cast<int32_t>(e_); }
  void Set(int32_t v) override { e_ = static_cast<E>(v); }
  std::span<const std::string_view> Names() const override { return EnumNames<E>::Get(); }

 private:
  E& e_;
};

template <class T>
class RefFieldImpl final : public RefField {
 public:
  explicit RefFieldImpl(Ref<T>& r) : r_(r) {}
  Kind kind() const override {
    if constexpr (std::is_same_v<T, GameObject>) {
      return Kind::Object;
    } else {
      return Kind::Component;
    }
  }
  std::string TargetTypeName() const override {
    if constexpr (std::is_same_v<T, GameObject>) {
      return "GameObject";
    } else {
      return ComponentTypeNameOf(typeid(T));
    }
  }
  Entity* Get() const override { return r_.entity(); }
  bool Accepts(Entity* e) const override { return e == nullptr || dynamic_cast<T*>(e) != nullptr; }
  void Set(Entity* e) override { r_.AssignEntity(e); }

 private:
  Ref<T>& r_;
};

class TemplateFieldImpl final : public RefField {
 public:
  explicit TemplateFieldImpl(TemplateRef& r) : r_(r) {}
  Kind kind() const override { return Kind::Template; }
  std::string TargetTypeName() const override { return "template"; }
  Entity* Get() const override { return r_.entity(); }
  bool Accepts(Entity* e) const override;
  void Set(Entity* e) override { r_.AssignEntity(e); }

 private:
  TemplateRef& r_;
};

template <class A>
class AssetFieldImpl final : public AssetField {
 public:
  explicit AssetFieldImpl(std::shared_ptr<A>& a) : a_(a) {}
  const std::type_info& assetType() const override { return typeid(A); }
  std::shared_ptr<Asset> Get() const override { return a_; }
  bool Set(std::shared_ptr<Asset> a) override {
    if (!a) {
      a_.reset();
      return true;
    }
    auto typed = std::dynamic_pointer_cast<A>(a);
    if (!typed) return false;
    a_ = std::move(typed);
    return true;
  }

 private:
  std::shared_ptr<A>& a_;
};

template <class R>
class RecordFieldImpl final : public RecordField {
 public:
  explicit RecordFieldImpl(R& r) : r_(r) {}
  void VisitFields(FieldVisitor& v) override {
    FieldSink sink(v);
    r_.Fields(sink);
  }

 private:
  R& r_;
};

template <class E>
class ArrayFieldImpl final : public ArrayField {
 public:
  explicit ArrayFieldImpl(std::vector<E>& a) : a_(a) {}
  size_t Size() const override { return a_.size(); }
  void Resize(size_t n) override { a_.resize(n); }
  void VisitElement(size_t i, FieldVisitor& v, Access access) override {
    FieldSink(v).Dispatch(FieldInfo{"", access}, a_[i]);
  }

 private:
  std::vector<E>& a_;
};

// A shared array (station coordinates): resizing an unset one makes a new array.
template <class E>
class SharedArrayFieldImpl final : public ArrayField {
 public:
  explicit SharedArrayFieldImpl(std::shared_ptr<std::vector<E>>& a) : a_(a) {}
  size_t Size() const override { return a_ ? a_->size() : 0; }
  void Resize(size_t n) override {
    if (!a_) a_ = std::make_shared<std::vector<E>>();
    a_->resize(n);
  }
  void VisitElement(size_t i, FieldVisitor& v, Access access) override {
    FieldSink(v).Dispatch(FieldInfo{"", access}, (*a_)[i]);
  }

 private:
  std::shared_ptr<std::vector<E>>& a_;
};

template <class T>
class OptionalFieldImpl final : public OptionalField {
 public:
  explicit OptionalFieldImpl(std::optional<T>& o) : o_(o) {}
  bool HasValue() const override { return o_.has_value(); }
  void Emplace() override { o_.emplace(); }
  void Reset() override { o_.reset(); }
  void VisitValue(FieldVisitor& v, Access access) override { FieldSink(v).Dispatch(FieldInfo{"", access}, *o_); }

 private:
  std::optional<T>& o_;
};

template <class T>
concept HasFields = requires(T& t, FieldSink& s) {
  t.Fields(s);
};

}  // namespace detail

template <class T>
void FieldSink::Dispatch(FieldInfo f, T& field) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                std::is_same_v<T, Vec4>) {
    v_.Visit(f, field);
  } else if constexpr (std::is_enum_v<T>) {
    detail::EnumFieldImpl<T> e(field);
    v_.VisitEnum(f, e);
  } else if constexpr (std::is_same_v<T, TemplateRef>) {
    detail::TemplateFieldImpl r(field);
    v_.VisitRef(f, r);
  } else if constexpr (detail::IsRef<T>::value) {
    detail::RefFieldImpl<typename detail::IsRef<T>::Target> r(field);
    v_.VisitRef(f, r);
  } else if constexpr (detail::IsAssetRef<T>::value) {
    detail::AssetFieldImpl<typename detail::IsAssetRef<T>::AssetType> a(field);
    v_.VisitAsset(f, a);
  } else if constexpr (detail::IsSharedVector<T>::value) {
    detail::SharedArrayFieldImpl<typename detail::IsSharedVector<T>::Element> a(field);
    v_.VisitArray(f, a);
  } else if constexpr (detail::IsVector<T>::value) {
    detail::ArrayFieldImpl<typename detail::IsVector<T>::Element> a(field);
    v_.VisitArray(f, a);
  } else if constexpr (detail::IsOptional<T>::value) {
    detail::OptionalFieldImpl<typename detail::IsOptional<T>::Value> o(field);
    v_.VisitOptional(f, o);
  } else if constexpr (detail::HasFields<T>) {
    detail::RecordFieldImpl<T> r(field);
    v_.VisitRecord(f, r);
  } else {
    static_assert(sizeof(T) == 0, "field type has no field-list support");
  }
}

template <>
struct EnumNames<WrapMode> {
  static std::span<const std::string_view> Get();
};

}  // namespace rada
