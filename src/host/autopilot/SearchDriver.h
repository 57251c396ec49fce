#pragma once
// Plays a hidden-object search the way a player does: looks down at the floor until the object
// is there, then photographs it with the shutter button (Picture) or taps it (Click).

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
  bool noted_ = false;
  int tapFrame_ = 0;  // frames of the current tap: down, then up
  int tries_ = 0;
  double pressedAt_ = -1;  // session seconds of the last press of the shutter; -1: none yet
};

}  // namespace rada
