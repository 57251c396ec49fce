#pragma once
// The session-manager component on the session object. Shortly after its object is made (at
// its start) it creates and runs a session; enabled it runs the session, disabled it pauses it;
// when its object is destroyed it ends the session. Every frame it lets the service advance the
// session and poses the AR camera (its object's first child) at the device camera's pose.

#include <memory>
#include <optional>

#include "platform/ar/ARTrackingSession.h"
#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace rada {

class IARService;

class ARSession : public Component {
  RADA_COMPONENT(ARSession)

 public:
  template <class Visit>
  void Fields(Visit& /*v*/) {}

  // The session this component made, or null before its start.
  const std::shared_ptr<ARTrackingSession>& session() const { return session_; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  IARService* Service() const;
  void PoseCamera();

  // What the camera was last posed from and the local pose that gave it: the device camera's
  // pose and the session object's own pose (a root object). While all of them stand, posing it
  // again would write the same values, so it is skipped (the matrix inverse every frame).
  struct Posed {
    Vec3 devicePosition{0, 0, 0};
    Quat deviceRotation{1, 0, 0, 0};
    Vec3 rootPosition{0, 0, 0};
    Quat rootRotation{1, 0, 0, 0};
    Vec3 rootScale{1, 1, 1};
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    bool operator==(const Posed&) const = default;
  };

  std::shared_ptr<ARTrackingSession> session_;
  std::optional<Posed> posed_;
};

}  // namespace rada
