/*
 * Moves the content by the pointer's whole travel since the drag began, in view-local units, added
 * to the content's starting position. A begin that fails leaves later moves ignored. Moves end in
 * the virtual setter, so a derived view's version receives them too.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/scene/GameObject.h"

namespace rada {

RADA_COMPONENT_IMPL(ScrollRect)

const RectTransform* ScrollRect::ViewRect() const {
  if (const RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

bool ScrollRect::PointerLocal(Vec2 screenPos, Vec2& local) const {
  const RectTransform* view = ViewRect();
  if (view == nullptr) {
    local = screenPos;
    return true;
  }
  return ScreenPointToLocalPointInRectangle(*view, screenPos, local);
}

void ScrollRect::OnBeginDrag(Vec2 screenPos) {
  // Cleared first, so a begin that fails below also ends any earlier drag.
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
  // Total travel, not a step: pointer 10 to 25 with the content starting at 100 gives 115, even if
  // moves between were skipped.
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
  if (!horizontal) position.x = c->anchoredPosition().x;
  if (!vertical) position.y = c->anchoredPosition().y;
  c->SetAnchoredPosition(position);
}

}  // namespace rada
