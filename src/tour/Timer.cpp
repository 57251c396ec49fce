/*
 * Splits playing time into four activity totals plus an overall one. UpdateState picks the
 * activity, and each later Update adds its frame time to that activity's total. A haste flag, set
 * by the first switch to fast walking, outlasts later switches until Reset clears it.
 */
#include "tour/Timer.h"

#include <array>

#include "platform/scene/Log.h"

namespace rada {

RADA_COMPONENT_IMPL(Timer)

namespace {
// Indexed by the enumerator's value, so the order must follow the enumeration: 2 gives
// "AtLocation".
constexpr std::array<std::string_view, 4> kCurrentlyDoingNames = {"NavigatingSlow", "NavigatingFast", "AtLocation",
                                                                  "InGame"};
}  // namespace

std::string ToString(Timer::CurrentlyDoing action) {
  const auto value = static_cast<int32_t>(action);
  // The negative test has to come before the cast to size_t below, which would turn -1 into a huge
  // index.
  if (value < 0 || value >= static_cast<int32_t>(kCurrentlyDoingNames.size())) return std::to_string(value);
  return std::string(kCurrentlyDoingNames[static_cast<size_t>(value)]);
}

std::span<const std::string_view> EnumNames<Timer::CurrentlyDoing>::Get() { return kCurrentlyDoingNames; }

void Timer::Update() {
  const float dt = DeltaTime();
  _totalElapsedTime += dt;
  // A hand-edited save file can carry a value outside the enumeration; then only the total runs.
  switch (_currentlyDoing) {
    case CurrentlyDoing::NavigatingSlow:
      _timeSpentNavigatingSlow += dt;
      return;
    case CurrentlyDoing::NavigatingFast:
      _timeSpentNavigatingFast += dt;
      return;
    case CurrentlyDoing::AtLocation:
      _timeSpentAtLocations += dt;
      return;
    case CurrentlyDoing::InGame:
      _timeSpentInGame += dt;
      return;
  }
}

void Timer::UpdateState(CurrentlyDoing action) {
  // After NavigatingFast, AtLocation, NavigatingSlow, the last call is booked as NavigatingFast,
  // because the visit left the flag set.
  if (action == CurrentlyDoing::NavigatingSlow && _inAHaste) {
    action = CurrentlyDoing::NavigatingFast;
  } else if (action == CurrentlyDoing::NavigatingFast) {
    _inAHaste = true;
  }
  // Logged after the substitution, so the line names the activity that is really booked.
  Debug().Log("Changing Timer state to " + ToString(action));
  _currentlyDoing = action;
}

void Timer::Reset() {
  _totalElapsedTime = 0;
  _timeSpentNavigatingSlow = 0;
  _timeSpentNavigatingFast = 0;
  _timeSpentAtLocations = 0;
  _timeSpentInGame = 0;
  _currentlyDoing = CurrentlyDoing::NavigatingSlow;
  _inAHaste = false;
  _penalty = 0;
  _metersWalked = 0;
}

float Timer::TimeSpentOn(CurrentlyDoing action) const {
  switch (action) {
    case CurrentlyDoing::NavigatingSlow:
      return _timeSpentNavigatingSlow;
    case CurrentlyDoing::NavigatingFast:
      return _timeSpentNavigatingFast;
    case CurrentlyDoing::AtLocation:
      return _timeSpentAtLocations;
    case CurrentlyDoing::InGame:
      return _timeSpentInGame;
  }
  return 0;
}

}  // namespace rada
