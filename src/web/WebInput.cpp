#include "web/WebInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rada {

void WebInput::SetScreen(double /*cssWidth*/, double cssHeight, double pixelRatio) {
  cssHeight_ = std::isfinite(cssHeight) && cssHeight > 0 ? cssHeight : 0;
  ratio_ = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1;
}

Vec2 WebInput::ToScreen(double cssX, double cssY) const {
  return Vec2(static_cast<float>(cssX * ratio_), static_cast<float>((cssHeight_ - cssY) * ratio_));
}

bool WebInput::Down(int32_t id) const { return std::find(down_.begin(), down_.end(), id) != down_.end(); }

bool WebInput::Pointer(PointerKind kind, int32_t id, double cssX, double cssY) {
  if (!std::isfinite(cssX) || !std::isfinite(cssY)) return false;
  switch (kind) {
    case PointerKind::Down:
      // A second down without an up (a lost pointerup) starts the finger afresh.
      if (Down(id)) queue_.push_back({PointerKind::Cancel, id, ToScreen(cssX, cssY)});
      if (!Down(id)) down_.push_back(id);
      break;
    case PointerKind::Move:
      if (!Down(id)) return false;
      break;
    case PointerKind::Up:
    case PointerKind::Cancel:
      if (!Down(id)) return false;
      down_.erase(std::find(down_.begin(), down_.end(), id));
      break;
  }
  queue_.push_back({kind, id, ToScreen(cssX, cssY)});
  return true;
}

void WebInput::BeginFrame() {
  SetScroll(wheel_);
  wheel_ = 0;
  // Kept between frames: a finger moved every frame allocates nothing.
  std::vector<Touch>& touches = scratch_;
  touches = this->touches();
  std::vector<int32_t>& changed = changed_;
  changed.clear();
  // In arrival order, each finger's first change only; the rest wait for the next frame, and so
  // does everything queued after a finger's second change, so no order is ever swapped.
  size_t taken = 0;
  for (; taken < queue_.size(); ++taken) {
    const Change& c = queue_[taken];
    if (std::find(changed.begin(), changed.end(), c.id) != changed.end()) break;
    changed.push_back(c.id);
    auto held = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == c.id; });
    switch (c.kind) {
      case PointerKind::Down:
        if (held != touches.end()) touches.erase(held);
        touches.push_back(Touch{c.id, c.position, TouchPhase::Began, Vec2(0, 0)});
        break;
      case PointerKind::Move:
        if (held == touches.end()) break;
        held->deltaPosition = c.position - held->position;
        held->position = c.position;
        held->phase = TouchPhase::Moved;
        break;
      case PointerKind::Up:
      case PointerKind::Cancel:
        if (held == touches.end()) break;
        held->deltaPosition = c.position - held->position;
        held->position = c.position;
        held->phase = c.kind == PointerKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
    }
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
  SetTouches(touches);
}

}  // namespace rada
