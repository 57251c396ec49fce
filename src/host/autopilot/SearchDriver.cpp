#include "host/autopilot/SearchDriver.h"

#include "activities/SearchItemEnvironment.h"
#include "ar/ARPrefabManager.h"
#include "host/device/Device.h"
#include "host/scenario/ScenarioSteps.h"
#include "navigation/UIController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"

namespace rada {

namespace {

constexpr float kTiltDown = 35;      // degrees the camera tips down to see the floor
constexpr float kFloorDepth = 1.4f;  // metres below the camera
constexpr double kRetrySeconds = 1;
constexpr int kTries = 3;

void LookAtFloor(Device& device) {
  SimARService& ar = device.ar;
  if (ar.surfaces().empty()) ar.AddSurface(ar.cameraPosition().y - kFloorDepth);
  const float yaw = QuatToEuler(ar.cameraRotation()).y;
  ar.SetCameraPose(ar.cameraPosition(), EulerToQuat(Vec3(kTiltDown, yaw, 0)));
}

// The screen point of the newest placed object made from the search's template.
bool ItemOnScreen(Scene& scene, const SearchItemEnvironment& search, Vec2& out) {
  const GameObject* prefab = search._prefabToBeSpawned.prefab.get();
  for (const auto& o : scene.objects()) {
    const auto* m = o->GetComponent<ARPrefabManager>();
    if (m == nullptr || !m->_camera) continue;
    const GameObject* item = nullptr;
    for (const ARObject& r : m->alreadyInstantiatedObjects()) {
      if (r.prefab.get() == prefab && r.instantiatedGo) item = r.instantiatedGo.get();
    }
    if (item == nullptr) return false;
    const auto* c = item->GetComponentInChildren<BoxCollider>();
    const Vec3 at =
        c != nullptr ? c->gameObject()->transform().TransformPoint(c->center) : item->transform().position();
    const Vec3 p = m->_camera->WorldToScreenPoint(at);
    if (!(p.z > 0)) return false;
    out = Vec2(p.x, p.y);
    return true;
  }
  return false;
}

}  // namespace

bool SearchDriver::Tick(AutopilotHands& hands, Component& component) {
  auto* search = dynamic_cast<SearchItemEnvironment*>(&component);
  return search == nullptr || Play(hands, *search);
}

bool SearchDriver::Play(AutopilotHands& hands, SearchItemEnvironment& search) {
  using GameState = SearchItemEnvironment::GameState;
  Device& device = hands.session().device();
  // Kept off until its time by another component (a bang first), or over.
  if (!search.enabled()) {
    if (search._state == GameState::Searching) return false;
    device.ar.ClearSurfaces();
    return true;
  }
  if (!noted_) {
    hands.Note(std::string("searching for ") +
               (search._prefabToBeSpawned.prefab ? search._prefabToBeSpawned.prefab->name() : "the object"));
    noted_ = true;
  }
  switch (search._state) {
    case GameState::Searching:
    case GameState::Spawning:
      LookAtFloor(device);
      return false;
    case GameState::BeforePicture: {
      // A photo that was not saved is tried again a second later.
      const double now = hands.session().time();
      if (pressedAt_ >= 0 && now - pressedAt_ < kRetrySeconds) return false;
      if (tries_ == kTries) {
        hands.Note("the photo was not saved; the player gives up on it");
        ++tries_;
      }
      if (tries_ > kTries) return false;
      GameObject* shutter = search._UI ? search._UI->_cameraShutterButton.get() : nullptr;
      if (shutter == nullptr || !shutter->activeInHierarchy() || !hands.Press(*shutter)) return false;
      hands.Note(pressedAt_ < 0 ? "taking a photo" : "taking the photo again");
      pressedAt_ = now;
      ++tries_;
      return false;
    }
    case GameState::AfterPicture:
      return false;
    case GameState::WaitingForClick: {
      Vec2 p;
      if (tapFrame_ == 0) {
        if (!ItemOnScreen(hands.session().scene(), search, p)) return false;
        hands.Note("tapping the object");
        device.input.SetTouches({Touch{0, p, TouchPhase::Began, {}}});
        tapFrame_ = 1;
        return false;
      }
      const std::vector<Touch> held = device.input.touches();
      device.input.SetTouches(held.empty() ? std::vector<Touch>{}
                                           : std::vector<Touch>{Touch{0, held[0].position, TouchPhase::Ended, {}}});
      tapFrame_ = 0;
      return false;
    }
  }
  return false;
}

}  // namespace rada
