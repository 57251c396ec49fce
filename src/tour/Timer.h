#pragma once
// Books the playing time by what the player does, and holds the penalty points and the
// metres walked that the end screen rates. It decides nothing itself; others tell it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace rada {

class Timer : public Component {
  RADA_COMPONENT(Timer)

 public:
  enum class CurrentlyDoing : int32_t { NavigatingSlow = 0, NavigatingFast = 1, AtLocation = 2, InGame = 3 };

  float _totalElapsedTime = 0;         // seconds, all time while enabled
  float _timeSpentNavigatingSlow = 0;  // seconds
  float _timeSpentNavigatingFast = 0;  // seconds
  float _timeSpentAtLocations = 0;     // seconds
  float _timeSpentInGame = 0;          // seconds
  CurrentlyDoing _currentlyDoing = CurrentlyDoing::NavigatingSlow;
  bool _inAHaste = false;   // once set, normal walking is booked as fast walking
  int32_t _penalty = 0;     // points off the final percentage
  float _metersWalked = 0;  // metres, as the compass measures it

  template <class Visit>
  void Fields(Visit& v) {
    v("_totalElapsedTime", _totalElapsedTime, kPublic);
    v("_timeSpentNavigatingSlow", _timeSpentNavigatingSlow, kPublic);
    v("_timeSpentNavigatingFast", _timeSpentNavigatingFast, kPublic);
    v("_timeSpentAtLocations", _timeSpentAtLocations, kPublic);
    v("_timeSpentInGame", _timeSpentInGame, kPublic);
    v("_currentlyDoing", _currentlyDoing, kPublic);
    v("_inAHaste", _inAHaste, kPublic);
    v("_penalty", _penalty, kPublic);
    v("_metersWalked", _metersWalked, kPublic);
  }

  void Update() override;

  void UpdateState(CurrentlyDoing action);
  // Seconds booked on one activity kind; none for a value outside the enumeration.
  float TimeSpentOn(CurrentlyDoing action) const;
  void Reset();
};

// The identifier of the value; a value outside the enumeration reads as its decimal number.
std::string ToString(Timer::CurrentlyDoing action);

template <>
struct EnumNames<Timer::CurrentlyDoing> {
  static std::span<const std::string_view> Get();
};

}  // namespace rada
