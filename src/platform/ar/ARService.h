#pragma once
// platform/ar owns the AR service interface and its in-process model: sessions, anchors,
// reference images, plane detection and hit tests.
//
// The AR service: sessions with their anchors and notifications, reference images, run
// configurations amended by contributors, plane detection, hit tests and the current frame.
//
// The game reaches it as `scene().services().ar`. SimARService (platform/ar/SimARService.h) is
// the in-process model that the host's simulated device and the tests drive; a phone build
// would implement IARService over the device's AR SDK.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ar/ARTypes.h"
#include "platform/device/Input.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

namespace rada {

class ARTrackingSession;
class ARConfigurationContributor;

class IARService {
 public:
  using SessionHandler = std::function<void(const std::shared_ptr<ARTrackingSession>&)>;

  virtual ~IARService() = default;

  // The handler is called at once with the existing session, if there is one, and then once
  // for every new session. Subscriptions stay for the service's life; a handler that refers to
  // a component holds it by Ref and does nothing once it is gone.
  virtual void SubscribeSessionInitialized(SessionHandler handler) = 0;
  // The latest session, or null before the first one.
  virtual std::shared_ptr<ARTrackingSession> currentSession() const = 0;

  // ---- For the session-manager component ----
  // Makes a new session and runs it with the base configuration amended by every contributor;
  // the session-initialized handlers then receive it.
  virtual std::shared_ptr<ARTrackingSession> CreateSession() = 0;
  virtual void PauseSession(ARTrackingSession& session) = 0;
  // Runs a paused session again; a configuration change asked for while it was paused applies.
  virtual void ResumeSession(ARTrackingSession& session) = 0;
  virtual void EndSession(ARTrackingSession& session) = 0;
  // Once a frame while the session runs: a new current frame, detections, notifications.
  virtual void UpdateSession(ARTrackingSession& session) = 0;
  // The device camera's world pose (metres), which the AR camera object follows.
  virtual Vec3 cameraPosition() const = 0;
  virtual Quat cameraRotation() const = 0;

  // ---- Configuration contributors ----
  // Registers a contributor for the current session and every later one (once per contributor).
  virtual void RegisterContributor(ARConfigurationContributor& contributor) = 0;
  // Runs the current session again with its base configuration amended by every contributor;
  // while the session is paused the change waits until it runs.
  virtual void RequestConfigurationChange() = 0;

  // ---- Plane detection (the plane-detection component switches it) ----
  virtual void SetPlaneDetection(bool enabled) = 0;
  virtual bool planeDetection() const = 0;

  // ---- Touches forwarded by the service ----
  // The device's touches as the AR view receives them (positions in screen pixels).
  virtual int32_t touchCount() const = 0;
  // Throws std::out_of_range for an index outside 0 .. touchCount() - 1.
  virtual Touch GetTouch(int32_t index) const = 0;
};

}  // namespace rada

// The components of the AR service, for those who include only this header.
#include "platform/ar/ARConfigurationContributor.h"
#include "platform/ar/ARFrame.h"
#include "platform/ar/ARPlaneManager.h"
#include "platform/ar/ARReferenceImage.h"
#include "platform/ar/ARSession.h"
#include "platform/ar/ARTrackingSession.h"
#include "platform/ar/SimARService.h"
