#include "navigation/CompassBehaviour.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/Compat.h"
#include "platform/device/CompassService.h"
#include "platform/device/Culture.h"
#include "platform/device/LocationService.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/PlayerTexts.h"
#include "tour/Timer.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(CompassBehaviour)

std::span<const std::string_view> EnumNames<CompassBehaviour::CompassState>::Get() {
  static constexpr std::array<std::string_view, 3> kNames = {"NotTested", "Passed", "Failed"};
  return kNames;
}

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kNeedleSmoothTime = 0.3f;  // seconds
// Seconds the service gets to start before the routine reports a time-out and starts it anew.
constexpr int kStartupWaits = 600;
constexpr float kDesiredAccuracy = 3;  // metres
constexpr float kUpdateDistance = 2;   // metres

// The shortest text that reads back as the same 32-bit float, for a device without a culture.
std::string InvariantFloatText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  std::array<char, 32> buf{};
  auto [end, ec] = ToChars(buf.data(), buf.data() + buf.size(), v);
  return ec == std::errc() ? std::string(buf.data(), end) : std::string("?");
}

// Written into the text element's own buffer: a fix comes every second, and a text of the
// same length needs no new memory.
void WriteDistanceText(std::string& out, std::string_view pattern, float meters) {
  // No usable point yet: there is no number to count down.
  if (!std::isfinite(meters)) {
    FillText(out, pattern, PlayerTexts::kMetres, "--");
    return;
  }
  std::array<char, 32> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<long long>(meters));
  const size_t digits = ec == std::errc() ? static_cast<size_t>(end - buf.data()) : 0;
  FillText(out, pattern, PlayerTexts::kMetres, std::string_view(buf.data(), digits));
}

bool IsUsableFix(Vec2 fix) {
  return std::isfinite(fix.x) && std::isfinite(fix.y) && std::abs(fix.x) <= 90 && std::abs(fix.y) <= 180;
}

bool SameBits(Vec2 a, Vec2 b) {
  return BitCast<uint32_t>(a.x) == BitCast<uint32_t>(b.x) && BitCast<uint32_t>(a.y) == BitCast<uint32_t>(b.y);
}

}  // namespace

// The float's default text form on the phone: the culture's decimal separator ("58,68" under et-EE).
std::string CompassBehaviour::FloatText(float v) const {
  if (const ICulture* culture = scene().services().culture) return culture->FormatFloat(v);
  return InvariantFloatText(v);
}

void CompassBehaviour::WriteLabelled(Text& t, std::string_view label, float v) const {
  t.text.assign(label);
  if (const ICulture* culture = scene().services().culture) {
    culture->AppendFloat(t.text, v);
    return;
  }
  t.text.append(InvariantFloatText(v));
}

float CompassBehaviour::HaversineMeters(Vec2 from, Vec2 to) {
  return static_cast<float>(GroundDistanceMeters(from, to));
}

