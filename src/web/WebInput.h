#pragma once
// Touches from the browser's pointer events. The page hands over each pointer going down,
// moving, coming up or cancelled, in CSS pixels from the top-left corner; before each frame
// they become the frame's touches, in screen pixels from the bottom-left corner. A finger gets
// at most one change a frame: a tap whose down and up come between two frames is a press in one
// frame and a lift in the next, as the game needs to see it, and each move of a drag is a frame.

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/device/Input.h"

namespace rada {

enum class PointerKind : int32_t { Down = 0, Move = 1, Up = 2, Cancel = 3 };

class WebInput final : public SimInput {
 public:
  // The screen: CSS pixels and device pixels per CSS pixel. A ratio that is not a positive
  // number reads as 1.
  void SetScreen(double cssWidth, double cssHeight, double pixelRatio);

  // False for a position that is not a number (dropped), or a move or lift of a pointer that
  // is not down (a mouse hovering).
  bool Pointer(PointerKind kind, int32_t id, double cssX, double cssY);
  // A wheel turn (notches, up positive) for the coming frame.
  void Wheel(float notches) { wheel_ += notches; }

  // Before a frame: the queued changes of this frame become the touches.
  void BeginFrame();
  // Pointer changes not yet delivered as touches (0 once every tap and drag has reached the game).
  size_t pending() const { return queue_.size(); }

  // CSS pixels to screen pixels from the bottom-left corner.
  Vec2 ToScreen(double cssX, double cssY) const;

 private:
  struct Change {
    PointerKind kind;
    int32_t id;
    Vec2 position;
  };
  bool Down(int32_t id) const;

  std::deque<Change> queue_;
  std::deque<int32_t> down_;
  std::vector<Touch> scratch_;
  std::vector<int32_t> changed_;  // pointers down once every queued change is delivered
  double cssHeight_ = 0;
  double ratio_ = 1;
  float wheel_ = 0;
};

}  // namespace rada
