#pragma once
// Plays what follows Lible's conversation: the search he creates when he has spoken.

#include "host/autopilot/ActivityDriver.h"
#include "host/autopilot/SearchDriver.h"
#include "platform/scene/Ref.h"

namespace rada {

class SearchItemEnvironment;

class LibleDriver final : public ActivityDriver {
 public:
  std::string_view componentType() const override { return "LibleController"; }
  bool Tick(AutopilotHands& hands, Component& component) override;

 private:
  SearchDriver search_;
  Ref<SearchItemEnvironment> created_;
};

}  // namespace rada
