/*
 * Runs simulated AR sessions over a modelled world of pictures and surfaces. A session's first run
 * and its configuration changes go through RunAmended, which builds the configuration afresh from
 * the contributors. UpdateSession is the per-frame step: it turns surfaces and pictures into
 * anchors, fills the frame and flushes the notifications. Detections are remembered by session
 * number, so a later update changes a known anchor instead of adding a second one. A scene must be
 * attached before CreateSession, which throws without one.
 */
#include "platform/ar/SimARService.h"

#include <stdexcept>

#include "platform/device/Input.h"
#include "platform/scene/Scene.h"

namespace rada {

void SimARService::Attach(Scene& scene) {
  // Has to come before the assignment, because OnQuit also sets scene_ to null.
  OnQuit();
  scene_ = &scene;
}

// sessionCount_ is left alone, so sessions of the next application go on with new numbers and new
// identifier seeds.
void SimARService::OnQuit() {
  scene_ = nullptr;
  sessionHandlers_.clear();
  sessions_.clear();
  current_.reset();
  contributors_.clear();
  detectedPictures_.clear();
  detectedPlanes_.clear();
  planeDetection_ = false;
  runCount_ = 0;
}

void SimARService::SubscribeSessionInitialized(SessionHandler handler) {
  sessionHandlers_.push_back(handler);
  // A subscriber that arrives after the session was made still hears of it, inside this call.
  if (current_) handler(current_);
}

// Needs sessionCount_ raised beforehand: session 1 gets the high half 0x7261646100014000, session
// 2 gets 0x7261646100024000.
ARGuid SimARService::NextSessionSeed() {
  // Repeatable identifiers: a fixed prefix and the session number in the high half, a counter
  // in the low half.
  return ARGuid{0x7261646100000000ULL | (sessionCount_ << 16) | 0x4000ULL, 0x8000000000000001ULL};
}

std::shared_ptr<ARTrackingSession> SimARService::CreateSession() {
  if (scene_ == nullptr) throw std::logic_error("AR service has no scene attached");
  ++sessionCount_;
  auto session = std::make_shared<ARTrackingSession>(*scene_, sessionCount_, NextSessionSeed());
  session->SetBaseConfiguration(ARConfiguration{});
  // The count is cleared and current_ set before RunAmended, which counts a run only when the
  // session is the current one.
  runCount_ = 0;
  current_ = session;
  sessions_.push_back(session);
  RunAmended(*session);
  // Handlers as they stand; each is guarded so one that throws does not stop the others.
  const std::vector<SessionHandler> handlers = sessionHandlers_;
  // Looping over the copy keeps the iterators valid when a handler subscribes another; the
  // newcomer is called by SubscribeSessionInitialized, as current_ is already set.
  for (const SessionHandler& h : handlers) scene_->Guard([&] { h(session); });
  return session;
}

void SimARService::PauseSession(ARTrackingSession& session) {
  if (session.state() == ARTrackingSession::State::Running) session.Pause();
}

void SimARService::ResumeSession(ARTrackingSession& session) {
  if (session.state() != ARTrackingSession::State::Paused) return;
  // A change requested during the pause is applied now with a rebuilt configuration. Otherwise the
  // last run's configuration is used again, and that run does not raise runCount_.
  if (session.configurationChangePending()) {
    RunAmended(session);
    return;
  }
  session.Run(session.runConfiguration());
}

void SimARService::EndSession(ARTrackingSession& session) {
  session.End();
  // Ending an older session leaves a newer current one in place. sessions_ still owns the ended
  // session, so dropping current_ does not destroy it.
  if (current_.get() == &session) current_.reset();
}

void SimARService::RunAmended(ARTrackingSession& session) {
  session.Run(BuildConfiguration(session));
  if (current_.get() == &session) ++runCount_;
}

ARConfiguration SimARService::BuildConfiguration(const ARTrackingSession& session) const {
  ARConfiguration config = session.baseConfiguration();
  // Contributors amend in the order they registered, each seeing the changes of those before it;
  // empty references are skipped.
  for (const Ref<ARConfigurationContributor>& c : contributors_) {
    if (c) c->AmendConfiguration(config);
  }
  return config;
}

void SimARService::RegisterContributor(ARConfigurationContributor& contributor) {
  for (const Ref<ARConfigurationContributor>& c : contributors_) {
    // A second registration is ignored, or the contributor would amend each configuration twice.
    if (c.get() == &contributor) return;
  }
  contributors_.emplace_back(&contributor);
}

void SimARService::RequestConfigurationChange() {
  if (!current_) return;
  switch (current_->state()) {
    case ARTrackingSession::State::Running:
      RunAmended(*current_);
      return;
    case ARTrackingSession::State::Paused:
      // ResumeSession reads this flag, so several requests during one pause lead to a single run.
      current_->SetConfigurationChangePending(true);
      return;
    case ARTrackingSession::State::Ended:
      return;
  }
}

void SimARService::UpdateSession(ARTrackingSession& session) {
  if (session.state() != ARTrackingSession::State::Running) return;
  // Detection goes first and the flush last, so that anchors found in this update can appear in
  // its frame and its notifications.
  DetectPlanes(session);
  DetectPictures(session);
  ARFrame& frame = session.BeginFrame();
  frame.cameraPosition = cameraPosition_;
  frame.cameraRotation = cameraRotation_;
  frame.verticalFieldOfView = fieldOfView_;
  for (const ARAnchor& a : session.anchors()) {
    if (a.kind == ARAnchorKind::Plane) frame.planes.push_back(a);
  }
  session.FlushNotifications();
}

void SimARService::DetectPlanes(ARTrackingSession& session) {
  if (!planeDetection_) return;
  auto& known = detectedPlanes_[session.number()];
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    // A surface is placed once per session, so its anchor stays below where the camera was at that
    // moment. With the camera at (2, 1.5, 3), a surface at 0.75 is centred on (2, 0.75, 3).
    if (known.count(i) != 0) continue;
    // A plane anchor level with the world, under the camera; its up axis is the plane's normal.
    const Vec3 centre(cameraPosition_.x, surfaces_[i], cameraPosition_.z);
    known[i] = session.MakeAnchor(PoseMatrix(centre, Quat(1, 0, 0, 0)), ARAnchorKind::Plane, nullptr).identifier;
  }
}

