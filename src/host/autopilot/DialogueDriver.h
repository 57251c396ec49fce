#pragma once
// Plays a conversation the way a player does: keeps the camera on the character until it has
// said its last line.

#include "host/autopilot/ActivityDriver.h"

namespace rada {

class DialogueDriver final : public ActivityDriver {
 public:
  std::string_view componentType() const override { return "DialogueController"; }
  bool Tick(AutopilotHands& hands, Component& component) override;

 private:
  bool noted_ = false;
};

}  // namespace rada
