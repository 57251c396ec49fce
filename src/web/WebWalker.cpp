/*
 * Moves the AR camera toward a single goal on the ground. Steps and portal taps only set the goal
 * and the speed; Frame then covers the distance bit by bit and clears the goal on arrival. Touched
 * sorts taps from drags and passes the taps to TapAt, timing them by the clock that Frame
 * advances.
 */
#include "web/WebWalker.h"

#include <algorithm>
#include <cmath>

#include "activities/PortalBehaviour.h"
#include "platform/physics/OrientedBox.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/PointerEvents.h"
#include "render/draw/CameraProjection.h"
#include "web/WebAR.h"

namespace rada {

namespace {

Vec3 Level(Vec3 v) { return Vec3(v.x, 0, v.z); }

}  // namespace

std::optional<Vec3> WebWalker::LevelHeading() const {
  const Quat r = ar_.cameraRotation();
  Vec3 ahead = Level(rada::Forward(r));
  // A phone held flat, looking at the ground, has its top edge pointing ahead.
  if (glm::length(ahead) < 0.2f) ahead = Level(rada::Up(r));
  // Written as a negation so that a NaN length is turned away too, before the division in
  // normalize.
  if (!(glm::length(ahead) > 1e-3f)) return std::nullopt;
  return glm::normalize(ahead);
}

void WebWalker::Forward(float metres) {
  if (!std::isfinite(metres) || metres <= 0) return;
  const std::optional<Vec3> heading = LevelHeading();
  if (!heading) return;
  // A walk under way keeps its speed, so a step taken during a portal walk goes on at the portal's
  // pace.
  if (!goal_) speed_ = kWalkSpeed;
  // Extends the pending goal, not the camera's position: two quick steps of 0.7 m add up to 1.4 m.
  goal_ = ar_.WithinWalkArea(goal_.value_or(ar_.cameraPosition()) + *heading * metres);
}

bool WebWalker::Motion(double x, double y, double z, double intervalMs) {
  if (!detector_.Sample(x, y, z, intervalMs)) return false;
  Forward(kStepLength);
  return true;
}

bool WebWalker::TapAt(Scene& scene, Vec2 screen, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return false;
  CameraView view;
  view.position = ar_.cameraPosition();
  view.rotation = ar_.cameraRotation();
  view.fieldOfView = ar_.fieldOfView();
  const CameraProjection projection(view, width, height);
  const CameraProjection::Rays rays = projection.PixelRays();
  // Touches count from the bottom-left corner, the camera's pixels from the top-left.
  const Vec3 through = rays.base + rays.dx * screen.x + rays.dy * (static_cast<float>(height) - screen.y);
  if (!(glm::length(through) > 0)) return false;
  RaycastHit hit;
  if (!Physics::Raycast(scene, Ray{view.position, glm::normalize(through)}, hit, kTapReach)) return false;
  const PortalBehaviour* portal = hit.collider->gameObject()->GetComponent<PortalBehaviour>();
  if (portal == nullptr || !portal->pending()) return false;
  // Straight at the portal's middle, on the ground, and out past its far side.
  const detail::OrientedBox box = detail::WorldBox(*hit.collider);
  const Vec3 toward = Level(box.center - view.position);
  const float distance = glm::length(toward);
  if (!(distance > 1e-3f)) return false;
  const Vec3 heading = toward / distance;
  float depth = 0;
  // Half the box's extent along the heading, whichever way the portal is turned.
  for (size_t i = 0; i < 3; ++i) depth += std::abs(glm::dot(heading, box.axis[i])) * box.half[i];
  const float walk = distance + depth + kBeyond;
  goal_ = ar_.WithinWalkArea(view.position + heading * walk);
  // A middle 4 m away with a depth of 0.5 gives a walk of 5 m; 5 m/s is cut to 3, so it takes
  // about 1.7 s.
  speed_ = std::clamp(walk / kThroughSeconds, kWalkSpeed, kThroughSpeed);
  return true;
}

void WebWalker::Touched(Scene& scene, const Touch& touch, int32_t width, int32_t height) {
  auto held = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == touch.fingerId; });
  switch (touch.phase) {
    case TouchPhase::Began:
      if (held != presses_.end()) presses_.erase(held);
      // Taken by a button or a puzzle piece, a press is the HUD's and never a step.
      presses_.push_back(
          Press{touch.fingerId, touch.position, time_, PointerEvents::ElementAt(scene, touch.position) != nullptr});
      return;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      return;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      break;
  }
  if (held == presses_.end()) return;
  // Copied because the erase below invalidates the iterator.
  const Press press = *held;
  presses_.erase(held);
  // On a screen 1000 pixels wide, a lift up to 40 pixels from the press is still a tap.
  const float slop = kTapSlop * static_cast<float>(width);
  if (touch.phase == TouchPhase::Canceled || press.onElement || time_ - press.time > kTapSeconds ||
      glm::length(touch.position - press.at) > slop) {
    return;
  }
  TapAt(scene, press.at, width, height);
}

void WebWalker::Frame(float seconds) {
  // Counts on without a goal as well, since Touched measures presses by it.
  if (std::isfinite(seconds) && seconds > 0) time_ += seconds;
  if (!goal_) return;
  const Vec3 at = ar_.cameraPosition();
  const Vec3 left = Level(*goal_ - at);
  const float step = std::isfinite(seconds) && seconds > 0 ? speed_ * seconds : 0;
  // Landing exactly on the goal prevents overshoot and keeps a zero vector out of normalize below.
  if (glm::length(left) <= step) {
    ar_.WalkTo(*goal_);
    goal_.reset();
    return;
  }
  ar_.WalkTo(at + glm::normalize(left) * step);
}

}  // namespace rada
