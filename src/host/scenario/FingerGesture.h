#pragma once
// Fingers on the simulated screen over a run of frames, as a player's touch: each finger goes
// down at its start, moves in a straight line to its end and lifts there. The device turns the
// touches into pointer events, so one gesture reaches buttons, puzzle pieces and scroll views
// alike, and the game's own touch reading (a pinch on the map) sees the same fingers.

#include <vector>

#include "platform/scene/Math.h"

namespace rada {

class Session;

class FingerGesture {
 public:
  struct Finger {
    Vec2 from;  // screen pixels
    Vec2 to;
  };

  FingerGesture() = default;
  // Down on the first frame, moving over `moveFrames` frames (0: a tap), up on the frame after.
  FingerGesture(std::vector<Finger> fingers, int moveFrames) : fingers_(std::move(fingers)), frames_(moveFrames) {}

  // The frames a move of `seconds` takes at the session's frame time; at least 1.
  static int FramesFor(const Session& s, double seconds);

  // Sets the touches of the coming frame; true once the fingers have lifted, with nothing set.
  bool Tick(Session& s);

 private:
  std::vector<Finger> fingers_;
  int frames_ = 0;
  int frame_ = 0;
};

}  // namespace rada
