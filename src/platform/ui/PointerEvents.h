#pragma once
// Turns fingers and the mouse into the events of the UI elements under them.
//
// A pointer that goes down on an element is held by that element until it comes up: every move
// sends a drag event (with the pointer's screen position) to the drag handlers of the element's
// object, the first one after a begin-drag event with the point where it went down, and coming
// up after a drag sends an end-drag event and then a drop. A pointer that goes down
// on a button and comes up over it again presses it (a tap). The press arrives with the frame's button
// presses, after its per-frame steps (Scene, step 3b). Each call queues one scene event,
// so the events reach the game between frames, in the order they arrived; the element under a
// pointer is found when its event is delivered.
//
// The element under a screen point is the last one in scene order (drawn on top) whose
// rectangle holds the point and that takes pointer events: a shown, enabled, interactable
// button, or an object with an enabled drag, begin-drag or drop handler.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

namespace rada {

class GameObject;
class Scene;

class PointerEvents {
 public:
  PointerEvents();

  void Down(Scene& scene, int32_t pointerId, Vec2 screen);
  void Move(Scene& scene, int32_t pointerId, Vec2 screen);
  void Up(Scene& scene, int32_t pointerId, Vec2 screen);
  // The application quit: held pointers belong to it and are forgotten.
  void Reset();

  // The element a pointer going down at this screen point would reach, or null.
  static GameObject* ElementAt(const Scene& scene, Vec2 screen);

 private:
  struct Pointer {
    int32_t id = 0;
    Ref<GameObject> element;
    Vec2 position{0, 0};
    bool dragged = false;
  };
  // Shared with the queued events, which may be delivered after this object is gone.
  using State = std::vector<Pointer>;
  static Pointer* Held(State& state, int32_t id);
  static void DeliverMove(State& state, int32_t id, Vec2 screen);

  std::shared_ptr<State> state_;
};

}  // namespace rada
