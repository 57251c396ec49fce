#pragma once
// The session-manager component on the session object. Shortly after its object is made (at
// its start) it creates and runs a session; enabled it runs the session, disabled it pauses it;
// when its object is destroyed it ends the session. Every frame it lets the service advance the
// session and poses the AR camera (its object's first child) at the device camera's pose.

#include <memory>

#include "platform/ar/ARTrackingSession.h"
#include "platform/scene/Component.h"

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

  std::shared_ptr<ARTrackingSession> session_;
};

}  // namespace rada
