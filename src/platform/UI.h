#pragma once
// The UI toolkit of the scene host: text and image elements, sliders, canvas groups, outline
// effects, rectangles, buttons and the scroll view.
//
// The HUD lies on a screen-overlay canvas: canvas units are screen pixels, x to the right and
// y up from the bottom-left corner of the screen, and an element's transform position is the
// pivot point of its rectangle.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace rada {

// What a pointer event carries: where the pointer is and how far it moved since the last event,
// both in screen pixels.
struct PointerEventData {
  Vec2 position{0, 0};
  Vec2 delta{0, 0};
};

// A label.
class Text : public Component {
  RADA_COMPONENT(Text)

 public:
  std::string text;
  int32_t fontSize = 14;
  // Red, green, blue, alpha; the display clamps each to 0..1, the field keeps what was set.
  Vec4 color{0, 0, 0, 1};

  template <class Visit>
  void Fields(Visit& v) {
    v("text", text, kPublic);
    v("fontSize", fontSize, kPublic);
    v("color", color, kPublic);
  }
};

// A picture.
class Image : public Component {
  RADA_COMPONENT(Image)

 public:
  AssetRef<Sprite> sprite;
  Vec4 color{1, 1, 1, 1};

  template <class Visit>
  void Fields(Visit& v) {
    v("sprite", sprite, kPublic);
    v("color", color, kPublic);
  }
};

// A bar filled from minValue to maxValue. Use SetValue from code: it keeps the value in range.
class Slider : public Component {
  RADA_COMPONENT(Slider)

 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;

  template <class Visit>
  void Fields(Visit& v) {
    v("minValue", minValue, kPublic);
    v("maxValue", maxValue, kPublic);
    v("value", value, kPublic);
  }

  // Clamps into [minValue, maxValue]; a NaN leaves the value as it was.
  void SetValue(float v);
  // The fill of the bar, 0..1 (0 when the range is empty).
  float normalizedValue() const;
  // A designer value out of range is brought into it when the slider comes alive.
  void Awake() override { SetValue(value); }
};

// The opacity of an element and everything below it.
class CanvasGroup : public Component {
  RADA_COMPONENT(CanvasGroup)

 public:
  float alpha = 1;  // 0 transparent .. 1 opaque

  template <class Visit>
  void Fields(Visit& v) {
    v("alpha", alpha, kPublic);
  }
};

// An outline drawn around an element (puzzle slots mark wrong answers with it).
class Outline : public Component {
  RADA_COMPONENT(Outline)

 public:
  Vec4 effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};  // canvas units

  template <class Visit>
  void Fields(Visit& v) {
    v("effectColor", effectColor, kPublic);
    v("effectDistance", effectDistance, kPublic);
  }
};

// The rectangle of a UI element, in the element's local frame, relative to its pivot.
struct Rect {
  float x = 0;  // left edge
  float y = 0;  // bottom edge
  float width = 0;
  float height = 0;
};

// The rectangle of a UI element. The transform's position is the pivot point; the rectangle
// spans size around it, the pivot lying at (pivot.x * width, pivot.y * height) from the
// bottom-left corner.
class RectTransform : public Component {
  RADA_COMPONENT(RectTransform)

 public:
  Vec2 pivot{0.5f, 0.5f};  // normalised, 0..1 on each axis
  Vec2 size{100, 100};     // width and height, canvas units

  template <class Visit>
  void Fields(Visit& v) {
    v("pivot", pivot, kPublic);
    v("size", size, kPublic);
  }

  Rect rect() const { return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
  // World positions of the corners: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 corners[4]) const;
  // The local position's x and y (the pivot relative to the parent).
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);  // keeps the local z
};

// A screen point in a rectangle's local coordinates (relative to its pivot), for a
// screen-overlay canvas without a camera. False when the rectangle is seen edge-on, so no
// point of the screen lies on its plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, Vec2& local);
// Whether a screen point falls inside the rectangle (edges included), on a screen-overlay canvas.
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint);

// One call that a press makes: an operation of a component, with its arguments as a JSON
// array text ("[false]", "[]", "[\"Võta Pitsu\"]"; an empty text means no arguments).
struct ButtonBinding {
  Ref<Component> target;
  std::string method;
  std::string args;

  template <class Visit>
  void Fields(Visit& v) {
    v("target", target, kPublic);
    v("method", method, kPublic);
    v("args", args, kPublic);
  }
};

class Button : public Component {
  RADA_COMPONENT(Button)

 public:
  Button() = default;
  // Listeners added from code belong to the instance that added them; a clone keeps only the
  // designer's bindings.
  Button(const Button& o) : Component(o), interactable(o.interactable), onClick(o.onClick) {}

  bool interactable = true;
  std::vector<ButtonBinding> onClick;

  template <class Visit>
  void Fields(Visit& v) {
    v("interactable", interactable, kPublic);
    v("onClick", onClick, kPublic);
  }

  // Runs every binding in order, then the code listeners. A binding with bad arguments, or an
  // exception from an operation, escapes to the caller (the scene logs it); a binding whose
  // target is gone is skipped with a warning.
  void Press();
  // The pointer path: presses only when the button is on an active object, enabled and
  // interactable.
  void OnPointerClick();
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

// A viewport through which the player drags a content rectangle. Derived views replace
// SetContentAnchoredPosition, the step through which every content move of the view passes.
class ScrollRect : public Component {
  RADA_COMPONENT(ScrollRect)

 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: the rectangle on this object
  bool horizontal = true;
  bool vertical = true;

  template <class Visit>
  void Fields(Visit& v) {
    v("content", content, kPublic);
    v("viewport", viewport, kPublic);
    v("horizontal", horizontal, kPublic);
    v("vertical", vertical, kPublic);
  }

  // Pointer drags, in screen pixels. The content follows the pointer's movement since the
  // drag began, measured in the viewport's local units.
  void OnBeginDrag(Vec2 screenPos);
  void OnDrag(Vec2 screenPos);
  void OnEndDrag(Vec2 screenPos);
  bool dragging() const { return dragging_; }

  virtual void SetContentAnchoredPosition(Vec2 position);

 private:
  // The viewport's rectangle, or this object's when none is set.
  const RectTransform* ViewRect() const;
  bool PointerLocal(Vec2 screenPos, Vec2& local) const;

  bool dragging_ = false;
  Vec2 pointerStartLocal_{0, 0};
  Vec2 contentStart_{0, 0};
};

}  // namespace rada