float CompassBehaviour::BearingDegrees(Vec2 from, Vec2 to) {
  const float phi1 = from.x * kDegToRad;
  const float phi2 = to.x * kDegToRad;
  const float dLambda = (to.y - from.y) * kDegToRad;
  const float theta = std::atan2(std::sin(dLambda) * std::cos(phi2),
                                 std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
  const float degrees = std::fmod(theta + kTwoPi, kTwoPi) * kRadToDeg;
  // A bearing a hair below 2 pi can round up to 360 in the product; 360 is north, that is 0.
  return degrees >= 360 ? 0.0f : degrees;
}

float CompassBehaviour::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // A step of no time moves nothing; the overshoot test below would divide by it.
  if (!(dt > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float result = target + (change + temp) * e;
  if ((target - current > 0) == (result > target)) {
    result = target;
    velocity = (result - target) / dt;
  }
  return result;
}

void CompassBehaviour::Start() {
  if (GameObject* controller = scene().FindWithTag("GameController")) {
    if (Timer* timer = controller->GetComponent<Timer>()) _timer = timer;
  }
  if (GameObject* canvas = scene().FindWithTag("Canvas")) {
    if (UIController* ui = canvas->GetComponent<UIController>()) _UI = ui;
  }
}

void CompassBehaviour::OnEnable() {
  SetDistanceLog(PlayerTexts::Of(scene()).loading);
  _distanceToTargetCoordinates = kInfinity;
  StartRoutine(StartUp());
}

void CompassBehaviour::OnDisable() {
  // A start-up still under way would start the service again behind the at-station phase.
  StopAllRoutines();
  if (ILocationService* location = scene().services().location) location->Stop();
  if (ICompassService* compass = scene().services().compass) compass->SetEnabled(false);
  startTracking = false;
}

void CompassBehaviour::SetDistanceLog(std::string_view text) {
  if (Text* t = _distanceLog.get()) t->text = std::string(text);
}

Routine CompassBehaviour::StartUp() {
  if (GameObject* pointer = _pointer.get()) pointer->SetActive(false);
  for (;;) {
    ILocationService* location = scene().services().location;
    while (location == nullptr || !location->isEnabledByUser()) {
      SetDistanceLog(PlayerTexts::Of(scene()).locationOff);
      co_await WaitSeconds{1};
      location = scene().services().location;
    }
    location->Start(kDesiredAccuracy, kUpdateDistance);
    int wait = kStartupWaits;
    while (location->status() == LocationServiceStatus::Initializing && wait > 0) {
      co_await WaitSeconds{1};
      --wait;
    }
    if (wait <= 0) {
      Debug().Warning("GPS timed out");
      SetDistanceLog(PlayerTexts::Of(scene()).noLocation);
      co_await NextFrame{};
    }
    switch (location->status()) {
      case LocationServiceStatus::Failed:
        Debug().Warning("Unable to determine location");
        SetDistanceLog(PlayerTexts::Of(scene()).noLocation);
        co_await NextFrame{};
        continue;
      case LocationServiceStatus::Running:
        startTracking = true;
        if (ICompassService* compass = scene().services().compass) compass->SetEnabled(true);
        SetDistanceLog(PlayerTexts::Of(scene()).loading);
        // A compass that passed its test guides every later walk too, not only the first.
        if (_state == CompassState::Passed && _UI) _UI->ToggleNeedle(true);
        co_return;
      case LocationServiceStatus::Stopped:
      case LocationServiceStatus::Initializing:
        co_await NextFrame{};
        continue;
    }
  }
}

void CompassBehaviour::Update() {
  if (!startTracking) return;
  if (ILocationService* location = scene().services().location) {
    const LocationFix data = location->lastData();
    const Vec2 fix(data.latitude, data.longitude);
    if (fix.x != latitude || fix.y != longitude) UseFix(fix);
  }
  NeedleStep();
}

void CompassBehaviour::UseFix(Vec2 fix) {
  if (!IsUsableFix(fix)) {
    // The fix stays the service's last one until the next arrives: warn once, not every frame.
    if (!_rejectedFix || !SameBits(*_rejectedFix, fix)) {
      Debug().Warning("Ignored location fix with invalid coordinates: latitude " + InvariantFloatText(fix.x) +
                      ", longitude " + InvariantFloatText(fix.y));
      _rejectedFix = fix;
    }
    return;
  }
  _rejectedFix.reset();
  if (_state == CompassState::NotTested) {
    ICompassService* compass = scene().services().compass;
    RunAccuracyTest(compass != nullptr ? compass->headingAccuracy() : 0.0f);
  }
  latitude = fix.x;
  longitude = fix.y;
  if (Text* t = _latitudeLog.get()) WriteLabelled(*t, "Latitude: ", latitude);
  if (Text* t = _longitudeLog.get()) WriteLabelled(*t, "Longitude: ", longitude);

  const float oldDistance = _distanceToTargetCoordinates;
  const Vec2 target = FindNearestPoint(fix);
  _bearingFromTargetCoordinates = BearingDegrees(fix, target);
  const float newDistance = _distanceToTargetCoordinates;

  if (Text* t = _distanceLog.get()) {
    WriteDistanceText(t->text, PlayerTexts::Of(scene()).distance, newDistance);
    // Over-range on purpose: the display clamps, so closer reads pure green, farther pure red.
    if (newDistance < oldDistance) t->color = Vec4(0, 80, 0, 1);
    if (newDistance > oldDistance) t->color = Vec4(80, 0, 0, 1);
  }

  if (_isNewLocation) {
    _isNewLocation = false;
    return;
  }
  if (!std::isfinite(oldDistance) || !std::isfinite(newDistance)) return;
  if (Timer* timer = _timer.get()) timer->_metersWalked += std::abs(newDistance - oldDistance);
}

Vec2 CompassBehaviour::FindNearestPoint(Vec2 position) {
  float best = kInfinity;
  Vec2 chosen(0, 0);
  if (targetCoordinates) {
    const std::vector<Vec2>& points = *targetCoordinates;
    for (size_t i = 0; i < points.size(); ++i) {
      const Vec2 p = points[i];
      if (glm::dot(p, p) < 1e-10f) continue;  // (0, 0): a point already passed
      const float d = RoundHalfEven(HaversineMeters(position, p));
      if (!(d < best)) continue;  // equal distances keep the earlier point; NaN never wins
      best = d;
      chosen = p;
      currentlyHeadingTowordsIndex = static_cast<int32_t>(i);
    }
  }
  _distanceToTargetCoordinates = best;
  return chosen;
}

void CompassBehaviour::RunAccuracyTest(float accuracy) {
  Debug().Log("Compass accuracy is " + FloatText(accuracy));
  // Written as "inside (1, 16]" so that a NaN accuracy fails too.
  const bool passed = accuracy > 1 && accuracy <= 16;
  if (!passed) {
    _state = CompassState::Failed;
    if (UIController* ui = _UI.get()) {
      ui->ResizeDistance();
      ui->ResizeDistanceText(120);
      ui->ToggleNeedle(false);
    }
    return;
  }
  _state = CompassState::Passed;
  if (UIController* ui = _UI.get()) {
    ui->ToggleNeedle(true);
    ui->ResizeDistanceText(90);
  }
}

void CompassBehaviour::NeedleStep() {
  if (_state != CompassState::Passed) return;
  ICompassService* compass = scene().services().compass;
  if (compass == nullptr) return;
  const float heading = compass->magneticHeading();
  // A broken reading would leave the needle at NaN for good.
  if (!std::isfinite(heading)) return;
  if (orientation >= heading - compassSmooth && orientation <= heading + compassSmooth) return;
  float delta = heading - orientation;
  delta = std::clamp(delta - std::floor(delta / 360) * 360, 0.0f, 360.0f);
  if (delta > 180) delta -= 360;
  orientation =
      std::fmod(SmoothDamp(orientation, orientation + delta, _headingVelocity, kNeedleSmoothTime, DeltaTime()), 360.0f);
  if (GameObject* pointer = _pointer.get()) {
    pointer->transform().SetRotation(EulerToQuat(Vec3(0, 0, orientation + _bearingFromTargetCoordinates)));
  }
}

}  // namespace rada
