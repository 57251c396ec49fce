#pragma once
// The in-process model of the AR service, driven by the host's simulated device and by tests.
//
// The model's world: the device camera's pose, printed pictures lying about (by reference-image
// name, each with a world pose) and horizontal surfaces (by height). A running session sees a
// picture when its run configuration holds an image of that name and the picture is in front of
// the camera within kPictureRange metres; it then reports an image anchor at the picture's pose.
// With plane detection on it reports every surface as a plane anchor below the camera.
// Notifications are posted to the scene, so handlers run in step 1 of the next frame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ar/ARService.h"
#include "platform/ar/ImageTracker.h"

namespace rada {

class Scene;

class SimARService : public IARService {
 public:
  static constexpr float kPictureRange = 3.0f;  // metres from the camera

  SimARService() = default;

  // A new application: the scene its sessions notify; sessions, subscriptions and contributors
  // of the last application are forgotten, the world stays.
  void Attach(Scene& scene);
  void OnQuit();

  // ---- IARService ----
  void SubscribeSessionInitialized(SessionHandler handler) override;
  std::shared_ptr<ARTrackingSession> currentSession() const override { return current_; }
  std::shared_ptr<ARTrackingSession> CreateSession() override;
  void PauseSession(ARTrackingSession& session) override;
  void ResumeSession(ARTrackingSession& session) override;
  void EndSession(ARTrackingSession& session) override;
  void UpdateSession(ARTrackingSession& session) override;
  Vec3 cameraPosition() const override { return cameraPosition_; }
  Quat cameraRotation() const override { return cameraRotation_; }
  void RegisterContributor(ARConfigurationContributor& contributor) override;
  void RequestConfigurationChange() override;
  void SetPlaneDetection(bool enabled) override { planeDetection_ = enabled; }
  bool planeDetection() const override { return planeDetection_; }
  int32_t touchCount() const override;
  Touch GetTouch(int32_t index) const override;

  // ---- The world, set by the device ----
  void SetCameraPose(Vec3 position, Quat rotation) {
    cameraPosition_ = position;
    cameraRotation_ = rotation;
  }
  void SetFieldOfView(float verticalDegrees) { fieldOfView_ = verticalDegrees; }
  float fieldOfView() const { return fieldOfView_; }
  // A printed picture at a world pose; its face looks along the pose's forward axis... the
  // model only checks that it is in front of the camera. Replaces a picture of the same name.
  void ShowPicture(const std::string& name, Vec3 position, Quat rotation);
  void HidePicture(const std::string& name);
  void HideAllPictures() { pictures_.clear(); }
  // What a camera feed's detector makes of the current frame (poses relative to the camera):
  // a tracking picture whose reference image the run configuration holds is reported as a
  // picture lying about is; a picture unseen for a while or lost changes only its anchor's
  // tracking state, in an anchors-updated batch. Empty when there is no camera feed.
  void SetCameraImages(std::vector<ImageTracker::Image> images) { cameraImages_ = std::move(images); }
  // A horizontal surface at world height y (metres); detected while plane detection runs.
  void AddSurface(float height);
  // Removes every surface; detected planes of the current session are reported removed.
  void ClearSurfaces();
  const std::vector<float>& surfaces() const { return surfaces_; }

  // Builds the configuration a run uses: the session's base amended by every live contributor.
  ARConfiguration BuildConfiguration(const ARTrackingSession& session) const;
  // Sessions made since Attach, oldest first.
  const std::vector<std::shared_ptr<ARTrackingSession>>& sessions() const { return sessions_; }
  // Runs of the current session so far (each configuration change is a run).
  int runCount() const { return runCount_; }

  struct Picture {
    Vec3 position;
    Quat rotation;
  };
  // The printed pictures lying about, by reference-image name.
  const std::map<std::string, Picture>& pictures() const { return pictures_; }
  // Heights (metres) of the surfaces the current session has found.
  std::vector<float> DetectedSurfaces() const;

 private:
  struct Detected {
    ARGuid anchor;
    Mat4 pose;
  };

  void RunAmended(ARTrackingSession& session);
  void DetectPictures(ARTrackingSession& session);
  // Adds the picture's image anchor, or moves it and marks it tracking.
  void ReportPicture(ARTrackingSession& session, const std::string& name, std::shared_ptr<const ARReferenceImage> image,
                     const Mat4& pose);
  void DetectPlanes(ARTrackingSession& session);
  ARGuid NextSessionSeed();

  Scene* scene_ = nullptr;
  std::vector<SessionHandler> sessionHandlers_;
  std::vector<std::shared_ptr<ARTrackingSession>> sessions_;
  std::shared_ptr<ARTrackingSession> current_;
  std::vector<Ref<ARConfigurationContributor>> contributors_;
  Vec3 cameraPosition_{0, 1.5f, 0};
  Quat cameraRotation_{1, 0, 0, 0};
  float fieldOfView_ = 60;
  bool planeDetection_ = false;
  std::map<std::string, Picture> pictures_;
  std::vector<ImageTracker::Image> cameraImages_;
  std::vector<float> surfaces_;
  // Per session number: picture name -> its image anchor; surface index -> its plane anchor.
  std::map<uint64_t, std::map<std::string, Detected>> detectedPictures_;
  std::map<uint64_t, std::map<size_t, ARGuid>> detectedPlanes_;
  uint64_t sessionCount_ = 0;
  int runCount_ = 0;
};

}  // namespace rada
