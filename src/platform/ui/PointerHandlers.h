#pragma once
// What a component implements to hear the pointer events of its object.

#include "platform/ui/PointerEventData.h"

namespace rada {

// A pointer that went down on the object began to move; sent once, before its first drag
// event, with the position where it went down.
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};

// A pointer that went down on the object moved; sent for every move while it stays down.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& eventData) = 0;
};

// A pointer that went down on the object and was dragged has come up; sent before the drop.
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

// A pointer that went down on the object and was dragged has come up.
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(const PointerEventData& eventData) = 0;
};

}  // namespace rada
