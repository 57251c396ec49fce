#pragma once
// Plays a conversation the way a player does: keeps the camera on the character until it has
// said its last line, and reads each line a while beyond its clip (the model's reading time),
// which the player spends at the station before pressing on.

#include "host/autopilot/ActivityDriver.h"

namespace rada {

class DialogueDriver final : public ActivityDriver {
 public:
  std::string_view componentType() const override { return "DialogueController"; }
  bool Tick(AutopilotHands& hands, Component& component) override;

 private:
  bool noted_ = false;
  int lastLine_ = -1;  // the line read last, from 0
};

}  // namespace rada
