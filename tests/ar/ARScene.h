/*
 * Wires simulated services into a scene, builds the objects the managers expect, and leaves them
 * reachable through public pointers so that a test can change them directly. A test constructs the
 * fixture, makes any early changes such as the starting camera pose, and calls Start() before it
 * uses the session. From then on it alternates direct calls on the managers with Tick(), because
 * destroyed objects and new offset texts take effect as frames run. Results are read back from the
 * managers' own collections, from the scene's objects and from its log, which keeps its lines
 * until a test clears it.
 */
#pragma once
// A small AR scene for the AR tests: the AR object with its components, the session template
// (tag "ARSession", session manager, camera on child 0), the offset tuning panel and a content
// template, over an in-process AR service. Time is driven by Tick().

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ar/ARImageDetectionManager.h"
#include "ar/ARPrefabManager.h"
#include "ar/CharacterOrientationController.h"
#include "ar/Debugger.h"
#include "ar/ImageDetection.h"
#include "ar/SpawnPrefabOnPlane.h"
#include "platform/ar/ARService.h"
#include "platform/device/Culture.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada::testing {

constexpr float kFrame = 1.0f / 30.0f;

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened raises no error here
// and gives an asset with empty bytes.
inline AssetRef<TextAsset> LoadBytes(const std::string& file) {
  auto asset = std::make_shared<TextAsset>();
  asset->path = std::string(RADA_TEST_DATA) + "/ar/" + file;
  asset->name = file;
  std::ifstream in(asset->path, std::ios::binary);
  asset->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return asset;
}

inline ARImageDetectionManager::InspectorImage Picture(const std::string& name, const std::string& file) {
  ARImageDetectionManager::InspectorImage entry;
  entry._imageAsBytes = LoadBytes(file);
  entry._name = name;
  entry._physicalWidth = 0.2f;
  return entry;
}

// The scene's services point at members of this object, so a copied or moved fixture would still
// refer to the original's members.
class ARScene {
 public:
  // The parameter hides the member of the same name, hence this->culture in the body.
  explicit ARScene(std::string culture = "et-EE") : culture(std::move(culture)) {
    Services& s = scene.services();
    s.ar = &ar;
    s.screen = &screen;
    s.culture = &this->culture;
    s.input = &input;
    ar.Attach(scene);

    sessionTemplate = scene.CreateTemplate("AR Session");
    sessionTemplate->SetTag("ARSession");
    sessionTemplate->AddComponent<ARSession>();
    scene.CreateTemplate("AR Camera", sessionTemplate)->AddComponent<Camera>();

    arObject = scene.CreateObject("AR");
    arObject->SetTag("AR");
    manager = arObject->AddComponent<ARPrefabManager>();
    imageDetection = arObject->AddComponent<ImageDetection>();
    detection = arObject->AddComponent<ARImageDetectionManager>();
    spawner = arObject->AddComponent<SpawnPrefabOnPlane>();
    planes = arObject->AddComponent<ARPlaneManager>();
    // Both start switched off, so a test that needs plane placement has to enable them itself.
    spawner->SetEnabled(false);
    planes->SetEnabled(false);
    manager->_arSceneManagerPrefab = sessionTemplate;

    GameObject* panel = scene.CreateObject("Offset panel");
    debugger = panel->AddComponent<Debugger>();
    const char* names[] = {"X pos", "Y pos", "Z pos", "X rot", "Y rot", "Z rot"};
    // The index order here must match the assignments below and the order of texts in
    // SetOffsets().
    for (int i = 0; i < 6; ++i) fields[i] = scene.CreateObject(names[i], panel)->AddComponent<Text>();
    debugger->_xPosOffset = fields[0];
    debugger->_yPosOffset = fields[1];
    debugger->_zPosOffset = fields[2];
    debugger->_xRotOffset = fields[3];
    debugger->_yRotOffset = fields[4];
    debugger->_zRotOffset = fields[5];
    manager->_debugger = debugger;

    content = scene.CreateTemplate("Kass");
    scene.CreateTemplate("Kassi saba", content);
  }

  // Loads the scene and runs two frames: the session object appears, then its session.
  void Start() {
    scene.FinishLoading();
    Tick(2);
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Tick(kFrame);
  }

  ARObject Record(Vec3 positionOffset = Vec3(0), Vec3 rotationOffset = Vec3(0)) const {
    ARObject r;
    r.prefab = content;
    r.positionOffset = positionOffset;
    r.rotationOffset = rotationOffset;
    return r;
  }
  // An anchor as the service would report it, at a pose.
  static ARAnchor AnchorAt(Vec3 position, Vec3 euler = Vec3(0)) {
    // Each anchor made here carries the same identifier, whatever its pose. SpawnObject() returns
    // an anchor with a new identifier, and that is the one to use for updating or removing an
    // instance.
    ARAnchor a;
    a.identifier = ARGuid{1, 99};
    a.transform = PoseMatrix(position, EulerToQuat(euler));
    a.kind = ARAnchorKind::Image;
    return a;
  }

  int Count(const std::string& text, LogLevel level = LogLevel::Info) const {
    int n = 0;
    // The whole text and the level must both match; CountStartingWith() accepts lines of any
    // level.
    for (const LogLine& l : const_cast<Scene&>(scene).log().lines()) n += l.level == level && l.text == text;
    return n;
  }
  int CountStartingWith(const std::string& prefix) const {
    int n = 0;
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // prefix test.
    for (const LogLine& l : const_cast<Scene&>(scene).log().lines()) n += l.text.rfind(prefix, 0) == 0;
    return n;
  }
  // Templates are not counted: after Start() "AR Session" gives 1, the instance alone.
  int ObjectsNamed(const std::string& name) const {
    int n = 0;
    for (const auto& o : scene.objects()) n += o->name() == name;
    return n;
  }
  // Texts go in as x, y, z position, then x, y, z rotation. The debugger picks them up on a later
  // Tick(): "2" in the second place becomes a position offset of 2 in y.
  void SetOffsets(std::array<const char*, 6> texts) {
    for (int i = 0; i < 6; ++i) fields[i]->text = texts[i];
  }

  // The services are declared before the scene, so they are destroyed after it and its pointers to
  // them stay valid during its teardown.
  SimARService ar;
  SimScreen screen;
  SimCulture culture;
  SimInput input;
  Scene scene;
  GameObject* sessionTemplate = nullptr;
  GameObject* arObject = nullptr;
  GameObject* content = nullptr;
  ARPrefabManager* manager = nullptr;
  ImageDetection* imageDetection = nullptr;
  ARImageDetectionManager* detection = nullptr;
  SpawnPrefabOnPlane* spawner = nullptr;
  ARPlaneManager* planes = nullptr;
  Debugger* debugger = nullptr;
  Text* fields[6] = {};
};

}  // namespace rada::testing
