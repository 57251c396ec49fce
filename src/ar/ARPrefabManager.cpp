/*
 * Places content relative to the AR camera and keeps it posed as its anchors move. SpawnObject
 * adds an anchor, creates the instance inactive and enters the record in _trackedObjects,
 * _alreadyInstantiatedObjects and _placedKeys, which have to stay in step. An update of a tracked
 * anchor goes into _anchors and runs ApplyGlobalOffset, which hands each tracked record that has
 * an anchor to PoseInstance. Nothing can be placed before both _session and _camera are set.
 * Update makes a new session object whenever none is found, so a restart only has to destroy the
 * old one.
 */
#include "ar/ARPrefabManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/Compat.h"
#include "platform/ar/ARService.h"
#include "platform/device/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(ARPrefabManager)

namespace {

// Levelling keeps a tilt only while it reads as under 10 degrees; angles read back lie in
// [0, 360), so a tilt the other way (350 up to 360) is zeroed as well.
float Level(float degrees) { return degrees > -10.0f && degrees < 10.0f ? degrees : 0.0f; }

}  // namespace

void ARPrefabManager::Start() {
  IARService* ar = scene().services().ar;
  if (ar == nullptr) return;
  // The callback tests this Ref before using it, so a session that arrives after the component is
  // gone is ignored.
  Ref<ARPrefabManager> self(this);
  ar->SubscribeSessionInitialized([self](const std::shared_ptr<ARTrackingSession>& session) {
    if (self) self->SetupSession(session);
  });
}

void ARPrefabManager::SetupSession(const std::shared_ptr<ARTrackingSession>& session) {
  // Stored before the scene is searched: without a session object the new session is still kept,
  // while _camera and _arSessionManager hold on to their earlier values.
  _session = session;
  GameObject* sessionObject = scene().FindWithTag("ARSession");
  if (sessionObject == nullptr) return;
  _arSessionManager = sessionObject->GetComponent<ARSession>();
  // The camera is looked for on the first child only. A session object without children leaves
  // _camera null, and SpawnObject then refuses to place.
  GameObject* first = sessionObject->GetChild(0);
  _camera = first != nullptr ? first->GetComponent<::rada::Camera>() : nullptr;
}

bool ARPrefabManager::SessionObjectPresent() {
  // A destroyed object is no longer active in the hierarchy.
  if (GameObject* last = _sessionObject.get();
      last != nullptr && last->activeInHierarchy() && last->tag() == "ARSession") {
    return true;
  }
  GameObject* found = scene().FindWithTag("ARSession");
  // A null result is stored too, so the next frame fails the quick check above and searches the
  // scene again.
  _sessionObject = found;
  return found != nullptr;
}

void ARPrefabManager::Update() {
  if (SessionObjectPresent()) return;
  GameObject* prefab = _arSceneManagerPrefab.get();
  // Without a template nothing is made, and the next frame tries again.
  if (prefab == nullptr) return;
  GameObject* sessionObject = scene().Instantiate(*prefab);
  GameObject* first = sessionObject->GetChild(0);
  // The references are taken again from the new object because the old ones belonged to the one
  // that is gone. _session is not touched here; SetupSession sets it.
  _camera = first != nullptr ? first->GetComponent<::rada::Camera>() : nullptr;
  _arSessionManager = sessionObject->GetComponent<ARSession>();
  Debug().Log("Instantiated new AR session");
}

void ARPrefabManager::OnApplicationFocus(bool focusStatus) {
  // Typing into a text field hides and shows the app's focus on some phones; that is no pause.
  if (IScreen* screen = scene().services().screen; screen != nullptr && screen->keyboardVisible()) return;
  if (_arSessionManager) _arSessionManager->SetEnabled(focusStatus);
  // Runs on losing and on regaining focus alike, whether or not there is a session to switch.
  if (_store) _store->SaveState();
}

