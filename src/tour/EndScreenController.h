#pragma once
// Turns the frozen timer into the final result: a percentage ("how much of Toots is in you")
// and the metres walked, a slider that fills up to it, and characters that act and go idle.

#include <cstdint>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"
#include "tour/Timer.h"

namespace rada {

class Text;
class Slider;
class Animation;

class EndScreenController : public Component {
  RADA_COMPONENT(EndScreenController)

 public:
  // One rated aspect: the points change linearly between minTime and maxTime (seconds).
  struct DurationTarget {
    Timer::CurrentlyDoing action = Timer::CurrentlyDoing::NavigatingSlow;
    bool isPositive = false;  // true: more time earns more points
    int32_t totalPoints = 0;
    float minTime = 0;  // seconds
    float maxTime = 0;  // seconds

    template <class Visit>
    void Fields(Visit& v) {
      v("action", action, kPublic);
      v("isPositive", isPositive, kPublic);
      v("totalPoints", totalPoints, kPublic);
      v("minTime", minTime, kPublic);
      v("maxTime", maxTime, kPublic);
    }
  };

  // One character of the end screen.
  struct SwitchAnimation {
    Ref<Animation> animationController;
    AssetRef<AnimationClip> idleAnimation;
    AssetRef<AnimationClip> actionAnimation;

    template <class Visit>
    void Fields(Visit& v) {
      v("animationController", animationController, kPublic);
      v("idleAnimation", idleAnimation, kPublic);
      v("actionAnimation", actionAnimation, kPublic);
    }
  };

  // The slider rises this much per second of frame time.
  static constexpr float kSliderSpeed = 30.0f;

  Ref<Text> _resultText;
  Ref<Text> _distanceText;
  Ref<Slider> _resultSlider;
  Ref<Timer> _timer;
  std::vector<SwitchAnimation> _animations;
  std::vector<DurationTarget> _durationTargets;
  int32_t _basePoints = 0;
  // The result on show, 1 to 100 percent; 0 until the end screen has computed it at its start.
  int32_t _percentage = 0;

  template <class Visit>
  void Fields(Visit& v) {
    v("_resultText", _resultText, kPrivate);
    v("_distanceText", _distanceText, kPrivate);
    v("_resultSlider", _resultSlider, kPrivate);
    v("_timer", _timer, kPublic);
    v("_animations", _animations, kPrivate);
    v("_durationTargets", _durationTargets, kPrivate);
    v("_basePoints", _basePoints, kPrivate);
    v("_percentage", _percentage, kPrivate);
  }

  void Start() override;

  // Points earned on one aspect, 0 to totalPoints.
  static int32_t CalculateAspect(bool isPositive, int32_t totalPoints, float minTime, float maxTime, float timeSpent);
  // The sum over _durationTargets, one log line per aspect.
  int32_t CalculateScore();
  // Base points + half the score - penalty, clamped to 1..100.
  int32_t CalculatePercentage();
  void SetResultText(int32_t percentage);
  void UpdateAnimations(bool isAction, float fade);

 private:
  Routine ShowResult();
};

}  // namespace rada
