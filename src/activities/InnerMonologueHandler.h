#pragma once
// The hero's inner monologue between stations. Until monologues are configured it plays none,
// so every navigation step goes straight on to the walking phase.

#include <optional>

#include "platform/scene/Component.h"
#include "tour/Location.h"

namespace rada {

class InnerMonologueHandler : public Component {
  RADA_COMPONENT(InnerMonologueHandler)

 public:
  template <class Visit>
  void Fields(Visit&) {}

  // True when a monologue for the station just left is configured and has started; its end
  // then calls LocationNavigationHandler::NavigateToNextDestinationPost.
  bool ShouldInitPostLocationActivity(std::optional<LocationSelection> previous);
};

}  // namespace rada
