/*
 * Gives the interface components their behaviour: slider limits, conversion of screen points into
 * a rectangle's plane, button presses and content dragging. A click goes from OnPointerClick to
 * Press, which parses the JSON arguments of each binding, checks them against the registered
 * operation and calls it, then runs the listeners added in code. A drag has to start with
 * OnBeginDrag, which stores the positions that OnDrag measures from. Drags and hit tests share the
 * same screen-to-local conversion.
 */
#include "platform/UI.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/ComponentRegistry.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(Text)
RADA_COMPONENT_IMPL(Image)
RADA_COMPONENT_IMPL(Slider)
RADA_COMPONENT_IMPL(CanvasGroup)
RADA_COMPONENT_IMPL(Outline)
RADA_COMPONENT_IMPL(RectTransform)
RADA_COMPONENT_IMPL(Button)
RADA_COMPONENT_IMPL(ScrollRect)

// ---- Slider ----

void Slider::SetValue(float v) {
  // NaN would pass through std::clamp unchanged, since its comparisons are all false.
  if (std::isnan(v)) return;
  // A range given upside down still bounds the value, as the display draws it.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  value = std::clamp(v, lo, hi);
}

// Works for a reversed range too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25. An empty
// range gives 0 instead of dividing by zero.
float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  if (range == 0) return 0;
  return std::clamp((value - minValue) / range, 0.0f, 1.0f);
}

// ---- RectTransform ----

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
  // Corners run bottom-left, top-left, top-right, bottom-right in the local frame. With x = -50
  // and width 100, the first two lie at x = -50 and the last two at 50, before the transform is
  // applied.
  const Rect r = rect();
  const Transform& t = transform();
  corners[0] = t.TransformPoint(Vec3(r.x, r.y, 0));
  corners[1] = t.TransformPoint(Vec3(r.x, r.y + r.height, 0));
  corners[2] = t.TransformPoint(Vec3(r.x + r.width, r.y + r.height, 0));
  corners[3] = t.TransformPoint(Vec3(r.x + r.width, r.y, 0));
}

// This is the plain local position without z; no anchor enters into it.
Vec2 RectTransform::anchoredPosition() const {
  const Vec3 p = transform().localPosition();
  return Vec2(p.x, p.y);
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  Transform& t = transform();
  // Keeps z, so moving the rectangle does not change its depth.
  t.SetLocalPosition(Vec3(p.x, p.y, t.localPosition().z));
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, Vec2& local) {
  // On an overlay canvas a screen point is the line through (x, y) along the canvas normal;
  // the local point is where that line meets the rectangle's plane.
  const Mat4 m = rect.transform().localToWorld();
  const Vec3 origin(m[3]);
  const Vec3 normal = glm::cross(Vec3(m[0]), Vec3(m[1]));
  // The normal is not normalised, so its length grows with the transform's scale. Multiplying the
  // limit below by that length makes the test depend on tilt alone, not on size.
  const float area = glm::length(normal);
  const Vec3 along(0, 0, 1);
  const float facing = glm::dot(along, normal);
  // Edge-on (within about 0.0001 degrees) or squashed flat: no point to be found.
  if (!std::isfinite(facing) || !(area > 0) || std::abs(facing) < 1e-6f * area) return false;
  const Vec3 p(screenPoint.x, screenPoint.y, 0);
  // Solves dot(p + along * t - origin, normal) = 0 for t; the length of the normal cancels out.
  const float t = glm::dot(origin - p, normal) / facing;
  const Vec3 hit = p + along * t;
  const Vec3 l = rect.transform().InverseTransformPoint(hit);
  if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
  // Written on success alone, so a caller's earlier point survives a failed conversion.
  local = Vec2(l.x, l.y);
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint) {
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local)) return false;
  const Rect r = rect.rect();
  // Tested in local space, so a rotated or scaled rectangle works as well. Points on the border
  // count as inside.
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

// ---- Button ----