std::optional<ARAnchor> ARPrefabManager::SpawnObject(const ARAnchor& anchor, ARObject arObject,
                                                     bool /*exactLocation*/) {
  GameObject* prefab = arObject.prefab.get();
  if (prefab == nullptr) return std::nullopt;
  // Tested before anything is created, so a refusal leaves the scene, the session's anchors and
  // the records as they were.
  if (IsAlreadyPlaced(arObject)) return std::nullopt;
  if (!_camera || !_session) {
    Debug().Error("Cannot place " + prefab->name() + ": the AR session has not started yet");
    return std::nullopt;
  }

  GameObject* parent = scene().CreateObject(kParentName);
  const Transform& camera = _camera->transform();
  parent->transform().SetPosition(camera.position());
  // Only the heading is copied: a camera at (20, 135, 5) gives a parent at (0, 135, 0), so the
  // record's offsets turn with the viewer but do not lean with the phone.
  parent->transform().SetEulerAngles(Vec3(0, camera.eulerAngles().y, 0));

  // The caller's anchor supplies just its transform. The identifier of the anchor added here is
  // the key for all later updates and for removal, so callers must keep the returned one.
  const ARAnchor added = _session->AddAnchor(anchor.transform);

  GameObject* instance = scene().Instantiate(*prefab);
  instance->SetParent(parent, true);
  // Stays hidden until UpdateObjectPosition has posed it, so it is not seen at its template's
  // pose.
  instance->SetActive(false);

  // Set before the record is copied into the map and the list. Equality includes the instance, and
  // RemoveObject relies on it to find the list entry that belongs to a tracked record.
  arObject.instantiatedGo = instance;
  // Must be entered before UpdateObjectPosition below, which ignores identifiers it does not find
  // here and would leave the instance inactive.
  _trackedObjects[added.identifier] = arObject;
  _alreadyInstantiatedObjects.push_back(arObject);
  ++_placedKeys[KeyOf(arObject)];
  Debug().Log("Spawned a " + prefab->name());

  // Posing the new instance is a whole placement pass: every tracked instance is re-posed and
  // logs its distance, as on any anchor update.
  UpdateObjectPosition(added);
  return added;
}

void ARPrefabManager::UpdateObjectPosition(const ARAnchor& anchor) {
  auto it = _trackedObjects.find(anchor.identifier);
  // Anchors of pictures and planes stop here, so _anchors gains entries for tracked content only.
  if (it == _trackedObjects.end()) return;
  _anchors[anchor.identifier] = anchor;
  ApplyGlobalOffset();
  // The pass may have run other code; look the entry up again.
  it = _trackedObjects.find(anchor.identifier);
  if (it == _trackedObjects.end()) return;
  if (GameObject* instance = it->second.instantiatedGo.get()) instance->SetActive(true);
}

void ARPrefabManager::ApplyGlobalOffset() {
  const Vec3 p = _debugger ? _debugger->positionOffset : Vec3(0);
  const Vec3 r = _debugger ? _debugger->rotationOffset : Vec3(0);
  // Both maps are ordered by identifier, so one walk pairs each record with its anchor.
  auto anchor = _anchors.begin();
  for (const auto& [id, record] : _trackedObjects) {
    while (anchor != _anchors.end() && anchor->first < id) ++anchor;
    // With records A, B, C and anchors A, C, record B meets anchor C and is skipped; the cursor
    // stays on C, ready for the next record.
    if (anchor == _anchors.end() || anchor->first != id) continue;
    PoseInstance(record, anchor->second, p, r);
  }
}

void ARPrefabManager::PoseInstance(const ARObject& record, const ARAnchor& anchor, Vec3 p, Vec3 r) {
  GameObject* instance = record.instantiatedGo.get();
  // Instances only go through clearing and removal, which forget them; skip one that other
  // code destroyed.
  if (instance == nullptr) return;
  const Vec3 e = QuatToEuler(anchor.rotation());
  Transform& t = instance->transform();
  t.SetLocalPosition(p + record.positionOffset);
  // The anchor contributes its rotation only; the position comes from the offsets, measured from
  // the placement parent. Angles add up per axis: 5 of tuning, 90 of the record and 30 of the
  // anchor about y give 125.
  t.SetLocalEulerAngles(r + (record.rotationOffset + e));
  if (_camera) {
    const float distance = glm::distance(_camera->transform().position(), t.position());
    Debug().Log(fmt::format("DISTANCE BETWEEN AR OBJECT AND CAMERA IS {}", distance));
  }
  // Levelling works on world angles, so they are read back once the local pose is set. World
  // angles of (4, 125, 12) become (4, 125, 0): the heading is kept as it is.
  const Vec3 w = t.eulerAngles();
  t.SetEulerAngles(Vec3(Level(w.x), w.y, Level(w.z)));
}

