#pragma once
// An AR session: its run state and configuration, its anchors, its current frame and its
// anchor notifications. The AR service makes and drives it; the game reads it and adds anchors.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ar/ARFrame.h"
#include "platform/ar/ARTypes.h"

namespace rada {

class Scene;

class ARTrackingSession {
 public:
  using AnchorBatchHandler = std::function<void(const std::vector<ARAnchor>&)>;
  enum class State { Running, Paused, Ended };

  // Notifications are posted to `scene` so that they arrive in step 1 of the next frame.
  ARTrackingSession(Scene& scene, uint64_t number, ARGuid firstId);

  uint64_t number() const { return number_; }  // 1 for the first session of the service
  State state() const { return state_; }

  // Adds an anchor at a world pose; the new anchor has a fresh identifier and is announced in
  // the next anchors-added batch.
  ARAnchor AddAnchor(const Mat4& transform);
  const std::vector<ARAnchor>& anchors() const { return anchors_; }
  std::optional<ARAnchor> FindAnchor(ARGuid id) const;

  // None before the session has produced a frame.
  const ARFrame* currentFrame() const { return frame_ ? &*frame_ : nullptr; }
  // The configuration the session runs (or last ran) with, and the one it was first run with.
  const ARConfiguration& runConfiguration() const { return runConfiguration_; }
  const ARConfiguration& baseConfiguration() const { return baseConfiguration_; }

  // Handlers get every later batch, in order, for the session's life.
  void SubscribeAnchorsAdded(AnchorBatchHandler h) { added_.push_back(std::move(h)); }
  void SubscribeAnchorsUpdated(AnchorBatchHandler h) { updated_.push_back(std::move(h)); }
  void SubscribeAnchorsRemoved(AnchorBatchHandler h) { removed_.push_back(std::move(h)); }

  // ---- Driven by the AR service ----
  void Run(ARConfiguration config);
  void SetBaseConfiguration(ARConfiguration config) { baseConfiguration_ = std::move(config); }
  void Pause() { state_ = State::Paused; }
  void End() { state_ = State::Ended; }
  // The session's next frame, to be filled in place of the current one: index one past the
  // last, no planes, and the rest as the last frame left it. Refilled every frame while the
  // session runs, so its planes vector keeps its room.
  ARFrame& BeginFrame();
  // A fresh anchor of a kind at a pose, announced as added.
  ARAnchor MakeAnchor(const Mat4& transform, ARAnchorKind kind, std::shared_ptr<const ARReferenceImage> image);
  // Replaces the stored anchor of the same identifier and announces it as updated.
  void UpdateAnchor(const ARAnchor& anchor);
  void RemoveAnchor(ARGuid id);
  // Posts the batches collected since the last flush: added, then updated, then removed.
  void FlushNotifications();
  bool configurationChangePending() const { return changePending_; }
  void SetConfigurationChangePending(bool pending) { changePending_ = pending; }

 private:
  ARGuid NextId();
  void Post(const std::vector<AnchorBatchHandler>& handlers, std::vector<ARAnchor> batch);

  Scene& scene_;
  uint64_t number_;
  ARGuid nextId_;
  State state_ = State::Running;
  ARConfiguration baseConfiguration_;
  ARConfiguration runConfiguration_;
  bool changePending_ = false;
  std::optional<ARFrame> frame_;
  std::vector<ARAnchor> anchors_;
  std::vector<ARAnchor> pendingAdded_, pendingUpdated_, pendingRemoved_;
  std::vector<AnchorBatchHandler> added_, updated_, removed_;
};

}  // namespace rada
