#pragma once
// Value types of the AR service: anchor identifiers, anchors, hit results and run
// configurations.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/Math.h"

namespace rada {

class ARTrackingSession;
class ARConfigurationContributor;
class ARReferenceImage;
class ARReferenceImageSet;

// A 128-bit anchor identifier.
struct ARGuid {
  uint64_t hi = 0;
  uint64_t lo = 0;
  auto operator<=>(const ARGuid&) const = default;
  // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hex.
  std::string ToString() const;
};

enum class ARAnchorKind : int32_t { Basic = 0, Plane = 1, Image = 2 };

// How well the service follows an anchor: an image anchor whose picture has left the camera's
// view for a while is reported lost (None); seen again, it tracks once more.
enum class ARTrackingState : int32_t { None = 0, Limited = 1, Tracking = 2 };

// An anchor as the service reports it: a snapshot; a later notification carries a newer one.
struct ARAnchor {
  ARGuid identifier;
  Mat4 transform{1.0f};  // world pose, rotation and translation in metres
  ARAnchorKind kind = ARAnchorKind::Basic;
  // For image anchors, the reference image it was detected from; null otherwise.
  std::shared_ptr<const ARReferenceImage> referenceImage;
  ARTrackingState trackingState = ARTrackingState::Tracking;

  Vec3 position() const { return PosePosition(transform); }
  // Forward axis from the third column, up axis from the second.
  Quat rotation() const { return PoseRotation(transform); }
};

// Result kinds of a hit test, a flag set.
enum ARHitTestResultType : int32_t {
  kARHitFeaturePoint = 1,
  kARHitEstimatedHorizontalPlane = 2,
  kARHitEstimatedVerticalPlane = 4,
  // A plane that plane detection has already found, regardless of its extent.
  kARHitExistingPlane = 16,
  kARHitExistingPlaneUsingExtent = 32,
};

struct ARHitResult {
  float distance = 0;              // metres from the camera to the hit point
  Vec3 point{0, 0, 0};             // world position of the hit
  std::optional<ARAnchor> anchor;  // the surface that was hit, when it has one
};

enum class ARConfigurationKind : int32_t { WorldTracking = 0, Orientation = 1 };

// What a session runs with. The base configuration carries no detection images; contributors
// amend a copy of it for every run.
struct ARConfiguration {
  ARConfigurationKind kind = ARConfigurationKind::WorldTracking;
  std::shared_ptr<const ARReferenceImageSet> detectionImages;  // null: no image detection

  bool isWorldTracking() const { return kind == ARConfigurationKind::WorldTracking; }
};

}  // namespace rada
