/*
 * Keeps a session's anchors and current frame and turns anchor changes into batched notifications.
 * Adding, updating or removing an anchor changes the stored list at once and queues a copy;
 * FlushNotifications posts the queues to the scene as events, so handlers hear of a change after
 * anchors() already shows it.
 */
#include "platform/ar/ARTrackingSession.h"

#include <algorithm>
#include <cstdio>

#include "platform/scene/Scene.h"

namespace rada {

// The text takes 36 characters and a terminator. With hi = 0x0000000100020003 and lo =
// 0x0004000000000005 it reads 00000001-0002-0003-0004-000000000005.
std::string ARGuid::ToString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xffff), static_cast<unsigned>(hi & 0xffff),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xffffffffffffULL));
  return buf;
}

ARTrackingSession::ARTrackingSession(Scene& scene, uint64_t number, ARGuid firstId)
    : scene_(scene), number_(number), nextId_(firstId) {}

ARGuid ARTrackingSession::NextId() {
  // A counter in the low half under a per-session high half: unique and repeatable.
  ARGuid id = nextId_;
  ++nextId_.lo;
  return id;
}

ARAnchor ARTrackingSession::AddAnchor(const Mat4& transform) {
  return MakeAnchor(transform, ARAnchorKind::Basic, nullptr);
}

// Gives a copy: changes to it reach the session only through UpdateAnchor.
std::optional<ARAnchor> ARTrackingSession::FindAnchor(ARGuid id) const {
  for (const ARAnchor& a : anchors_) {
    if (a.identifier == id) return a;
  }
  return std::nullopt;
}

// The first frame has index 1. One object is refilled in place, so a pointer taken earlier from
// currentFrame() shows the new frame's contents.
ARFrame& ARTrackingSession::BeginFrame() {
  const int64_t index = frame_ ? frame_->index + 1 : 1;
  if (!frame_) frame_.emplace();
  frame_->index = index;
  frame_->planes.clear();
  return *frame_;
}

void ARTrackingSession::Run(ARConfiguration config) {
  // An ended session cannot be run again.
  if (state_ == State::Ended) return;
  runConfiguration_ = std::move(config);
  state_ = State::Running;
  // The configuration just given takes the place of any change still waiting.
  changePending_ = false;
}

ARAnchor ARTrackingSession::MakeAnchor(const Mat4& transform, ARAnchorKind kind,
                                       std::shared_ptr<const ARReferenceImage> image) {
  ARAnchor anchor;
  anchor.identifier = NextId();
  anchor.transform = transform;
  anchor.kind = kind;
  anchor.referenceImage = std::move(image);
  anchors_.push_back(anchor);
  // The queued copy keeps the anchor as it is now; an update before the next flush goes out
  // separately in the updated batch.
  pendingAdded_.push_back(anchor);
  return anchor;
}

// An anchor whose identifier is not stored is ignored, with no notification.
void ARTrackingSession::UpdateAnchor(const ARAnchor& anchor) {
  for (ARAnchor& a : anchors_) {
    if (a.identifier == anchor.identifier) {
      a = anchor;
      pendingUpdated_.push_back(anchor);
      return;
    }
  }
}

void ARTrackingSession::RemoveAnchor(ARGuid id) {
  auto it = std::find_if(anchors_.begin(), anchors_.end(), [&](const ARAnchor& a) { return a.identifier == id; });
  if (it == anchors_.end()) return;
  // Copied before the erase, which destroys the stored anchor; handlers receive its last state.
  pendingRemoved_.push_back(*it);
  anchors_.erase(it);
}

void ARTrackingSession::Post(const std::vector<AnchorBatchHandler>& handlers, std::vector<ARAnchor> batch) {
  // A batch without handlers is dropped, not kept for a later subscriber.
  if (batch.empty() || handlers.empty()) return;
  // The handlers as they stand now; one subscribed later gets the next batch.
  // Each handler is guarded on its own, so one that throws does not silence the others.
  Scene* scene = &scene_;
  // The event owns its handlers and batch and refers to the scene, not to this session, so it can
  // still run after the session is gone.
  scene_.PostEvent([scene, handlers, batch = std::move(batch)] {
    for (const AnchorBatchHandler& h : handlers) scene->Guard([&] { h(batch); });
  });
}

void ARTrackingSession::FlushNotifications() {
  Post(added_, std::move(pendingAdded_));
  Post(updated_, std::move(pendingUpdated_));
  Post(removed_, std::move(pendingRemoved_));
  pendingAdded_.clear();
  pendingUpdated_.clear();
  pendingRemoved_.clear();
}

}  // namespace rada
