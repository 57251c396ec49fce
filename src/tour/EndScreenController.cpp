#include "tour/EndScreenController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Compat.h"
#include "platform/media/Animation.h"
#include "platform/media/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Log.h"
#include "platform/scene/Math.h"
#include "platform/ui/UI.h"
#include "tour/PlayerTexts.h"

namespace rada {

RADA_COMPONENT_IMPL(EndScreenController)

namespace {

// Seconds as a decimal number, never with an exponent, in the fewest digits that read back to
// the same float ("12.5", "90", "100000").
std::string SecondsText(float seconds) {
  char buf[64];  // the largest float has 39 digits, the smallest 45 decimals after "0."
  auto [end, ec] = ToChars(buf, buf + sizeof buf, seconds, NumberLayout::Fixed);
  return std::string(buf, ec == std::errc() ? end : buf);
}

// The largest float below 2^63: every float from -kMetresLimit to kMetresLimit converts to a
// long long.
constexpr float kMetresLimit = 9.2233715e18f;

}  // namespace

void EndScreenController::Start() { StartRoutine(ShowResult()); }

int32_t EndScreenController::CalculateAspect(bool isPositive, int32_t totalPoints, float minTime, float maxTime,
                                             float timeSpent) {
  // An empty range (maxTime == minTime) earns nothing, whatever the time; so does a time or a
  // range that gives no finite share.
  if (totalPoints <= 0 || maxTime == minTime) return 0;
  const float fraction = (timeSpent - minTime) / (maxTime - minTime);
  const float share = isPositive ? fraction : 1.0f - fraction;
  const float raw = share * static_cast<float>(totalPoints);
  if (!std::isfinite(raw) || !(raw > 0)) return 0;
  if (raw >= static_cast<float>(totalPoints)) return totalPoints;
  return static_cast<int32_t>(RoundHalfEven(raw));
}

int32_t EndScreenController::CalculateScore() {
  int32_t sum = 0;
  for (const DurationTarget& target : _durationTargets) {
    const float spent = _timer ? _timer->TimeSpentOn(target.action) : 0.0f;
    const int32_t points =
        CalculateAspect(target.isPositive, target.totalPoints, target.minTime, target.maxTime, spent);
    Debug().Log(ToString(target.action) + ": " + std::to_string(points) + " OUT OF " +
                std::to_string(target.totalPoints) + ", took " + SecondsText(spent) + "s");
    sum += points;
  }
  return sum;
}

int32_t EndScreenController::CalculatePercentage() {
  const int64_t penalty = _timer ? _timer->_penalty : 0;
  int64_t percentage = static_cast<int64_t>(_basePoints) + CalculateScore() / 2 - penalty;
  if (percentage > 100) percentage = 100;
  if (percentage < 2) percentage = 1;
  return static_cast<int32_t>(percentage);
}

void EndScreenController::SetResultText(int32_t percentage) {
  const PlayerTexts& texts = PlayerTexts::Of(scene());
  if (_resultText) FillText(_resultText->text, texts.result, PlayerTexts::kPercent, std::to_string(percentage));
  const float meters = _timer ? _timer->_metersWalked : 0.0f;
  // An edited save can hold any number: clamp before the conversion, which is undefined for a
  // value a long long cannot hold.
  const float rounded = std::isfinite(meters) ? std::clamp(RoundHalfEven(meters), -kMetresLimit, kMetresLimit) : 0.0f;
  if (_distanceText) {
    FillText(_distanceText->text, texts.walked, PlayerTexts::kMetres, std::to_string(static_cast<long long>(rounded)));
  }
}

void EndScreenController::UpdateAnimations(bool isAction, float fade) {
  for (SwitchAnimation& character : _animations) {
    const AssetRef<AnimationClip>& clip = isAction ? character.actionAnimation : character.idleAnimation;
    if (!clip || !character.animationController) continue;
    if (!isAction) clip->wrapMode = WrapMode::Loop;
    character.animationController->AddClip(clip, clip->name);
    character.animationController->CrossFade(clip->name, fade);
  }
}

Routine EndScreenController::ShowResult() {
  const int32_t percentage = CalculatePercentage();
  _percentage = percentage;
  SetResultText(percentage);
  UpdateAnimations(false, 0.3f);

  // The slider rises until the next value would pass the percentage.
  float value = 0;
  while (!(value > static_cast<float>(percentage))) {
    if (_resultSlider) _resultSlider->value = value;
    value += kSliderSpeed * DeltaTime();
    co_await NextFrame{};
  }

  UpdateAnimations(true, 0.3f);
  if (auto* sound = GetComponent<AudioSource>()) sound->Play();
  // The first character's action clip sets the pace; without characters there is nothing to wait for.
  if (_animations.empty()) co_return;
  const SwitchAnimation& first = _animations.front();
  while (first.animationController && first.actionAnimation &&
         first.animationController->IsPlaying(first.actionAnimation->name)) {
    co_await NextFrame{};
  }
  UpdateAnimations(false, 1.0f);
}

}  // namespace rada
