#pragma once
// The scroll view of the UI toolkit.

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"

namespace rada {

// A viewport through which the player drags a content rectangle. Derived views replace
// SetContentAnchoredPosition, the step through which every content move of the view passes.
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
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
  // The same from the pointer events of a finger on the view.
  void OnBeginDrag(const PointerEventData& eventData) override { OnBeginDrag(eventData.position); }
  void OnDrag(const PointerEventData& eventData) override { OnDrag(eventData.position); }
  void OnEndDrag(const PointerEventData& eventData) override { OnEndDrag(eventData.position); }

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