namespace {

// Whole numbers stay int64_t and are not turned into double, because Fits has to tell 3 from 3.0.
// Null, objects and nested arrays are refused.
OpArg ToOpArg(const nlohmann::json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<int64_t>();
  if (j.is_number_float()) return j.get<double>();
  if (j.is_string()) return j.get<std::string>();
  throw std::invalid_argument("an argument must be true, false, a number or a text, not " + j.dump());
}

std::vector<OpArg> ParseArgs(std::string_view text) {
  std::vector<OpArg> args;
  // Blank text means no arguments, the same as an empty array.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return args;
  // Parsing without exceptions lets malformed text be reported as invalid_argument, the one type
  // Press catches; the library's own parse error would slip past it.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_array()) throw std::invalid_argument("arguments are not a JSON array");
  for (const auto& a : j) args.push_back(ToOpArg(a));
  return args;
}

// An integer suits a float parameter but not the reverse: 3 fits both "int" and "float", 3.0 fits
// "float" alone. A kind other than these three takes a text.
bool Fits(const OpArg& a, const std::string& kind) {
  if (kind == "bool") return std::holds_alternative<bool>(a);
  if (kind == "int") return std::holds_alternative<int64_t>(a);
  if (kind == "float") return std::holds_alternative<int64_t>(a) || std::holds_alternative<double>(a);
  return std::holds_alternative<std::string>(a);
}

// The operation a binding names, checked against its arguments before anything runs, so that
// a designer's slip reads as such and is not mistaken for a failure of the operation itself.
const ComponentOperation& Resolve(const Component& target, const ButtonBinding& b, const std::vector<OpArg>& args) {
  // typeid of the reference yields the target's actual class, not Component, so the operations of
  // that class are searched.
  const ComponentType* type = ComponentRegistry::Global().Find(typeid(target));
  const ComponentOperation* op = type != nullptr ? type->FindOperation(b.method) : nullptr;
  if (op == nullptr) throw std::invalid_argument("no such operation");
  if (op->parameterKinds.size() != args.size()) {
    throw std::invalid_argument(fmt::format("expected {} argument(s), got {}", op->parameterKinds.size(), args.size()));
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (!Fits(args[i], op->parameterKinds[i])) {
      throw std::invalid_argument(fmt::format("argument {} must be of kind {}", i + 1, op->parameterKinds[i]));
    }
  }
  return *op;
}

}  // namespace

// Bindings run in order, then the listeners. A missing target is skipped with a warning, but a
// binding that does not resolve throws, which stops the remaining bindings and all listeners.
void Button::Press() {
  // Copied first: a bound operation may change this button's bindings or listeners.
  const std::vector<ButtonBinding> bindings = onClick;
  const std::vector<std::function<void()>> listeners = listeners_;
  const std::string name = gameObject() != nullptr ? gameObject()->name() : std::string();
  for (const ButtonBinding& b : bindings) {
    Component* target = b.target.get();
    if (target == nullptr) {
      if (gameObject() != nullptr) Debug().Warning(fmt::format("Button {}: {} has no target", name, b.method));
      continue;
    }
    const ComponentOperation* op = nullptr;
    std::vector<OpArg> args;
    try {
      args = ParseArgs(b.args);
      op = &Resolve(*target, b, args);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(
          fmt::format("Button {}: {}.{} {}: {}", name, target->TypeName(), b.method, b.args, e.what()));
    }
    // Called outside the try block, so an exception from the operation itself reaches the caller
    // without the binding's text around it.
    op->call(*target, args);
  }
  for (const auto& l : listeners) l();
}

// The enabled and interactable checks apply to clicks; Press tests neither, so calling it directly
// works on a disabled button too.
void Button::OnPointerClick() {
  if (!isActiveAndEnabled() || !interactable) return;
  Press();
}

// ---- ScrollRect ----

const RectTransform* ScrollRect::ViewRect() const {
  // Without a viewport, the scroll view's own rectangle serves as the frame for the pointer.
  if (const RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

bool ScrollRect::PointerLocal(Vec2 screenPos, Vec2& local) const {
  const RectTransform* view = ViewRect();
  // With no rectangle at all, raw screen coordinates will do, because a drag uses differences
  // between points.
  if (view == nullptr) {
    local = screenPos;
    return true;
  }
  return ScreenPointToLocalPointInRectangle(*view, screenPos, local);
}

void ScrollRect::OnBeginDrag(Vec2 screenPos) {
  // Cleared first, so that a start that fails below cannot leave an earlier drag running.
  dragging_ = false;
  if (!isActiveAndEnabled() || !content) return;
  if (!PointerLocal(screenPos, pointerStartLocal_)) return;
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(Vec2 screenPos) {
  if (!dragging_ || !isActiveAndEnabled() || !content) return;
  Vec2 local;
  if (!PointerLocal(screenPos, local)) return;
  // Measured from the start of the drag, not from the last event, so skipped events add no drift.
  // A local pointer moving from y = 5 to 35 takes content that began at 20 to 50.
  const Vec2 delta = local - pointerStartLocal_;
  Vec2 position = content->anchoredPosition();
  if (horizontal) position.x = contentStart_.x + delta.x;
  if (vertical) position.y = contentStart_.y + delta.y;
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(Vec2 /*screenPos*/) { dragging_ = false; }

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
  RectTransform* c = content.get();
  if (c == nullptr) return;
  // A locked axis keeps the content's present coordinate, whatever the caller passes.
  if (!horizontal) position.x = c->anchoredPosition().x;
  if (!vertical) position.y = c->anchoredPosition().y;
  c->SetAnchoredPosition(position);
}

}  // namespace rada
