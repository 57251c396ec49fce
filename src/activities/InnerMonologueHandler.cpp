#include "activities/InnerMonologueHandler.h"

namespace rada {

RADA_COMPONENT_IMPL(InnerMonologueHandler)

bool InnerMonologueHandler::ShouldInitPostLocationActivity(std::optional<LocationSelection> /*previous*/) {
  return false;
}

}  // namespace rada
