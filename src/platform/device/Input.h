#pragma once
// Touch and mouse input of the device, and the in-process model the host drives.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/scene/Math.h"

namespace rada {

enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int32_t fingerId = 0;
  Vec2 position{0, 0};  // screen pixels from the bottom-left corner
  TouchPhase phase = TouchPhase::Began;
  Vec2 deltaPosition{0, 0};  // pixels moved since the last frame
};

// The name of the mouse-wheel axis.
inline constexpr std::string_view kMouseScrollWheel = "Mouse ScrollWheel";

class IInput {
 public:
  virtual ~IInput() = default;
  // Fingers on the screen this frame; at most one while multi-touch is off.
  virtual int32_t touchCount() const = 0;
  // Throws std::out_of_range for an index outside 0 .. touchCount() - 1.
  virtual Touch GetTouch(int32_t index) const = 0;
  virtual bool multiTouchEnabled() const = 0;
  virtual void SetMultiTouchEnabled(bool enabled) = 0;
  // "Mouse ScrollWheel": the wheel's movement this frame (0 when it does not move). Throws
  // std::invalid_argument for an axis that does not exist.
  virtual float GetAxis(std::string_view axis) const = 0;
  virtual Vec2 mousePosition() const = 0;  // screen pixels from the bottom-left corner
};

class SimInput : public IInput {
 public:
  int32_t touchCount() const override;
  Touch GetTouch(int32_t index) const override;
  bool multiTouchEnabled() const override { return multiTouch_; }
  void SetMultiTouchEnabled(bool enabled) override { multiTouch_ = enabled; }
  float GetAxis(std::string_view axis) const override;
  Vec2 mousePosition() const override { return mouse_; }

  // ---- What the host's device sets before a frame ----
  // In place of the touches held; the vector keeps its room, so a finger moved in every frame
  // allocates nothing.
  void SetTouches(std::initializer_list<Touch> touches) { touches_.assign(touches); }
  void SetTouches(const std::vector<Touch>& touches) { touches_.assign(touches.begin(), touches.end()); }
  const std::vector<Touch>& touches() const { return touches_; }
  // Wheel movement for the coming frame only.
  void SetScroll(float wheel) { scroll_ = wheel; }
  void SetMousePosition(Vec2 p) { mouse_ = p; }
  // Called by the host after each frame: the wheel rests again, lifted fingers are gone, and
  // fingers that came down or moved are now held still until the device says otherwise.
  void EndFrame();

 private:
  std::vector<Touch> touches_;
  float scroll_ = 0;
  Vec2 mouse_{0, 0};
  bool multiTouch_ = true;
};

}  // namespace rada
