#include "tour/Register.h"

#include "platform/scene/ComponentRegistry.h"
#include "tour/EndScreenController.h"
#include "tour/GameEventHandler.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/Store.h"
#include "tour/Timer.h"

namespace rada {

void RegisterTourComponents(ComponentRegistry& r) {
  r.Add<GameEventHandler>("GameEventHandler")
      .Operation<&GameEventHandler::EndLocationActivity>("EndLocationActivity")
      .Operation<&GameEventHandler::SkipLocation>("SkipLocation")
      .Operation<&GameEventHandler::ResetLocation>("ResetLocation")
      .Operation<&GameEventHandler::FinishGame>("FinishGame")
      .Operation<&GameEventHandler::DisableUnnecessaryFunctionalities>("DisableUnnecessaryFunctionalities");
  r.Add<LocationNavigationHandler>("LocationNavigationHandler")
      .Operation<&LocationNavigationHandler::NavigateToNextDestination>("NavigateToNextDestination")
      .Operation<&LocationNavigationHandler::NavigateToNextDestinationPost>("NavigateToNextDestinationPost")
      .Operation<&LocationNavigationHandler::ReachedDestination>("ReachedDestination");
  r.Add<Timer>("Timer").Operation<&Timer::UpdateState>("UpdateState").Operation<&Timer::Reset>("Reset");
  r.Add<Store>("Store")
      .Operation<&Store::SaveState>("SaveState")
      .Operation<&Store::LoadState>("LoadState")
      .Operation<&Store::Reset>("Reset");
  r.Add<EndScreenController>("EndScreenController");
}

}  // namespace rada
