#pragma once
// The AR side of the scene: keeps a session object in existence, holds the current session and
// the AR camera, places AR content relative to the camera with an anchor of its own per
// instance, re-poses the instances, clears them and restarts the session.
//
// Each placed instance hangs under a parent of its own named "AR ParentObject", put at the
// camera's position with the camera's heading (no tilt) at the moment of placement.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ar/Debugger.h"
#include "platform/ar/ARService.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "tour/Location.h"
#include "tour/Store.h"

namespace rada {

class ARPrefabManager : public Component {
  RADA_COMPONENT(ARPrefabManager)

 public:
  static constexpr const char* kParentName = "AR ParentObject";

  Ref<Store> _store;
  Ref<Debugger> _debugger;
  Ref<Camera> _camera;
  Ref<ARSession> _arSessionManager;
  TemplateRef _arSceneManagerPrefab;
  std::shared_ptr<ARTrackingSession> _session;
  // One entry per placed instance, keyed by the anchor this component added for it.
  std::map<ARGuid, ARObject> _trackedObjects;

  template <class Visit>
  void Fields(Visit& v) {
    v("_store", _store, kPublic);
    v("_debugger", _debugger, kPublic);
    v("_camera", _camera, kPublic);
    v("_arSessionManager", _arSessionManager, kPublic);
    v("_arSceneManagerPrefab", _arSceneManagerPrefab, kPublic);
  }

  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focusStatus) override;

  // Places one instance of arObject.prefab; returns the anchor added for it, or none when the
  // record has no template or equals one already placed. `exactLocation` has no effect.
  std::optional<ARAnchor> SpawnObject(const ARAnchor& anchor, ARObject arObject, bool exactLocation);
  // Records the anchor for its tracked instance and re-poses every instance: one pass over the
  // N tracked instances, O(N), logging each one's distance to the camera.
  void UpdateObjectPosition(const ARAnchor& anchor);
  // Re-poses every tracked instance with the global tuning offsets.
  void ApplyGlobalOffset();
  // Takes station content made without an anchor (at its template's pose, no parent) into the
  // placed content, so that clearing removes it with the rest. It is not re-posed or tracked.
  void AdoptObject(GameObject& instance);
  // Removes the one instance tracked under the anchor; its placement parent stays.
  void RemoveObject(const ARAnchor& anchor);
  // Destroys every placed instance and its placement parent, and every adopted object, and
  // forgets them all.
  void ClearARObjects();
  // Clears the content and destroys the session object; a new one is made next frame.
  void RestartARSession();
  // Whether a world point lies in the AR camera's view, with an optional margin (viewport
  // units for x and y, scene units for z); all bounds inclusive.
  bool CheckIfObjectInCameraViewport(Vec3 pos, std::optional<Vec3> offsetIn);
  Transform& GetCameraTransform();

  void SetupSession(const std::shared_ptr<ARTrackingSession>& session);

  const std::vector<ARObject>& alreadyInstantiatedObjects() const { return _alreadyInstantiatedObjects; }
  const std::map<ARGuid, ARAnchor>& anchors() const { return _anchors; }

 private:
  // Poses one tracked instance under its placement parent and logs its distance to the camera.
  void PoseInstance(const ARObject& record, const ARAnchor& anchor, Vec3 p, Vec3 r);

  // A record's template and offsets, the fields of its equality besides the instance, as bits
  // (with -0 read as 0, since the two compare equal).
  using RecordKey = std::pair<const void*, std::array<uint32_t, 6>>;
  static RecordKey KeyOf(const ARObject& record);
  // Whether a stored record equals this one. Callers pass records without an instance, which
  // only a stored record with the same key can equal, so most placements look at none.
  bool IsAlreadyPlaced(const ARObject& record) const;

  std::vector<ARObject> _alreadyInstantiatedObjects;
  std::map<ARGuid, ARAnchor> _anchors;
  std::map<RecordKey, int> _placedKeys;  // how many stored records have each key
  std::vector<Ref<GameObject>> _adoptedObjects;

  // Whether an active object tagged "ARSession" is in the scene, as FindWithTag finds it; the
  // one found last is checked first, so a frame does not search every object.
  bool SessionObjectPresent();
  Ref<GameObject> _sessionObject;
};

}  // namespace rada