ARPrefabManager::RecordKey ARPrefabManager::KeyOf(const ARObject& record) {
  // Comparing bits gives the map a strict order for every value, which comparing floats would not
  // do for a NaN.
  auto bits = [](float f) { return BitCast<uint32_t>(f == 0.0f ? 0.0f : f); };
  const Vec3 p = record.positionOffset;
  const Vec3 r = record.rotationOffset;
  return {record.prefab.get(), {bits(p.x), bits(p.y), bits(p.z), bits(r.x), bits(r.y), bits(r.z)}};
}

bool ARPrefabManager::IsAlreadyPlaced(const ARObject& record) const {
  // A missing key settles the question without a walk through the list. A key that is present does
  // not: the full comparison below still decides.
  if (!record.instantiatedGo && !_placedKeys.contains(KeyOf(record))) return false;
  return std::find(_alreadyInstantiatedObjects.begin(), _alreadyInstantiatedObjects.end(), record) !=
         _alreadyInstantiatedObjects.end();
}

void ARPrefabManager::RemoveObject(const ARAnchor& anchor) {
  auto it = _trackedObjects.find(anchor.identifier);
  if (it == _trackedObjects.end()) return;
  const ARObject record = it->second;
  GameObject* instance = record.instantiatedGo.get();
  Debug().Log("Removing AR object " + (instance != nullptr ? instance->name() : std::string("(none)")));
  if (instance != nullptr) scene().Destroy(instance);
  auto stored = std::find(_alreadyInstantiatedObjects.begin(), _alreadyInstantiatedObjects.end(), record);
  if (stored != _alreadyInstantiatedObjects.end()) {
    // The key is built from the stored record, so this must come before the erase below. A count
    // of 2 drops to 1 and the key stays; a count of 1 drops to 0 and the key goes, so a key that
    // is present means at least one stored record.
    if (auto key = _placedKeys.find(KeyOf(*stored)); key != _placedKeys.end() && --key->second == 0) {
      _placedKeys.erase(key);
    }
    _alreadyInstantiatedObjects.erase(stored);
  }
  _trackedObjects.erase(anchor.identifier);
  _anchors.erase(anchor.identifier);
}

void ARPrefabManager::ClearARObjects() {
  for (const ARObject& record : _alreadyInstantiatedObjects) {
    GameObject* instance = record.instantiatedGo.get();
    if (instance == nullptr) continue;
    scene().Destroy(instance);
    GameObject* parent = instance->parent();
    // The name is checked so that an instance moved under some other object does not take that
    // object down with it.
    if (parent != nullptr && parent->name() == kParentName) scene().Destroy(parent);
  }
  for (const Ref<GameObject>& adopted : _adoptedObjects) {
    if (GameObject* o = adopted.get()) scene().Destroy(o);
  }
  _adoptedObjects.clear();
  // These four describe the same instances and are emptied together; a key left behind would send
  // later placements through the full comparison for nothing.
  _trackedObjects.clear();
  _alreadyInstantiatedObjects.clear();
  _placedKeys.clear();
  _anchors.clear();
  Debug().Log("Cleared AR objects");
}

void ARPrefabManager::AdoptObject(GameObject& instance) { _adoptedObjects.emplace_back(&instance); }

void ARPrefabManager::RestartARSession() {
  ClearARObjects();
  if (GameObject* sessionObject = scene().FindWithTag("ARSession")) scene().Destroy(sessionObject);
  Debug().Log("Restarted AR session");
}

bool ARPrefabManager::CheckIfObjectInCameraViewport(Vec3 pos, std::optional<Vec3> offsetIn) {
  if (!_camera) return false;
  const Vec3 o = offsetIn.value_or(Vec3(0));
  const Vec3 v = _camera->WorldToViewportPoint(pos);
  // A margin of (0.1, 0, 0) accepts x from -0.1 to 1.1, y from 0 to 1 and z from 0 upwards.
  return -o.y <= v.y && v.y <= 1 + o.y && -o.x <= v.x && v.x <= 1 + o.x && v.z >= -o.z;
}

Transform& ARPrefabManager::GetCameraTransform() {
  // A reference cannot express a missing camera, so callers must expect this exception until
  // SetupSession or Update has found one.
  if (!_camera) throw std::runtime_error("The AR camera is missing");
  return _camera->transform();
}

}  // namespace rada