void SimARService::DetectPictures(ARTrackingSession& session) {
  const auto& images = session.runConfiguration().detectionImages;
  if (!images) return;
  for (const auto& [name, picture] : pictures_) {
    std::shared_ptr<const ARReferenceImage> image = images->FindByName(name);
    if (!image) continue;
    // The offset in the camera's own axes, where z is the depth ahead. For an unrotated camera at
    // the origin, a picture at (0, 0, 2) is reported, while (0, 0, -2) is behind and (0, 0, 4) is
    // out of range.
    const Vec3 local = glm::inverse(cameraRotation_) * (picture.position - cameraPosition_);
    if (!(local.z > 0) || glm::length(local) > kPictureRange) continue;
    ReportPicture(session, name, image, PoseMatrix(picture.position, picture.rotation));
  }
  if (cameraImages_.empty()) return;
  auto& known = detectedPictures_[session.number()];
  const Mat4 camera = PoseMatrix(cameraPosition_, cameraRotation_);
  for (const ImageTracker::Image& seen : cameraImages_) {
    std::shared_ptr<const ARReferenceImage> image = images->FindByName(seen.name);
    if (!image) continue;
    const ARTrackingState state = seen.trackingState();
    if (state == ARTrackingState::Tracking) {
      // The detector's pose is relative to the camera; multiplying by the camera's world pose
      // gives the anchor's world pose.
      ReportPicture(session, seen.name, image, camera * seen.pose);
      continue;
    }
    auto it = known.find(seen.name);
    // A picture that was never reported has no anchor to mark limited or lost.
    if (it == known.end()) continue;
    std::optional<ARAnchor> a = session.FindAnchor(it->second.anchor);
    // Only a change of state is sent on, so a picture that stays unseen does not cause an update
    // each frame. The anchor keeps its last transform.
    if (!a || a->trackingState == state) continue;
    a->trackingState = state;
    session.UpdateAnchor(*a);
  }
}

void SimARService::ReportPicture(ARTrackingSession& session, const std::string& name,
                                 std::shared_ptr<const ARReferenceImage> image, const Mat4& pose) {
  auto& known = detectedPictures_[session.number()];
  auto it = known.find(name);
  if (it == known.end()) {
    known[name] = Detected{session.MakeAnchor(pose, ARAnchorKind::Image, std::move(image)).identifier, pose};
    return;
  }
  std::optional<ARAnchor> a = session.FindAnchor(it->second.anchor);
  // An anchor the session no longer has counts as tracking, so an unmoved picture returns below; a
  // moved one only has its stored pose renewed, and no new anchor is made.
  const bool tracking = !a || a->trackingState == ARTrackingState::Tracking;
  // An unmoved, tracking picture sends nothing. One found again at its old pose passes on, to be
  // marked tracking.
  if (it->second.pose == pose && tracking) return;
  it->second.pose = pose;
  if (a) {
    a->transform = pose;
    a->trackingState = ARTrackingState::Tracking;
    session.UpdateAnchor(*a);
  }
}

void SimARService::ShowPicture(const std::string& name, Vec3 position, Quat rotation) {
  pictures_[name] = Picture{position, rotation};
}

void SimARService::HidePicture(const std::string& name) { pictures_.erase(name); }

void SimARService::AddSurface(float height) { surfaces_.push_back(height); }

std::vector<float> SimARService::DetectedSurfaces() const {
  std::vector<float> heights;
  if (!current_) return heights;
  auto it = detectedPlanes_.find(current_->number());
  if (it == detectedPlanes_.end()) return heights;
  for (const auto& [index, id] : it->second) {
    if (index < surfaces_.size()) heights.push_back(surfaces_[index]);
  }
  return heights;
}

void SimARService::ClearSurfaces() {
  if (current_) {
    // Only the current session's anchors are removed. The detection table is then emptied together
    // with surfaces_, because its keys are indices into that list: the next surface added gets
    // index 0 again and would otherwise pass as already known.
    for (const auto& [index, id] : detectedPlanes_[current_->number()]) current_->RemoveAnchor(id);
  }
  detectedPlanes_.clear();
  surfaces_.clear();
}

int32_t SimARService::touchCount() const {
  if (scene_ == nullptr || scene_->services().input == nullptr) return 0;
  return scene_->services().input->touchCount();
}

Touch SimARService::GetTouch(int32_t index) const {
  // With no scene or input, touchCount gives 0, so no index is valid here.
  if (scene_ == nullptr || scene_->services().input == nullptr)
    throw std::out_of_range("no touch " + std::to_string(index));
  return scene_->services().input->GetTouch(index);
}

}  // namespace rada
