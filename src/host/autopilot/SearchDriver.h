#pragma once
// Plays a hidden-object search the way a player does: looks about for a while (the model's time
// to find a hidden object), then down at a floor until the object is there, then photographs it with the shutter button
// (Picture) or taps it (Click). A search that another component keeps off until its time (a bang first) is waited for.

#include "host/autopilot/ActivityDriver.h"

namespace rada {

class SearchItemEnvironment;

class SearchDriver final : public ActivityDriver {
 public:
  std::string_view componentType() const override { return "SearchItemEnvironment"; }
  bool Tick(AutopilotHands& hands, Component& component) override;
  // The same for a search found by other means (one that a character creates).
  bool Play(AutopilotHands& hands, SearchItemEnvironment& search);

 private:
  bool floor_ = false;     // the camera looks down at a floor
  double foundAt_ = -1;    // session seconds at which the player finds the object's place
  bool stepping_ = false;  // a shutter step is under way
  int tries_ = 0;          // presses of the shutter so far
  double pressedAt_ = 0;   // session seconds of the last press
};

}  // namespace rada
